#pragma once

// Four doubles side by side, two in each of two of WebAssembly's 128-bit
// vectors, for the sources' estimates (engine/exact_trig.h). The compiler
// turns those loops into vector code by itself, but converts between
// doubles, floats and integers one lane at a time, which costs more than the
// arithmetic; these lanes convert a whole vector at once. Every step is an
// IEEE operation of its own, rounded as the same step on one double is (no
// fused operations), so four lanes give what four doubles one after the
// other give. Four rather than two: the two vectors' steps interleave, so
// that the long chains of the trigonometric polynomials keep the processor
// busy while they wait. Elsewhere nothing is defined here.

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <cstdint>

namespace torvelin {

// The compiler's vector types: + - * and comparisons work lane by lane, a
// comparison giving all ones or zero in each lane, as the operators on one
// double give true or false. The compiler splits each step in two.
using DoubleLanes = double __attribute__((vector_size(32)));
using LaneBits = int64_t __attribute__((vector_size(32)));
// The lanes' 32-bit halves, low then high.
using UintLanes = uint32_t __attribute__((vector_size(32)));
using IntLanes = int32_t __attribute__((vector_size(32)));

inline constexpr int32_t kDoubleLanes = 4;

// `v` as it is, hidden from the optimiser: the compiler would fold a
// conversion into the next one (to float and back, to int32_t and back to
// double) and then make the vector one lane at a time.
inline v128_t Opaque(v128_t v) {
  __asm__("" : "+r"(v));
  return v;
}

// The two 128-bit vectors of a value of four lanes, and back.
inline v128_t LowHalf(DoubleLanes v) {
  using Two = double __attribute__((vector_size(16)));
  return reinterpret_cast<v128_t>(static_cast<Two>(__builtin_shufflevector(v, v, 0, 1)));
}
inline v128_t HighHalf(DoubleLanes v) {
  using Two = double __attribute__((vector_size(16)));
  return reinterpret_cast<v128_t>(static_cast<Two>(__builtin_shufflevector(v, v, 2, 3)));
}
inline DoubleLanes Joined(v128_t low, v128_t high) {
  using Two = double __attribute__((vector_size(16)));
  return __builtin_shufflevector(reinterpret_cast<Two>(low), reinterpret_cast<Two>(high), 0, 1, 2,
                                 3);
}

inline DoubleLanes Splat(double v) {
  return DoubleLanes{v, v, v, v};
}

// The sign bits cleared: std::fabs.
inline DoubleLanes Abs(DoubleLanes v) {
  constexpr int64_t kMagnitude = INT64_MAX;
  return reinterpret_cast<DoubleLanes>(reinterpret_cast<LaneBits>(v) & kMagnitude);
}

// draws[0..3] as doubles (exact: 32 bits).
inline DoubleLanes DrawValues(const uint32_t* draws) {
  const v128_t four = wasm_v128_load(draws);
  return Joined(wasm_f64x2_convert_low_u32x4(four),
                wasm_f64x2_convert_low_u32x4(wasm_i32x4_shuffle(four, four, 2, 3, 2, 3)));
}

// The draws of entries j..j+3 of `count`, the last entry's again for those
// past it.
inline DoubleLanes DrawValuesAt(const uint32_t* draws, int32_t j, int32_t count) {
  if (j + kDoubleLanes <= count) return DrawValues(draws + j);
  uint32_t tail[kDoubleLanes];
  for (int32_t i = 0; i < kDoubleLanes; ++i) tail[i] = draws[j + i < count ? j + i : count - 1];
  return DrawValues(tail);
}

// Each lane rounded to float and back: static_cast<float>, then to double.
inline DoubleLanes RoundedToFloat(DoubleLanes v) {
  const auto half = [](v128_t two) {
    return wasm_f64x2_promote_low_f32x4(Opaque(wasm_f32x4_demote_f64x2_zero(two)));
  };
  return Joined(half(LowHalf(v)), half(HighHalf(v)));
}

// Each lane truncated to an int32_t, the four in one vector. For a value
// that fits, static_cast<int32_t>; others saturate, where a single
// conversion would be undefined (the callers do not use them).
inline v128_t TruncatedInt32s(DoubleLanes v) {
  return Opaque(wasm_i32x4_shuffle(wasm_i32x4_trunc_sat_f64x2_zero(LowHalf(v)),
                                   wasm_i32x4_trunc_sat_f64x2_zero(HighHalf(v)), 0, 1, 4, 5));
}

// Four int32_t as doubles (exact).
inline DoubleLanes DoublesOfInt32s(v128_t ints) {
  return Joined(wasm_f64x2_convert_low_i32x4(ints),
                wasm_f64x2_convert_low_i32x4(wasm_i32x4_shuffle(ints, ints, 2, 3, 2, 3)));
}

// Four int32_t widened to 64 bits.
inline LaneBits Widened(v128_t ints) {
  return reinterpret_cast<LaneBits>(
      Joined(wasm_i64x2_extend_low_i32x4(ints), wasm_i64x2_extend_high_i32x4(ints)));
}

// Four int32_t into out[0..3].
inline void StoreInt32s(int32_t* out, v128_t ints) {
  wasm_v128_store(out, ints);
}

// 1 where a lane of `mask` is all ones, 0 where it is zero, into out[0..3].
inline void StoreFlags(int32_t* out, LaneBits mask) {
  const auto halves = reinterpret_cast<IntLanes>(mask & 1);
  using Four = int32_t __attribute__((vector_size(16)));
  const Four low = __builtin_shufflevector(halves, halves, 0, 2, 4, 6);
  StoreInt32s(out, reinterpret_cast<v128_t>(low));
}

}  // namespace torvelin
#endif
