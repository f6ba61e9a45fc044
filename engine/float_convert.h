#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "base/bit_cast.h"
#include "engine/double_lanes.h"
#include "engine/errors.h"
#include "engine/extended.h"

namespace torvelin {

// An integral value as an int32_t, or EngineError naming what is out of range.
inline int32_t ToInt32Checked(double integral, const char* what) {
  if (!(integral >= -0x1p31 && integral < 0x1p31)) {  // false for NaN too
    throw EngineError(std::string(what) + " " + std::to_string(integral) + " is out of range");
  }
  return static_cast<int32_t>(integral);
}

// Truncation toward zero, range-checked. A double (or float) truncates
// exactly in its own format.
inline int32_t TruncToInt32(double v) {
  return ToInt32Checked(std::trunc(v), "Coordinate");
}
inline int32_t TruncToInt32(Extended v) {
  // Integers that fit 32 bits are exact as doubles; larger ones stay larger.
  return ToInt32Checked(v.Trunc().ToDouble(), "Coordinate");
}

// Nearest integer, ties to even, range-checked.
inline int32_t RoundToInt32(Extended v) {
  return ToInt32Checked(v.NearbyInt().ToDouble(), "Value");
}

// Rounding an estimate to float, exactly as the value it estimates would be.
//
// A double in the float normal range rounds to float (to nearest, ties to
// even) by its 29 lowest fraction bits alone: the midpoints between adjacent
// floats are the doubles whose low bits are 1 followed by 28 zeros, and every
// such midpoint in the double's binade is a multiple of 2^29 of its units in
// the last place (ulp) away from the next. Midpoints of the neighbouring
// binades lie at least 2^27 ulps away. So when the estimate is more than
// kFloatEstimateUlps ulps from the midpoint of its binade, every value within
// kFloatEstimateUlps ulps of it, whatever its own format, lies strictly on the
// same side of every midpoint and rounds to the same float, which is then
// the estimate's own.
//
// A caller proves that the value it estimates (for the engine, an extended
// result, itself rounded from an exact one) is within that many ulps of the
// estimate. A useful bound: ulp(d) > |d| 2^-53 for every normal double d, so
// |error| <= |d| 2^-52 (1 + 2^-9) is within 2.01 ulps, safely below the
// limit of 4.
inline constexpr uint64_t kFloatEstimateUlps = 4;

// Whether `estimate` rounds to the float that every value within
// kFloatEstimateUlps of its ulps rounds to: 2^-125 <= |estimate| < 2^127
// (floats are normal and finite on both sides) and it keeps its distance
// from the midpoints.
struct FloatMidpoints {
  // The biased exponents of the doubles whose floats are normal on both sides.
  static constexpr uint32_t kLowest = 1023 - 125;
  static constexpr uint32_t kHighest = 1023 + 126;
  // The low 29 fraction bits of a midpoint.
  static constexpr uint64_t kLowBits = (uint64_t{1} << 29) - 1;
  static constexpr int64_t kMidpoint = int64_t{1} << 28;
  static constexpr auto kUlps = static_cast<int64_t>(kFloatEstimateUlps);
};

inline bool ClearOfFloatMidpoints(double estimate) {
  using M = FloatMidpoints;
  const auto bits = BitCast<uint64_t>(estimate);
  const auto biased = static_cast<uint32_t>(bits >> 52) & 0x7FFu;
  const bool normal = biased - M::kLowest <= M::kHighest - M::kLowest;  // below wraps around
  const int64_t fromMidpoint = static_cast<int64_t>(bits & M::kLowBits) - M::kMidpoint;
  // Without branches, so that estimates side by side are checked side by side.
  return normal & ((fromMidpoint > M::kUlps) | (fromMidpoint < -M::kUlps));
}

#if defined(__wasm_simd128__)
// The same test for doubles side by side, all ones in a lane where it holds,
// on each double's two 32-bit halves: the exponent is in the high one, the
// low 29 fraction bits in the low one, and 32-bit lanes compare as the test
// above does (64-bit lanes have no unsigned comparison).
inline LaneBits ClearOfFloatMidpoints(DoubleLanes estimates) {
  using M = FloatMidpoints;
  const auto halves = reinterpret_cast<UintLanes>(estimates);
  const UintLanes biased = (halves >> 20) & 0x7FFu;
  const auto normal = biased - M::kLowest <= M::kHighest - M::kLowest;
  const auto fromMidpoint =
      reinterpret_cast<IntLanes>(halves & static_cast<uint32_t>(M::kLowBits)) -
      static_cast<int32_t>(M::kMidpoint);
  constexpr auto kUlps = static_cast<int32_t>(M::kUlps);
  const auto clear = (fromMidpoint > kUlps) | (fromMidpoint < -kUlps);
  // Lane pairs (low, high) of each double: its clear half and its normal one.
  const IntLanes clearOfEach = __builtin_shufflevector(clear, clear, 0, 0, 2, 2, 4, 4, 6, 6);
  const IntLanes normalOfEach = __builtin_shufflevector(normal, normal, 1, 1, 3, 3, 5, 5, 7, 7);
  return reinterpret_cast<LaneBits>(clearOfEach & normalOfEach);
}
#endif

// The float `estimate` rounds to, or exact() where the estimate is too close
// to a midpoint between floats or outside the normal range.
template <class Exact>
inline float NearestFloatOfEstimate(double estimate, Exact exact) {
  if (ClearOfFloatMidpoints(estimate)) return static_cast<float>(estimate);
  return exact();
}

}  // namespace torvelin
