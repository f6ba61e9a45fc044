#include "engine/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace torvelin {
namespace {

using UInt128 = Extended::UInt128;

int32_t LeadingZeros(UInt128 v) {
  const auto high = static_cast<uint64_t>(v >> 64);
  return high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(v));
}

// A 256-bit number as two words.
struct Wide {
  UInt128 high;
  UInt128 low;
};

Wide MultiplyWide(UInt128 a, UInt128 b) {
  const auto a1 = static_cast<uint64_t>(a >> 64), a0 = static_cast<uint64_t>(a);
  const auto b1 = static_cast<uint64_t>(b >> 64), b0 = static_cast<uint64_t>(b);
  Wide product{UInt128{a1} * b1, UInt128{a0} * b0};
  for (const UInt128 middle : {UInt128{a1} * b0, UInt128{a0} * b1}) {
    const UInt128 shifted = middle << 64;
    product.low += shifted;
    product.high += (middle >> 64) + (product.low < shifted ? 1 : 0);
  }
  return product;
}

// Fixed point with 124 fraction bits.
constexpr int32_t kFractionBits = 124;
constexpr UInt128 kOne = UInt128{1} << kFractionBits;
// pi / 2 to 124 fraction bits (truncated; the next digits are 2520 49c1...).
constexpr UInt128 kHalfPi = (UInt128{0x1921FB54442D1846u} << 64) | 0x9898CC51701B839Au;

// (a * b) >> 124 of two fixed-point numbers, truncated; the product must be
// below 2^252.
UInt128 MultiplyFixed(UInt128 a, UInt128 b) {
  const Wide product = MultiplyWide(a, b);
  return (product.high << (128 - kFractionBits)) | (product.low >> kFractionBits);
}

// A magnitude with its scale: value * 2^power.
struct Scaled {
  Wide value;
  int32_t power;
};

Extended RoundScaled(bool negative, const Scaled& s) {
  const Wide& v = s.value;
  if (v.high == 0) return Extended::Round(negative, s.power, v.low, false);
  const int32_t shift = LeadingZeros(v.high);
  const UInt128 top = shift == 0 ? v.high : (v.high << shift) | (v.low >> (128 - shift));
  const UInt128 rest = v.low << shift;
  return Extended::Round(negative, s.power + 128 - shift, top, rest != 0);
}

struct SinCosOfR {
  Scaled sin;  // of |r|
  Scaled cos;
};

// Taylor series for 0 <= r <= pi/4, each term r^2 / (n (n + 1)) times the
// one before. The cosine is near 1, so fixed point serves it; the sine can
// be tiny, so it is r times the series of sin(r) / r, a product kept whole:
// both are then within about 2^-118 of their own size, over 50 bits finer
// than the format's unit.
SinCosOfR TaylorSinCos(UInt128 r) {
  const UInt128 r2 = MultiplyFixed(r, r);
  UInt128 sinSum = kOne, sinTerm = kOne;  // sin(r) / r
  UInt128 cosSum = kOne, cosTerm = kOne;
  for (uint64_t n = 1; sinTerm != 0 || cosTerm != 0; ++n) {
    cosTerm = MultiplyFixed(cosTerm, r2) / ((2 * n - 1) * (2 * n));
    sinTerm = MultiplyFixed(sinTerm, r2) / ((2 * n) * (2 * n + 1));
    // Alternating terms that shrink keep every partial sum positive.
    if (n % 2) {
      cosSum -= cosTerm;
      sinSum -= sinTerm;
    } else {
      cosSum += cosTerm;
      sinSum += sinTerm;
    }
  }
  return {{MultiplyWide(r, sinSum), -2 * kFractionBits}, {{0, cosSum}, -kFractionBits}};
}

struct SinCosParts {
  bool sinNegative;
  Scaled sin;
  bool cosNegative;
  Scaled cos;
};

// sin x and cos x, for |x| < 8.
SinCosParts SinCosOf(Extended x) {
  if (x.Exponent() > 2 && !x.IsZero()) {
    throw std::domain_error("Extended sine and cosine take angles below 8 only");
  }
  const int32_t shift = x.Exponent() - 63 + kFractionBits;
  const UInt128 mantissa = x.Mantissa();
  // Exact down to 2^-61; smaller angles lose bits far below what their sine
  // and cosine round to.
  const UInt128 magnitude = shift >= 0 ? mantissa << shift : mantissa >> -shift;
  // x = k pi/2 + r with |r| <= pi/4.
  const UInt128 k = (magnitude + kHalfPi / 2) / kHalfPi;
  const UInt128 nearest = k * kHalfPi;
  const bool rNegative = magnitude < nearest;
  const UInt128 r = rNegative ? nearest - magnitude : magnitude - nearest;
  const SinCosOfR t = TaylorSinCos(r);
  // sin and cos of the signed r, then of |x| by quadrant, then of x.
  SinCosParts parts{};
  switch (static_cast<int>(k & 3)) {
    case 0:
      parts = {rNegative, t.sin, false, t.cos};
      break;
    case 1:
      parts = {false, t.cos, !rNegative, t.sin};
      break;
    case 2:
      parts = {!rNegative, t.sin, true, t.cos};
      break;
    default:
      parts = {true, t.cos, rNegative, t.sin};
      break;
  }
  if (x.IsNegative()) parts.sinNegative = !parts.sinNegative;
  return parts;
}

}  // namespace

Extended operator/(Extended a, Extended b) {
  if (b.IsZero()) throw std::domain_error("Extended division by zero");
  const bool negative = a.negative_ != b.negative_;
  if (a.IsZero()) return Extended::FromParts(negative, 0, 0);
  // The quotient of the mantissas with 66 or 67 bits, then the rest.
  const UInt128 dividend = UInt128{a.mantissa_} << 64;
  const UInt128 quotient = dividend / b.mantissa_;
  const UInt128 remainder4 = (dividend % b.mantissa_) * 4;
  const UInt128 extended = quotient * 4 + remainder4 / b.mantissa_;
  const bool inexact = remainder4 % b.mantissa_ != 0;
  return Extended::Round(negative, a.exponent_ - b.exponent_ - 66, extended, inexact);
}

Extended Extended::Trunc() const {
  if (IsZero() || exponent_ >= 63) return *this;
  if (exponent_ < 0) return FromParts(negative_, 0, 0);
  const int32_t fractionBits = 63 - exponent_;
  return FromParts(negative_, 63, mantissa_ >> fractionBits);
}

Extended Extended::NearbyInt() const {
  if (IsZero() || exponent_ >= 63) return *this;
  if (exponent_ < -1) return FromParts(negative_, 0, 0);  // below one half
  const int32_t fractionBits = 63 - exponent_;            // 1 to 64
  const UInt128 wide = mantissa_;
  UInt128 whole = wide >> fractionBits;
  const UInt128 rest = wide - (whole << fractionBits);
  const UInt128 half = UInt128{1} << (fractionBits - 1);
  if (rest > half || (rest == half && (whole & 1))) ++whole;
  return FromParts(negative_, 63, static_cast<uint64_t>(whole));
}

Extended Sqrt(Extended v) {
  if (v.IsZero()) return v;
  if (v.IsNegative()) throw std::domain_error("Extended square root of a negative number");
  // v = m * 2^(e - 63); make the power even and the radicand 127 or 128 bits
  // long, so that its root has exactly 64.
  const int32_t power = v.Exponent() - 63;
  const bool odd = (power & 1) != 0;
  const UInt128 radicand = UInt128{v.Mantissa()} << (odd ? 63 : 64);
  const int32_t rootPower = (power - (odd ? 63 : 64)) / 2;
  // Integer root from an estimate and one Newton step, corrected exactly.
  const double estimate = std::sqrt(static_cast<double>(radicand));
  const UInt128 guess = estimate >= 0x1p64 ? UINT64_MAX : static_cast<uint64_t>(estimate);
  const UInt128 newton = (guess + radicand / guess) / 2;
  auto root = newton > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(newton);
  while (UInt128{root} * root > radicand) --root;
  while (root != UINT64_MAX && UInt128{root + 1} * (root + 1) <= radicand) ++root;
  // An integer radicand never lies halfway: (s + 1/2)^2 = s^2 + s + 1/4.
  const UInt128 rest = radicand - UInt128{root} * root;
  return Extended::Round(false, rootPower - 1, (UInt128{root} << 1) | (rest > root ? 1 : 0),
                         rest != 0);
}

Extended Cos(Extended x) {
  if (x.IsZero()) return Extended(1);
  const SinCosParts parts = SinCosOf(x);
  return RoundScaled(parts.cosNegative, parts.cos);
}

Extended Sin(Extended x) {
  if (x.IsZero()) return x;
  const SinCosParts parts = SinCosOf(x);
  return RoundScaled(parts.sinNegative, parts.sin);
}

}  // namespace torvelin
