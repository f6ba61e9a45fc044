#pragma once

// Marks a function built twice on x86-64 Linux, for the baseline processor
// and for one with AVX2, the copy chosen once when the program starts by
// what the processor has. Only integer work or exactly rounded steps (no
// fused multiply-add: floating-point contraction is off) goes in such
// functions, so both copies give the same bytes. Elsewhere (Windows, AArch64,
// WebAssembly) the baseline alone is built.
// Under ThreadSanitizer or MemorySanitizer the baseline alone too: the copy
// is chosen while the program is loaded, before their runtime is set up, so
// an instrumented chooser would crash every run.
#if defined(__SANITIZE_THREAD__)
#define TORVELIN_SANITIZER_AT_LOAD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TORVELIN_SANITIZER_AT_LOAD 1
#endif
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(TORVELIN_BASELINE_ONLY) && !defined(TORVELIN_SANITIZER_AT_LOAD)
#define TORVELIN_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TORVELIN_WIDER_VECTORS
#endif
