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

#include "base/bit_cast.h"
#include "engine/float_convert.h"
#include "engine/random.h"

namespace torvelin {

// Real is double, or doubles side by side (engine/double_lanes.h): the
// steps below are the same for each.
template <class Real>
struct SinCosOf {
  Real sin;
  Real cos;
};
using SinCos = SinCosOf<double>;

// The Taylor polynomials of sine and cosine to degree 15 and 16, for a
// reduced argument r in [-pi/4, pi/4].
template <class Real>
inline SinCosOf<Real> SinCosOfReduced(Real r) {
  const Real r2 = r * r;
  // sin r = r (1 - r^2/3! + r^4/5! ...), cos r = 1 - r^2/2! + r^4/4! ...
  const Real sinR =
      r * (1.0 + r2 * (-1.0 / 6 +
                       r2 * (1.0 / 120 + r2 * (-1.0 / 5040 +
                                               r2 * (1.0 / 362880 +
                                                     r2 * (-1.0 / 39916800 +
                                                           r2 * (1.0 / 6227020800 +
                                                                 r2 * (-1.0 / 1307674368000))))))));
  const Real cosR =
      1.0 +
      r2 * (-0.5 +
            r2 * (1.0 / 24 +
                  r2 * (-1.0 / 720 +
                        r2 * (1.0 / 40320 +
                              r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 +
                                                           r2 * (-1.0 / 87178291200 +
                                                                 r2 * (1.0 / 20922789888000))))))));
  return {sinR, cosR};
}

// The quadrant reduction: x = k pi/2 + r with r in [-pi/4, pi/4], a two-part
// pi/2 keeping k pi/2 exact.
inline constexpr double kTwoOverPi = 0.63661977236758134308;
inline constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // 33 bits: k * it is exact
inline constexpr double kHalfPiLow = 6.07710050650619224932e-11;

template <class Real>
inline Real ReducedByQuadrant(Real x, Real k) {
  return (x - k * kHalfPiHigh) - k * kHalfPiLow;
}

// Sine and cosine in double precision, within about 2^-52 of the true values
// for the angles the sources draw (0 to 2 pi). A quadrant reduction with a
// two-part pi/2 and Taylor polynomials to degree 15 and 16 on [-pi/4, pi/4]
// avoid the library's general argument reduction. Only used as an estimate:
// the margin below is 2^22 times wider than this error.
inline SinCos EstimateSinCos(float angle) {
  const double x = angle;
  if (!(std::fabs(x) < 1.0e4)) return {std::sin(x), std::cos(x)};
  const double scaled = x * kTwoOverPi + 0.5;
  auto quadrant = static_cast<int64_t>(scaled);
  if (static_cast<double>(quadrant) > scaled) --quadrant;  // floor
  const double k = static_cast<double>(quadrant);
  const SinCos reduced = SinCosOfReduced(ReducedByQuadrant(x, k));
  // By quadrant, without branches (the quadrant of a drawn angle is random,
  // so a branch on it would be mispredicted most of the time): odd
  // quadrants swap sine and cosine, and the sign bits follow the quadrant.
  const auto q = static_cast<uint64_t>(quadrant);
  const double parts[2] = {reduced.sin, reduced.cos};
  const uint64_t sinSign = (q & 2) << 62;
  const uint64_t cosSign = ((q + 1) & 2) << 62;
  return {BitCast<double>(BitCast<uint64_t>(parts[q & 1]) ^ sinSign),
          BitCast<double>(BitCast<uint64_t>(parts[(q & 1) ^ 1]) ^ cosSign)};
}

// EstimateSinCos of an angle from 0 to 2 pi (every drawn angle), the same
// values in steps a compiler can take for several angles side by side: the
// quadrant is 0..4, so it floors as a small integer, and negating selects the
// same sign bit the XOR above sets.
inline SinCos EstimateSinCosOfDrawnAngle(float angle) {
  const double x = angle;
  const auto quadrant = static_cast<int32_t>(x * kTwoOverPi + 0.5);  // >= 0: truncation floors
  const SinCos reduced = SinCosOfReduced(ReducedByQuadrant(x, static_cast<double>(quadrant)));
  const bool odd = (quadrant & 1) != 0;
  const double sinPart = odd ? reduced.cos : reduced.sin;
  const double cosPart = odd ? reduced.sin : reduced.cos;
  return {(quadrant & 2) != 0 ? -sinPart : sinPart, ((quadrant + 1) & 2) != 0 ? -cosPart : cosPart};
}

#if defined(__wasm_simd128__)
// The same for angles side by side, each a float's value.
inline SinCosOf<DoubleLanes> EstimateSinCosOfDrawnAngle(DoubleLanes x) {
  const v128_t quadrants = TruncatedInt32s(x * kTwoOverPi + 0.5);
  const SinCosOf<DoubleLanes> reduced =
      SinCosOfReduced(ReducedByQuadrant(x, DoublesOfInt32s(quadrants)));
  const LaneBits quadrant = Widened(quadrants);
  const LaneBits odd = (quadrant & 1) != 0;
  const DoubleLanes sinPart = odd ? reduced.cos : reduced.sin;
  const DoubleLanes cosPart = odd ? reduced.sin : reduced.cos;
  return {(quadrant & 2) != 0 ? -sinPart : sinPart, ((quadrant + 1) & 2) != 0 ? -cosPart : cosPart};
}
#endif

template <class Real>
inline Real SafetyMargin(Real magnitude) {
  return 0x1p-30 * (1.0 + magnitude);
}

inline double Abs(double v) {
  return std::fabs(v);
}

template <class Real>
inline auto SafelyInRange(Real estimate) {
  return Abs(estimate) < 2.0e9;
}

// The integer nearest to a value known to be SafelyInRange (ties to even),
// without a conversion or a branch: with 1.5 2^52 added, the sum's last
// place is 1, so rounding it drops the fraction; taking 1.5 2^52 off again
// is exact.
template <class Real>
inline Real NearestIntegerInRange(Real v) {
  constexpr double kShift = 0x1.8p52;
  return (v + kShift) - kShift;
}

// Whether trunc(estimate) is the truncation of every value within the
// margin of it: the estimate lies farther than the margin from the nearest
// integer. (That distance is exact: both lie within a half of each other, so
// subtracting them is exact.) It then truncates as an int32_t.
template <class Real>
inline auto TruncatesByEstimate(Real estimate, Real magnitude) {
  // Both parts taken, not short-circuited, so that estimates side by side are
  // checked side by side.
  const auto inRange = SafelyInRange(estimate);
  const auto clear = Abs(estimate - NearestIntegerInRange(estimate)) > SafetyMargin(magnitude);
  return inRange & clear;
}

// Whether the estimate rounds as every value within the margin of it: it
// lies farther than the margin from a half. Away from halves, the nearest
// integer needs no tie rule; it is NearestIntegerInRange(estimate).
template <class Real>
inline auto RoundsByEstimate(Real estimate, Real magnitude) {
  const auto inRange = SafelyInRange(estimate);
  const auto clear =
      0.5 - Abs(estimate - NearestIntegerInRange(estimate)) > SafetyMargin(magnitude);
  return inRange & clear;
}

// trunc(estimate), or exact() where the estimate is too close to an integer.
template <class Exact>
inline int32_t TruncEstimate(double estimate, double magnitude, Exact exact) {
  if (TruncatesByEstimate(estimate, magnitude)) {
    return static_cast<int32_t>(static_cast<int64_t>(estimate));  // truncates toward zero
  }
  return exact();
}

// Round half to even of estimate, or exact() where it is too close to a half.
template <class Exact>
inline int32_t RoundEstimate(double estimate, double magnitude, Exact exact) {
  if (RoundsByEstimate(estimate, magnitude)) {
    return static_cast<int32_t>(static_cast<int64_t>(NearestIntegerInRange(estimate)));
  }
  return exact();
}

// Advances `random` as its real draw Random() does and returns the 32 bits
// behind it: that draw is exactly the result / 2^32.
inline uint32_t NextRealDraw(RandomGenerator& random) {
  random.Advance();
  return random.RandSeed;
}

// The angle of a real draw in [0, 1), `draw` / 2^32: in extended precision
// draw 2^-31 times pi, then rounded to float. (The sparks compute
// draw 2^-32 pi, then double it: scaling by 2 is exact, so it is the same
// value.)
inline float ExactAngleOfDraw(uint32_t draw) {
  return (Extended(draw).ScaledBy2ToThe(-31) * kExtendedPi).ToFloat();
}

// The same angle from a double estimate. Let X = draw 2^-31 P, with P the
// extended pi (|P - pi| <= pi 2^-64). The extended product rounds X once:
// |E - X| <= X 2^-64. Here draw 2^-31 is exact in double (32 bits), p = pi
// rounded to double differs from P by at most pi (2^-53 + 2^-64), and the
// product rounds once more: |d - X| <= X (2^-53 (1 + 2^-10) + 2^-53). So
// |d - E| <= X 2^-52 (1 + 2^-9) <= |d| 2^-52 (1 + 2^-8): within 2.01 ulps of
// d, so NearestFloatOfEstimate decides. Angles near zero (draw 0, or any
// draw too close to a midpoint) take the extended product.
// `draw` is the draw's value as a double (exact: 32 bits).
template <class Real>
inline Real AngleEstimateOfDrawValue(Real draw) {
  constexpr double kPi = 0x1.921fb54442d18p+1;  // pi rounded to double
  return draw * 0x1p-31 * kPi;
}
inline double AngleEstimateOfDraw(uint32_t draw) {
  return AngleEstimateOfDrawValue(static_cast<double>(draw));
}
inline float AngleOfDraw(uint32_t draw) {
  return NearestFloatOfEstimate(AngleEstimateOfDraw(draw),
                                [draw] { return ExactAngleOfDraw(draw); });
}

// A real draw in [0, 1) as float: draw / 2^32 is exact in double (32 bits
// and a power of two), so rounding it to float once gives what rounding the
// exact extended value does.
inline float FloatOfDraw(uint32_t draw) {
  return static_cast<float>(static_cast<double>(draw) * 0x1p-32);
}

// The extended-precision functions the estimates stand in for.
using ExtendedTrig = Extended (*)(Extended);
inline Extended ExtendedCos(Extended x) {
  return Cos(x);
}
inline Extended ExtendedSin(Extended x) {
  return Sin(x);
}

// trunc(trig(angle) * radius * f + origin), evaluated in extended precision;
// `estimate` is trig(angle) from EstimateSinCos.
inline int32_t TruncTrigOffset(double estimate, ExtendedTrig trig, float angle, int32_t radius,
                               float f, int32_t origin) {
  return TruncEstimate(estimate * radius * f + origin,
                       std::fabs(double(radius)) + std::fabs(double(origin)),
                       [&] { return TruncToInt32(trig(angle) * radius * f + origin); });
}

// round(trig(angle) * r), evaluated in extended precision.
inline int32_t RoundTrigTimes(double estimate, ExtendedTrig trig, float angle, float r) {
  return RoundEstimate(estimate * r, std::fabs(double(r)),
                       [&] { return RoundToInt32(trig(angle) * r); });
}

}  // namespace torvelin
