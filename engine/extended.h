#pragma once

// Extended precision computed with integers, so that every platform gives
// the same bits.
//
// The effect is defined in the 64-bit-mantissa "extended" format: each
// operation's exact result rounded to 64 significant bits, to nearest with
// ties to even. Only x86's x87 unit has that format in hardware, and only
// when its precision control is set to it; elsewhere `long double` is the
// 113-bit format (AArch64 Linux) or plain double (MSVC, Apple's ARM Macs).
// Integer arithmetic has no such variants, so the engine uses this type
// wherever the format is meant.
//
// Finite values only: the engine's numbers are bounded far below overflow,
// and no operation here makes an infinity or a NaN.
//
// The rest of the engine computes in float and double, so the bytes also
// rest on those being IEEE binary32 and binary64 with every operation
// rounded once in its own format: no wider intermediates (x87 code for
// 32-bit x86) and no fused multiply-adds (the build turns contraction off).

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/bit_cast.h"

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "float and double must be IEEE binary32 and binary64");
static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations must round in their own format (SSE2, not x87)");

namespace torvelin {

class Extended {
 public:
  constexpr Extended() = default;  // +0

  // Exact: every 64-bit integer, float and double has 64 bits or fewer.
  template <std::integral T>
  constexpr Extended(T value) {  // NOLINT(google-explicit-constructor): reads like the formulas
    const bool negative = value < 0;
    const auto magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    *this = FromParts(negative, 63, magnitude);
  }
  Extended(float value) : Extended(FromBinary<uint32_t>(value)) {}   // NOLINT
  Extended(double value) : Extended(FromBinary<uint64_t>(value)) {}  // NOLINT

  // sign * mantissa * 2^(exponent - 63), normalised; `mantissa` may have its
  // top bit clear (it is shifted up) but must be exact.
  static constexpr Extended FromParts(bool negative, int32_t exponent, uint64_t mantissa) {
    Extended v;
    v.negative_ = negative;
    if (mantissa == 0) return v;
    const int shift = std::countl_zero(mantissa);
    v.exponent_ = exponent - shift;
    v.mantissa_ = mantissa << shift;
    return v;
  }

  bool IsZero() const { return mantissa_ == 0; }
  bool IsNegative() const { return negative_; }
  // The power of two of the leading bit: 0 for [1, 2).
  int32_t Exponent() const { return exponent_; }
  uint64_t Mantissa() const { return mantissa_; }

  // Times 2^n, exact.
  Extended ScaledBy2ToThe(int32_t n) const {
    Extended v = *this;
    if (!v.IsZero()) v.exponent_ += n;
    return v;
  }

  // Rounded once, to nearest with ties to even.
  float ToFloat() const { return RoundTo<float, uint32_t>(); }
  double ToDouble() const { return RoundTo<double, uint64_t>(); }

  friend Extended operator-(Extended v) {
    v.negative_ = !v.negative_;
    return v;
  }
  friend Extended operator+(Extended a, Extended b) {
    if (b.IsZero()) return a.IsZero() ? FromParts(a.negative_ && b.negative_, 0, 0) : a;
    if (a.IsZero()) return b;
    // |a| >= |b|.
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.mantissa_ < b.mantissa_)) {
      std::swap(a, b);
    }
    // a's leading bit at 126 leaves room for the carry of a sum.
    const UInt128 big = UInt128{a.mantissa_} << 63;
    const int32_t distance = a.exponent_ - b.exponent_;
    UInt128 small = 1;
    if (distance < 127) {
      const UInt128 full = UInt128{b.mantissa_} << 63;
      small = full >> distance;
      // Bits shifted out only decide ties and which way a difference
      // rounds: one set bit far below the rounding point stands for them.
      if ((small << distance) != full) small |= 1;
    }
    const UInt128 result = a.negative_ == b.negative_ ? big + small : big - small;
    if (result == 0) return Extended{};  // x - x is +0 when rounding to nearest
    return Round(a.negative_, a.exponent_ - 126, result, false);
  }
  friend Extended operator-(Extended a, Extended b) { return a + -b; }
  friend Extended operator*(Extended a, Extended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.IsZero() || b.IsZero()) return FromParts(negative, 0, 0);
    const UInt128 product = UInt128{a.mantissa_} * b.mantissa_;
    return Round(negative, a.exponent_ + b.exponent_ - 126, product, false);
  }
  friend Extended operator/(Extended a, Extended b);
  friend bool operator==(const Extended&, const Extended&) = default;

  // The integer toward zero and the nearest integer (ties to even).
  Extended Trunc() const;
  Extended NearbyInt() const;

  // For the operations built on it.
  __extension__ typedef unsigned __int128 UInt128;

  // sign * (significand + a fraction of a unit) * 2^power rounded to 64
  // bits, to nearest with ties to even. `inexact` says the fraction is not
  // zero; it only decides ties, so the significand must then carry at least
  // one bit below the rounding point.
  static Extended Round(bool negative, int32_t power, UInt128 significand, bool inexact) {
    if (significand == 0) return FromParts(negative, 0, 0);
    const auto high = static_cast<uint64_t>(significand >> 64);
    const int32_t shift =
        high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(significand));
    significand <<= shift;
    auto mantissa = static_cast<uint64_t>(significand >> 64);
    const auto rest = static_cast<uint64_t>(significand);
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    const bool up = rest > kHalf || (rest == kHalf && (inexact || (mantissa & 1)));
    int32_t exponent = power - shift + 127;  // of the leading bit
    if (up && ++mantissa == 0) {
      mantissa = kHalf;
      ++exponent;
    }
    return FromParts(negative, exponent, mantissa);
  }

 private:
  // The exact value of a finite IEEE binary number.
  template <class Bits, class Float>
  static Extended FromBinary(Float value) {
    constexpr int32_t kFractionBits = std::numeric_limits<Float>::digits - 1;
    constexpr int32_t kBias = std::numeric_limits<Float>::max_exponent - 1;
    const auto bits = BitCast<Bits>(value);
    const bool negative = (bits >> (sizeof(Bits) * 8 - 1)) != 0;
    const auto biased = static_cast<int32_t>((bits >> kFractionBits) & (2 * kBias + 1));
    const Bits fraction = bits & ((Bits{1} << kFractionBits) - 1);
    if (biased == 0) return FromParts(negative, 1 - kBias - kFractionBits + 63, fraction);
    return FromParts(negative, biased - kBias - kFractionBits + 63,
                     fraction | (Bits{1} << kFractionBits));
  }

  // Rounded to the narrower binary format Float: to nearest, ties to even,
  // keeping fewer digits below the format's smallest normal as it does.
  template <class Float, class Bits>
  Float RoundTo() const {
    if (IsZero()) return negative_ ? -Float(0) : Float(0);
    constexpr int32_t kDigits = std::numeric_limits<Float>::digits;
    constexpr int32_t kMinExponent = std::numeric_limits<Float>::min_exponent - 1;
    constexpr int32_t kMaxExponent = std::numeric_limits<Float>::max_exponent - 1;
    int32_t kept = kDigits;
    if (exponent_ < kMinExponent) kept = std::max(0, kept - (kMinExponent - exponent_));
    const int32_t dropped = 64 - kept;
    const UInt128 wide = UInt128{mantissa_} << 1;  // a spare bit for dropped == 64
    const UInt128 unit = UInt128{1} << (dropped + 1);
    UInt128 whole = wide >> (dropped + 1);
    const UInt128 rest = wide & (unit - 1);
    const UInt128 half = unit >> 1;
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    Float magnitude;
    if (kept == kDigits && exponent_ < kMaxExponent) {
      // A normal number: the leading bit of `whole` (or the carry of its
      // rounding) adds one to the biased exponent field.
      const Bits field = static_cast<Bits>(exponent_ + kMaxExponent - 1) << (kDigits - 1);
      magnitude = BitCast<Float>(static_cast<Bits>(field + static_cast<Bits>(whole)));
    } else {
      magnitude =
          std::ldexp(static_cast<Float>(static_cast<uint64_t>(whole)), exponent_ - 63 + dropped);
    }
    return negative_ ? -magnitude : magnitude;
  }

  bool negative_ = false;
  int32_t exponent_ = 0;
  uint64_t mantissa_ = 0;  // top bit set, or 0 for zero
};

// Each is the exact result rounded once to the format.
Extended Sqrt(Extended v);  // v >= 0
// For |x| < 8, which covers every angle the effect uses; std::domain_error
// beyond.
Extended Cos(Extended x);
Extended Sin(Extended x);

// pi rounded to the format.
inline constexpr Extended kExtendedPi = Extended::FromParts(false, 1, 0xC90FDAA22168C235u);

}  // namespace torvelin
