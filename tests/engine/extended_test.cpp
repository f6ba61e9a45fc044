#include "engine/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

#ifdef TORVELIN_HAVE_MPFR
#include <mpfr.h>
#endif

namespace torvelin {

// Failures print the bits.
void PrintTo(const Extended& v, std::ostream* os) {
  *os << (v.IsNegative() ? "-" : "+") << "0x" << std::hex << v.Mantissa() << std::dec << " * 2^"
      << v.Exponent() - 63;
}

namespace {

// 2^n as an Extended.
Extended Power2(int32_t n) {
  return Extended(1).ScaledBy2ToThe(n);
}

// Sums, products and quotients whose exact values sit on or next to a
// rounding point of the 64-bit mantissa, with the result the format rule
// gives: to nearest, ties to even.
TEST(Extended, RoundsEveryOperationToNearestWithTiesToEven) {
  const Extended one = 1;
  const Extended allOnes = Extended(UINT64_MAX);  // 64 bits: 2^64 - 1
  struct Case {
    std::string name;
    Extended result;
    Extended expected;
  };
  const Case cases[] = {
      {"1 + 2^-64 is a tie, kept even", one + Power2(-64), one},
      {"1 + 3 * 2^-64 is a tie, rounded up to even", one + Power2(-64) * 3, one + Power2(-62)},
      {"1 + 2^-64 + 2^-120 lies above the tie", one + (Power2(-64) + Power2(-120)),
       one + Power2(-63)},
      {"1 - 2^-65 is a tie below one, kept even", one - Power2(-65), one},
      {"1 - 2^-65 - 2^-120 lies below the tie", one - (Power2(-65) + Power2(-120)),
       one - Power2(-64)},
      {"(2^64 - 1) + 1/2 is a tie at the top, rounded up", allOnes + 0.5, Power2(64)},
      {"(2^64 - 1) * 3 drops its last two bits 01", allOnes * 3,
       Extended(3 * (uint64_t{1} << 62) - 1).ScaledBy2ToThe(2)},
      {"1 / 3 = 0.0101... rounds up", one / 3, Extended(0xAAAAAAAAAAAAAAABu).ScaledBy2ToThe(-65)},
      {"1 / 7 = 0.001001... rounds down", one / 7,
       Extended(0x9249249249249249u).ScaledBy2ToThe(-66)},
      {"sqrt 2^64 is exact", Sqrt(Power2(64)), Power2(32)},
      {"sqrt (2^62 + 1)^2 is exact",
       Sqrt(Extended((uint64_t{1} << 62) + 1) * Extended((uint64_t{1} << 62) + 1)),
       Extended((uint64_t{1} << 62) + 1)},
      {"x - x is +0", Extended(5) - Extended(5), Extended{}},
      {"a tiny addend only counts at a tie", Power2(200) + Power2(-200), Power2(200)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(Extended, ConvertsToNarrowerFormatsWithOneRounding) {
  struct Case {
    std::string name;
    Extended value;
    double expected;
  };
  const Case cases[] = {
      {"1 + 2^-24 is a float tie, kept even", Extended(1) + Power2(-24), 1.0},
      {"1 + 3 * 2^-24 is a float tie, rounded to even", Extended(1) + Power2(-24) * 3,
       1.0 + 0x1p-22},
      {"just above the tie rounds up", Extended(1) + Power2(-24) + Power2(-60), 1.0 + 0x1p-23},
      {"2^24 + 1 is a tie", Extended((1 << 24) + 1), 16777216.0},
      {"the largest draw rounds up to one", Extended(0xFFFFFFFFu).ScaledBy2ToThe(-32), 1.0},
      {"negative", -(Extended(1) + Power2(-23)), -(1.0 + 0x1p-23)},
      {"a float subnormal keeps fewer digits", Power2(-140) + Power2(-160), 0x1p-140},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.ToFloat(), static_cast<float>(c.expected)) << c.name;
  EXPECT_EQ((Extended(1) + Power2(-53)).ToDouble(), 1.0);
  EXPECT_EQ((Extended(1) + Power2(-53) + Power2(-63)).ToDouble(), 1.0 + 0x1p-52);
  EXPECT_TRUE(std::signbit((-Extended(0.0)).ToFloat()));
  for (const double d : {0.1, -2.5, 0x1p-1074, 0x1.fffffffffffffp1023, 1e-310}) {
    EXPECT_EQ(Extended(d).ToDouble(), d) << d;
  }
  for (const float f : {0.1f, -3.75f, 0x1p-149f, FLT_MAX}) EXPECT_EQ(Extended(f).ToFloat(), f) << f;
}

TEST(Extended, TruncatesAndRoundsToIntegers) {
  struct Case {
    double value;
    double trunc;
    double nearest;
  };
  const Case cases[] = {
      {2.5, 2, 2},        {3.5, 3, 4},     {-2.5, -2, -2},
      {-0.5, -0.0, -0.0}, {0.49999, 0, 0}, {1e15 + 0.5, 1e15, 1e15},
      {-7.75, -7, -8},    {0.0, 0, 0},     {4294967296.5, 4294967296, 4294967296}};
  for (const auto& c : cases) {
    EXPECT_EQ(Extended(c.value).Trunc().ToDouble(), c.trunc) << c.value;
    EXPECT_EQ(Extended(c.value).NearbyInt().ToDouble(), c.nearest) << c.value;
  }
  // Below 2^-64 of a half: only the full mantissa decides.
  EXPECT_EQ((Extended(2) + 0.5 + Power2(-62)).NearbyInt().ToDouble(), 3.0);
}

// A build that fused a * b + c into one rounding would change frames.
TEST(Extended, TheBuildRoundsProductsAndSumsSeparately) {
  volatile double x = 1 + 0x1p-27;  // x * x = 1 + 2^-26 + 2^-54, rounded to 1 + 2^-26
  volatile double minusRounded = -(1 + 0x1p-26);
  EXPECT_EQ(x * x + minusRounded, 0.0) << "contracted into a fused multiply-add";
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, the hardware is the reference: its
// operations round the exact result once to 64 bits, as Extended must.
long double ToLongDouble(Extended v) {
  const long double magnitude =
      std::ldexp(static_cast<long double>(v.Mantissa()), v.Exponent() - 63);
  return v.IsNegative() ? -magnitude : magnitude;
}

Extended FromLongDouble(long double v) {
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(v), &exponent);
  return Extended::FromParts(std::signbit(v), exponent - 1,
                             static_cast<uint64_t>(std::ldexp(fraction, 64)));
}

// Operands of every kind the engine makes: integers, floats, draws, values
// that differ only far below their leading bit, and mixed magnitudes.
class Operands {
 public:
  explicit Operands(uint64_t seed) : random_(seed) {}
  long double Next() {
    const uint64_t bits = random_();
    switch (random_() % 6) {
      case 0:
        return static_cast<int32_t>(bits);
      case 1:
        return std::bit_cast<float>(static_cast<uint32_t>(bits) & 0x4FFFFFFFu);
      case 2:
        return std::ldexp(static_cast<long double>(bits >> 32), -32);
      case 3:
        return std::ldexp(static_cast<long double>(bits | (uint64_t{1} << 63)),
                          static_cast<int>(random_() % 140) - 130);
      case 4:
        return 1.0L + std::ldexp(static_cast<long double>(bits % 64), -63);
      default:
        return -std::ldexp(static_cast<long double>(bits), static_cast<int>(random_() % 20) - 70);
    }
  }

 private:
  std::mt19937_64 random_;
};

TEST(Extended, AgreesWithTheX87UnitOnEveryOperation) {
  Operands operands(7);
  for (int i = 0; i < 1'000'000; ++i) {
    const long double a = operands.Next();
    const long double b = operands.Next();
    const Extended x = FromLongDouble(a);
    const Extended y = FromLongDouble(b);
    ASSERT_EQ(ToLongDouble(x + y), a + b) << std::hexfloat << a << " + " << b;
    ASSERT_EQ(ToLongDouble(x - y), a - b) << std::hexfloat << a << " - " << b;
    ASSERT_EQ(ToLongDouble(x * y), a * b) << std::hexfloat << a << " * " << b;
    if (b != 0) {
      ASSERT_EQ(ToLongDouble(x / y), a / b) << std::hexfloat << a << " / " << b;
    }
    ASSERT_EQ(ToLongDouble(Sqrt(FromLongDouble(std::fabs(a)))), std::sqrt(std::fabs(a)))
        << std::hexfloat << a;
    ASSERT_EQ(x.ToFloat(), static_cast<float>(a)) << std::hexfloat << a;
    ASSERT_EQ(x.ToDouble(), static_cast<double>(a)) << std::hexfloat << a;
    ASSERT_EQ(ToLongDouble(x.Trunc()), std::trunc(a)) << std::hexfloat << a;
    ASSERT_EQ(ToLongDouble(x.NearbyInt()), std::nearbyint(a)) << std::hexfloat << a;
  }
  EXPECT_EQ(ToLongDouble(kExtendedPi), std::numbers::pi_v<long double>);
}
#endif

#ifdef TORVELIN_HAVE_MPFR
// MPFR at 64 bits gives the correctly rounded sine and cosine: the reference
// for the effect's angles, on every platform.
class Reference {
 public:
  Reference() {
    mpfr_init2(x_, 64);
    mpfr_init2(y_, 64);
  }
  ~Reference() {
    mpfr_clear(x_);
    mpfr_clear(y_);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  Extended Cos(Extended angle) { return Apply(mpfr_cos, angle); }
  Extended Sin(Extended angle) { return Apply(mpfr_sin, angle); }

 private:
  Extended Apply(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), Extended angle) {
    mpfr_set_ui(x_, 0, MPFR_RNDN);
    if (!angle.IsZero()) {
      mpfr_set_uj_2exp(x_, angle.Mantissa(), angle.Exponent() - 63, MPFR_RNDN);  // exact
      if (angle.IsNegative()) mpfr_neg(x_, x_, MPFR_RNDN);
    }
    function(y_, x_, MPFR_RNDN);
    if (mpfr_zero_p(y_)) return Extended{};
    const bool negative = mpfr_sgn(y_) < 0;
    mpfr_abs(y_, y_, MPFR_RNDN);
    const mpfr_exp_t exponent = mpfr_get_exp(y_);    // |y| = 0.1... * 2^exponent
    mpfr_mul_2si(y_, y_, 64 - exponent, MPFR_RNDN);  // exact: a 64-bit integer
    return Extended::FromParts(negative, static_cast<int32_t>(exponent - 1),
                               static_cast<uint64_t>(mpfr_get_uj(y_, MPFR_RNDN)));
  }
  mpfr_t x_;
  mpfr_t y_;
};

// Every angle the sources draw is a float in [0, 2 pi]; the portal palette
// takes i / 50 + phase. Floats next to multiples of pi / 2 give the smallest
// results, where rounding is hardest; the rest are sampled across every
// binade.
TEST(ExtendedTrig, IsCorrectlyRoundedForTheEffectsAngles) {
  Reference reference;
  int64_t checked = 0;
  auto check = [&](Extended angle) {
    ASSERT_EQ(Cos(angle), reference.Cos(angle)) << std::hexfloat << angle.ToDouble();
    ASSERT_EQ(Sin(angle), reference.Sin(angle)) << std::hexfloat << angle.ToDouble();
    ++checked;
  };
  for (float a = 0x1p-30f; a < 8.0f; a = std::nextafter(a, 8.0f) + a * 0x1p-13f) {
    check(a);
    check(-a);
  }
  for (int k = 1; k <= 5; ++k) {
    float a = (kExtendedPi * k / 2).ToFloat();
    for (int i = 0; i < 512; ++i) a = std::nextafter(a, 0.0f);
    for (int i = 0; i < 1024; ++i, a = std::nextafter(a, 8.0f)) check(a);
  }
  // Small angles with few bits: x^3 / 6 can put the sine next to a tie.
  for (int m = 1; m < 512; m += 2) {
    for (int e = -40; e <= -10; ++e) check(std::ldexp(static_cast<float>(m), e));
  }
  for (const Extended phase : {Extended(7) / 10, Extended(2) / 10, -(Extended(4) / 10)}) {
    for (int i = 0; i < 256; ++i) check(Extended(i) / 50 + phase);
  }
  check(Extended{});
  RecordProperty("angles", std::to_string(checked));
}
#endif

}  // namespace
}  // namespace torvelin
