#pragma once

// Integer results of extended-precision trigonometry, fast.
//
// The sources only ever use trunc(cos(a) * k + origin) or round(cos(a) * k)
// of an extended-precision cosine or sine, never the value itself. The
// extended functions are slow (their argument reduction dominates a frame),
// so the value is first estimated in double precision. The estimate is within
// a few units of 2^-53 of the true value, and so is the extended result within
// a few units of 2^-64; when the estimate lies farther than 2^-30 (scaled by
// the operands' size) from the nearest integer (truncation) or half-integer
// (rounding), both must fall on the same side and give the same integer. Only
// the rare estimates inside that margin are recomputed exactly as written.

#include <cmath>
#include <cstdint>

#include "float_convert.h"

namespace torvelin {

struct SinCos {
  double sin;
  double cos;
};

inline SinCos EstimateSinCos(float angle) {
  const double a = angle;
  return {std::sin(a), std::cos(a)};
}

inline double SafetyMargin(double magnitude) {
  return 0x1p-30 * (1.0 + magnitude);
}

inline bool SafelyInRange(double estimate) {
  return std::fabs(estimate) < 2.0e9;
}

// Floor of a value known to be SafelyInRange, without a library call.
inline int64_t FloorInRange(double v) {
  const auto t = static_cast<int64_t>(v);
  return static_cast<double>(t) > v ? t - 1 : t;
}

// trunc(estimate), or exact() where the estimate is too close to an integer.
template <class Exact>
inline int32_t TruncEstimate(double estimate, double magnitude, Exact exact) {
  if (!SafelyInRange(estimate)) return exact();
  const double fraction = estimate - static_cast<double>(FloorInRange(estimate));  // exact
  const double margin = SafetyMargin(magnitude);
  if (fraction > margin && 1.0 - fraction > margin) {
    return static_cast<int32_t>(static_cast<int64_t>(estimate));  // truncates toward zero
  }
  return exact();
}

// Round half to even of estimate, or exact() where it is too close to a half.
// Away from halves, the nearest integer needs no tie rule.
template <class Exact>
inline int32_t RoundEstimate(double estimate, double magnitude, Exact exact) {
  if (!SafelyInRange(estimate)) return exact();
  const int64_t below = FloorInRange(estimate);
  const double fraction = estimate - static_cast<double>(below);
  if (std::fabs(fraction - 0.5) > SafetyMargin(magnitude)) {
    return static_cast<int32_t>(fraction > 0.5 ? below + 1 : below);
  }
  return exact();
}

// trunc(cos(angle) * radius * f + origin), evaluated in extended precision.
inline int32_t TruncCosOffset(const SinCos& sc, float angle, int32_t radius, float f,
                              int32_t origin) {
  return TruncEstimate(
      sc.cos * radius * f + origin, std::fabs(double(radius)) + std::fabs(double(origin)), [&] {
        return TruncToInt32(std::cos(static_cast<long double>(angle)) * radius * f + origin);
      });
}

// trunc(sin(angle) * radius * f + origin), evaluated in extended precision.
inline int32_t TruncSinOffset(const SinCos& sc, float angle, int32_t radius, float f,
                              int32_t origin) {
  return TruncEstimate(
      sc.sin * radius * f + origin, std::fabs(double(radius)) + std::fabs(double(origin)), [&] {
        return TruncToInt32(std::sin(static_cast<long double>(angle)) * radius * f + origin);
      });
}

// round(cos(angle) * r), evaluated in extended precision.
inline int32_t RoundCosTimes(const SinCos& sc, float angle, float r) {
  return RoundEstimate(sc.cos * r, std::fabs(double(r)),
                       [&] { return RoundToInt32(std::cos(static_cast<long double>(angle)) * r); });
}

// round(sin(angle) * r), evaluated in extended precision.
inline int32_t RoundSinTimes(const SinCos& sc, float angle, float r) {
  return RoundEstimate(sc.sin * r, std::fabs(double(r)),
                       [&] { return RoundToInt32(std::sin(static_cast<long double>(angle)) * r); });
}

}  // namespace torvelin
