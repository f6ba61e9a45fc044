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

#include <concepts>
#include <cstdint>
#include <limits>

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
  template <std::floating_point T>
  requires(std::numeric_limits<T>::digits <= 64)
      Extended(T value);  // NOLINT(google-explicit-constructor)

  // sign * mantissa * 2^(exponent - 63), normalised; `mantissa` may have its
  // top bit clear (it is shifted up) but must be exact.
  static constexpr Extended FromParts(bool negative, int32_t exponent, uint64_t mantissa) {
    Extended v;
    v.negative_ = negative;
    if (mantissa == 0) return v;
    while (!(mantissa >> 63)) {
      mantissa <<= 1;
      --exponent;
    }
    v.exponent_ = exponent;
    v.mantissa_ = mantissa;
    return v;
  }

  bool IsZero() const { return mantissa_ == 0; }
  bool IsNegative() const { return negative_; }
  // The power of two of the leading bit: 0 for [1, 2).
  int32_t Exponent() const { return exponent_; }
  uint64_t Mantissa() const { return mantissa_; }

  // Times 2^n, exact.
  Extended ScaledBy2ToThe(int32_t n) const;

  // Rounded once, to nearest with ties to even.
  float ToFloat() const;
  double ToDouble() const;

  friend Extended operator-(Extended v) {
    v.negative_ = !v.negative_;
    return v;
  }
  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b) { return a + -b; }
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend bool operator==(const Extended&, const Extended&) = default;

  // The integer toward zero and the nearest integer (ties to even).
  Extended Trunc() const;
  Extended NearbyInt() const;

 private:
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
