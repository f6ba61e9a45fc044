#pragma once

// Two doubles side by side in WebAssembly's 128-bit vectors, for the
// sources' estimates (engine/exact_trig.h). The compiler turns those loops
// into vector code by itself, but converts between doubles, floats and
// integers one lane at a time, which costs more than the arithmetic; these
// lanes convert both at once. Every step is an IEEE operation of its own,
// rounded as the same step on one double is (no fused operations), so two
// lanes give what two doubles one after the other give. Elsewhere nothing is
// defined here.

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <cstdint>

namespace torvelin {

// The compiler's vector types: + - * and comparisons work lane by lane, a
// comparison giving all ones or zero in each lane, as the operators on one
// double give true or false.
using DoubleLanes = double __attribute__((vector_size(16)));
using LaneBits = int64_t __attribute__((vector_size(16)));

using UintLanes = uint32_t __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));

inline constexpr int32_t kDoubleLanes = 2;

// `v` as it is, hidden from the optimiser: the compiler would fold a
// conversion into the next one (to float and back, to int32_t and back to
// double) and then make the pair one lane at a time.
inline v128_t Opaque(v128_t v) {
  __asm__("" : "+r"(v));
  return v;
}

inline DoubleLanes Abs(DoubleLanes v) {
  return reinterpret_cast<DoubleLanes>(wasm_f64x2_abs(reinterpret_cast<v128_t>(v)));
}

// The draws at `draws` and the one after it, as doubles (exact: 32 bits).
inline DoubleLanes DrawValues(const uint32_t* draws) {
  return reinterpret_cast<DoubleLanes>(wasm_f64x2_convert_low_u32x4(wasm_v128_load64_zero(draws)));
}

// Each lane rounded to float and back: static_cast<float>, then to double.
inline DoubleLanes RoundedToFloat(DoubleLanes v) {
  return reinterpret_cast<DoubleLanes>(wasm_f64x2_promote_low_f32x4(
      Opaque(wasm_f32x4_demote_f64x2_zero(reinterpret_cast<v128_t>(v)))));
}

// Each lane truncated to an int32_t, in the two low 32-bit lanes. For a
// value that fits, static_cast<int32_t>; others saturate, where a single
// conversion would be undefined (the callers do not use them).
inline v128_t TruncatedInt32s(DoubleLanes v) {
  return Opaque(wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(v)));
}

// The two low 32-bit lanes of `ints` as doubles (exact).
inline DoubleLanes DoublesOfInt32s(v128_t ints) {
  return reinterpret_cast<DoubleLanes>(wasm_f64x2_convert_low_i32x4(ints));
}

// The two low 32-bit lanes of `ints`, widened to 64 bits.
inline LaneBits Widened(v128_t ints) {
  return reinterpret_cast<LaneBits>(wasm_i64x2_extend_low_i32x4(ints));
}

// The two low 32-bit lanes of `ints` into out[0] and out[1].
inline void StoreInt32s(int32_t* out, v128_t ints) {
  wasm_v128_store64_lane(out, ints, 0);
}

// 1 where a lane of `mask` is all ones, 0 where it is zero, into out[0] and
// out[1].
inline void StoreFlags(int32_t* out, LaneBits mask) {
  const v128_t ones = wasm_v128_and(reinterpret_cast<v128_t>(mask), wasm_i64x2_splat(1));
  StoreInt32s(out, wasm_i32x4_shuffle(ones, ones, 0, 2, 0, 2));
}

}  // namespace torvelin
#endif
