#pragma once

// Marks a function built twice on x86-64 Linux, for the baseline processor
// and for one with AVX2, the copy chosen once when the program starts by
// what the processor has. Only integer work or exactly rounded steps (no
// fused multiply-add: floating-point contraction is off) goes in such
// functions, so both copies give the same bytes. Elsewhere (Windows, AArch64,
// WebAssembly) the baseline alone is built.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(TORVELIN_BASELINE_ONLY)
#define TORVELIN_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TORVELIN_WIDER_VECTORS
#endif
