#include "engine/exact_trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/random.h"

namespace torvelin {
namespace {

// The definitions the fast path must reproduce: extended precision throughout.
int32_t ExactTruncCos(float angle, int32_t radius, float f, int32_t origin) {
  return TruncToInt32(Cos(angle) * radius * f + origin);
}
int32_t ExactTruncSin(float angle, int32_t radius, float f, int32_t origin) {
  return TruncToInt32(Sin(angle) * radius * f + origin);
}
int32_t ExactRoundCos(float angle, float r) {
  return RoundToInt32(Cos(angle) * r);
}
int32_t ExactRoundSin(float angle, float r) {
  return RoundToInt32(Sin(angle) * r);
}

TEST(ExactTrig, MatchesExtendedPrecisionOnRandomOperands) {
  RandomGenerator g;
  g.RandSeed = 2024;
  for (int i = 0; i < 2'000'000; ++i) {
    const float angle = (g.Random() * kExtendedPi * 2).ToFloat();
    const float f = g.Random().ToFloat();
    const int32_t radius = g.Random(40);
    const int32_t origin = g.Random(600) - 300;
    const float r = (g.Random() * 200 - 40).ToFloat();
    const SinCos sc = EstimateSinCos(angle);
    ASSERT_EQ(TruncTrigOffset(sc.cos, ExtendedCos, angle, radius, f, origin),
              ExactTruncCos(angle, radius, f, origin))
        << angle;
    ASSERT_EQ(TruncTrigOffset(sc.sin, ExtendedSin, angle, radius, f, origin),
              ExactTruncSin(angle, radius, f, origin))
        << angle;
    ASSERT_EQ(RoundTrigTimes(sc.cos, ExtendedCos, angle, r), ExactRoundCos(angle, r))
        << angle << " " << r;
    ASSERT_EQ(RoundTrigTimes(sc.sin, ExtendedSin, angle, r), ExactRoundSin(angle, r))
        << angle << " " << r;
  }
}

TEST(ExactTrig, ResultsOnIntegersAndHalvesTakeTheExactPath) {
  // cos(0) = 1 and sin(0) = 0 exactly: these land exactly on the boundaries.
  struct TruncCase {
    int32_t radius;
    float f;
    int32_t origin;
  };
  const TruncCase truncCases[] = {{4, 0.5f, 10}, {4, 0.5f, -10}, {0, 0.9f, 3}, {8, 0.25f, -2}};
  for (const auto& c : truncCases) {
    const SinCos sc = EstimateSinCos(0.0f);
    EXPECT_EQ(TruncTrigOffset(sc.cos, ExtendedCos, 0.0f, c.radius, c.f, c.origin),
              ExactTruncCos(0.0f, c.radius, c.f, c.origin));
    EXPECT_EQ(TruncTrigOffset(sc.sin, ExtendedSin, 0.0f, c.radius, c.f, c.origin), c.origin);
  }
  struct RoundCase {
    float r;
    int32_t expected;  // ties to even
  };
  const RoundCase roundCases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-0.5f, 0}, {0.5f, 0}};
  for (const auto& c : roundCases) {
    EXPECT_EQ(RoundTrigTimes(EstimateSinCos(0.0f).cos, ExtendedCos, 0.0f, c.r), c.expected) << c.r;
  }
  // Near pi/2 the cosine is tiny but not zero: the sign decides the truncation.
  const float halfPi = (kExtendedPi / 2).ToFloat();
  const SinCos sc = EstimateSinCos(halfPi);
  EXPECT_EQ(TruncTrigOffset(sc.cos, ExtendedCos, halfPi, 20, 1.0f, 0),
            ExactTruncCos(halfPi, 20, 1.0f, 0));
  EXPECT_EQ(TruncTrigOffset(sc.cos, ExtendedCos, halfPi, 20, 1.0f, 5),
            ExactTruncCos(halfPi, 20, 1.0f, 5));
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, the C library's extended cosine and
// sine are what frames were made with before the integer arithmetic. They
// are not always correctly rounded (a unit in the last place off for about
// 0.3% of angles), but the integers the sources take from them agree:
// on random operands and on operands built to land next to an integer or a
// half, where the last bit could matter.
TEST(ExactTrig, AgreesWithTheLibrarysExtendedFunctions) {
  auto libraryTrunc = [](bool cosine, float angle, int32_t radius, float f, int32_t origin) {
    const long double trig = cosine ? std::cos(static_cast<long double>(angle))
                                    : std::sin(static_cast<long double>(angle));
    return static_cast<int32_t>(std::trunc(trig * radius * f + origin));
  };
  auto libraryRound = [](bool cosine, float angle, float r) {
    const long double trig = cosine ? std::cos(static_cast<long double>(angle))
                                    : std::sin(static_cast<long double>(angle));
    return static_cast<int32_t>(std::nearbyint(trig * r));
  };
  RandomGenerator g;
  g.RandSeed = 99;
  int64_t nearBoundary = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const float angle = (g.Random() * kExtendedPi).ScaledBy2ToThe(1).ToFloat();
    const bool cosine = g.Random(2) == 0;
    const double trig = cosine ? std::cos(double{angle}) : std::sin(double{angle});
    const int32_t radius = g.Random(60) + 1;
    const int32_t origin = g.Random(512) - 256;
    // f and r that put the result next to a whole number and a half.
    const int32_t target = origin + static_cast<int32_t>(trig * radius * g.Random().ToDouble());
    const auto f = static_cast<float>((target - origin) / (trig * radius));
    const auto r = static_cast<float>((g.Random(200) - 100 + 0.5) / trig);
    for (const float nearF : {std::nextafter(f, 0.0f), f, std::nextafter(f, 1.0f)}) {
      if (!(nearF >= 0.0f && nearF < 1.0f)) continue;
      const Extended exact = (cosine ? Cos(angle) : Sin(angle)) * radius * nearF + origin;
      const Extended fraction = exact - exact.Trunc();
      nearBoundary += std::fabs(fraction.ToDouble()) < 0x1p-30 ? 1 : 0;
      ASSERT_EQ(TruncToInt32(exact), libraryTrunc(cosine, angle, radius, nearF, origin))
          << angle << " " << radius << " " << nearF << " " << origin;
    }
    if (std::isfinite(r) && std::fabs(r) < 1e6f) {
      ASSERT_EQ(RoundToInt32((cosine ? Cos(angle) : Sin(angle)) * r),
                libraryRound(cosine, angle, r))
          << angle << " " << r;
    }
  }
  RecordProperty("near_boundary", std::to_string(nearBoundary));
}
#endif

}  // namespace
}  // namespace torvelin

namespace torvelin {
namespace {

// The estimate must stay far inside the margin: every float angle from 0.5 to
// 7 (beyond 2 pi) and a sweep of small ones, against the library in double.
TEST(ExactTrig, EstimateIsCloseForEveryDrawnAngle) {
  double worst = 0;
  auto check = [&worst](float angle) {
    const SinCos sc = EstimateSinCos(angle);
    worst = std::max({worst, std::fabs(sc.sin - std::sin(double{angle})),
                      std::fabs(sc.cos - std::cos(double{angle}))});
  };
  for (float a = 0.5f; a <= 7.0f; a = std::nextafter(a, 8.0f)) check(a);
  for (float a = 1e-30f; a < 0.5f; a *= 1.0001f) check(a);
  check(0.0f);
  EXPECT_LT(worst, 0x1p-50);
  RecordProperty("worst", std::to_string(worst));
}

}  // namespace
}  // namespace torvelin
