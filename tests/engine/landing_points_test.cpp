// Rings and spark clouds whose every point lands are computed side by side,
// their generator states by jumps and their places by estimates checked
// against the proven bounds. These tests draw the same sources one point at a
// time over many random settings and edge cases (seeds at the ends of their
// range, radii at the limit of landing, fields from 1 to 256 cells a side,
// edges joined) and ask for the same cells and the same generator state.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/bit_cast.h"
#include "engine/exact_trig.h"
#include "engine/ring.h"
#include "engine/sparks.h"
#include "tests/support/generator_steps.h"
#include "tests/support/plain_sources.h"

namespace torvelin {
namespace {

// The state `steps` steps before `state`: the generator's period is 2^32.
uint32_t StateBefore(uint32_t state, uint32_t steps) {
  return GeneratorJump::Over((uint64_t{1} << 32) - steps).Apply(state);
}

struct Drawn {
  HeatField field;
  uint32_t state;
};

class LandingCase {
 public:
  explicit LandingCase(uint32_t seed) : rng_(seed) {}

  int32_t Between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng_);
  }
  // A field from 1 x 1 to 256 x 256, small ones often, edges joined now and
  // then, holding some heat.
  HeatField Field() {
    const int32_t most = Between(0, 3) == 0 ? 256 : 40;
    HeatField field(Between(1, most), Between(1, most));
    field.SetWrapsAcross(Between(0, 3) == 0);
    for (auto& cell : field.Cells()) cell = static_cast<uint8_t>(Between(0, 3));
    return field;
  }
  // Seeds at both ends of the range and between.
  uint32_t Seed() {
    constexpr uint32_t kEnds[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    if (Between(0, 4) == 0) return kEnds[Between(0, 4)];
    return static_cast<uint32_t>(rng_());
  }

 private:
  std::mt19937 rng_;
};

Drawn RingDrawn(Ring ring, HeatField field, int32_t cx, int32_t cy, const RingSettings& settings,
                uint32_t seed) {
  RandomGenerator g;
  g.RandSeed = seed;
  ring.DrawRing(field, cx, cy, settings, g);
  return {field, g.RandSeed};
}

Drawn PlainRingDrawn(Ring ring, HeatField field, int32_t cx, int32_t cy,
                     const RingSettings& settings, uint32_t seed) {
  RandomGenerator g;
  g.RandSeed = seed;
  testing::PlainRing(ring, field, cx, cy, settings, g);
  return {field, g.RandSeed};
}

// Whether every one of `points` points landed: each took three steps.
bool AllLanded(uint32_t seed, uint32_t after, int64_t points) {
  return points > 0 && after == testing::StateAfter(seed, 3 * static_cast<uint64_t>(points));
}

TEST(LandingPoints, RingsMatchPointByPointDrawing) {
  constexpr uint32_t kCases = 4000;
  int64_t allLanded = 0;
  for (uint32_t c = 0; c < kCases; ++c) {
    LandingCase random(c);
    const HeatField field = random.Field();
    const int32_t cx = random.Between(0, field.Width() - 1);
    const int32_t cy = random.Between(0, field.Height() - 1);
    // Radii (in fifths, as the speeds leave them) up to the distance where
    // points stop landing on every side, and a little beyond.
    const int32_t reach = std::min(field.Height(), field.Width()) / 2;
    Ring ring;
    ring.InnerRadius = (Extended(random.Between(-20, 5 * reach + 10)) / 5).ToFloat();
    ring.OuterRadius = (Extended(random.Between(-20, 5 * reach + 10)) / 5).ToFloat();
    const RingSettings settings{random.Between(-10, 10), random.Between(-10, 10),
                                random.Between(1, 100)};
    const uint32_t seed = random.Seed();
    const Drawn drawn = RingDrawn(ring, field, cx, cy, settings, seed);
    const Drawn plain = PlainRingDrawn(ring, field, cx, cy, settings, seed);
    ASSERT_EQ(drawn.field, plain.field) << "case " << c;
    ASSERT_EQ(drawn.state, plain.state) << "case " << c;
    if (AllLanded(seed, plain.state, ring.PointCount(settings.density))) ++allLanded;
  }
  EXPECT_GT(allLanded, kCases / 8);
}

// Radii just inside and just outside the distance where every point still
// lands, in every direction, with the most points, on fields of every
// shape, edges joined or not.
TEST(LandingPoints, RingsAtTheLimitOfLanding) {
  int64_t allLanded = 0;
  for (int32_t size : {1, 2, 3, 4, 5, 8, 63, 64, 65, 255, 256}) {
    for (int32_t other : {4, 64, 256}) {
      for (bool wide : {false, true}) {
        for (bool wraps : {false, true}) {
          HeatField field(wide ? other : size, wide ? size : other);
          field.SetWrapsAcross(wraps);
          const int32_t cx = field.Width() / 2 - (size % 3 == 0 ? 1 : 0);
          const int32_t cy = field.Height() / 2;
          const int32_t nearest =
              std::min({cx - 1, field.Width() - 2 - cx, cy - 1, field.Height() - 3 - cy});
          for (int32_t fifths = 5 * nearest - 4; fifths <= 5 * nearest + 4; ++fifths) {
            Ring ring;
            ring.InnerRadius = (Extended(std::max(fifths - 15, 0)) / 5).ToFloat();
            ring.OuterRadius = (Extended(std::max(fifths, 0)) / 5).ToFloat();
            const RingSettings settings{0, 0, 100};
            for (uint32_t seed : {0u, 0xFFFFFFFFu, 12345u}) {
              const Drawn drawn = RingDrawn(ring, field, cx, cy, settings, seed);
              const Drawn plain = PlainRingDrawn(ring, field, cx, cy, settings, seed);
              const std::string where = std::to_string(field.Width()) + "x" +
                                        std::to_string(field.Height()) + " r " +
                                        std::to_string(ring.OuterRadius) + " seed " +
                                        std::to_string(seed) + (wraps ? " joined" : "");
              ASSERT_EQ(drawn.field, plain.field) << where;
              ASSERT_EQ(drawn.state, plain.state) << where;
              if (AllLanded(seed, plain.state, ring.PointCount(settings.density))) ++allLanded;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(allLanded, 200);
}

// Points whose estimates cannot decide: a draw of 0 (a radius or an angle of
// zero is below the float estimate's range) and, on a ring of radius 2.5, a
// cosine of 1 putting the offset on a half, which ties to even. Placed at
// every position of a run of points, the first and last included, on rings
// where every point lands and on rings reaching beyond the field.
TEST(LandingPoints, RingPointsTheEstimatesCannotDecide) {
  HeatField field(64, 64);
  for (float radius : {2.5f, 7.0f}) {
    for (float inner : {0.0f, radius}) {
      for (float outer : {radius, radius + 20.0f, radius + 40.0f}) {
        for (uint32_t step : {1u, 2u, 4u, 5u, 94u, 95u, 190u, 191u, 192u, 193u, 380u, 600u}) {
          Ring ring;
          ring.InnerRadius = inner;
          ring.OuterRadius = outer;
          const RingSettings settings{0, 0, 100};
          const uint32_t seed = StateBefore(0, step);
          const Drawn drawn = RingDrawn(ring, field, 32, 32, settings, seed);
          const Drawn plain = PlainRingDrawn(ring, field, 32, 32, settings, seed);
          ASSERT_EQ(drawn.field, plain.field) << inner << "-" << outer << " step " << step;
          ASSERT_EQ(drawn.state, plain.state) << inner << "-" << outer << " step " << step;
        }
      }
    }
  }
  // The tie itself: the point 2.5 cells to the right lands 2 cells along.
  Ring ring;
  ring.InnerRadius = 2.5f;
  ring.OuterRadius = 2.5f;
  const Drawn drawn = RingDrawn(ring, field, 32, 32, {0, 0, 1}, StateBefore(0, 2));
  EXPECT_GE(drawn.field.At(34, 32), 254);
  EXPECT_EQ(drawn.field.At(35, 32), 0);
}

Drawn CloudDrawn(const TParticle& p, HeatField field, uint32_t seed) {
  RandomGenerator g;
  g.RandSeed = seed;
  SparkPool{}.DrawParticle(p, field, g);
  return {field, g.RandSeed};
}

Drawn PlainCloudDrawn(const TParticle& p, HeatField field, uint32_t seed) {
  RandomGenerator g;
  g.RandSeed = seed;
  testing::PlainParticle(p, field, g);
  return {field, g.RandSeed};
}

TEST(LandingPoints, SparkCloudsMatchPointByPointDrawing) {
  constexpr uint32_t kCases = 6000;
  int64_t allLanded = 0;
  for (uint32_t c = 0; c < kCases; ++c) {
    LandingCase random(c);
    const HeatField field = random.Field();
    TParticle p;
    p.Active = 1;
    p.Radius = random.Between(-2, 25);
    // Around the field and mostly on it, where whole clouds land.
    p.X = random.Between(-30, field.Width() + 30);
    p.Y = random.Between(-30, field.Height() + 30);
    p.Density = random.Between(0, 9) == 0 ? random.Between(-3, 400) : random.Between(30, 60);
    const uint32_t seed = random.Seed();
    const Drawn drawn = CloudDrawn(p, field, seed);
    const Drawn plain = PlainCloudDrawn(p, field, seed);
    ASSERT_EQ(drawn.field, plain.field) << "case " << c;
    ASSERT_EQ(drawn.state, plain.state) << "case " << c;
    if (AllLanded(seed, plain.state, int64_t{p.Density} + 1)) ++allLanded;
  }
  EXPECT_GT(allLanded, kCases / 12);
}

// Clouds reaching exactly to the last drawable cell on one side, and one
// cell beyond it, on fields of every shape, edges joined or not.
TEST(LandingPoints, SparkCloudsAtTheLimitOfLanding) {
  int64_t allLanded = 0;
  for (int32_t width : {1, 3, 4, 16, 64, 256}) {
    for (int32_t height : {1, 4, 5, 16, 64, 256}) {
      for (bool wraps : {false, true}) {
        HeatField field(width, height);
        field.SetWrapsAcross(wraps);
        for (int32_t radius : {0, 1, 5, 12}) {
          const int32_t reach = radius + 1;
          const int32_t middleX = width / 2;
          const int32_t middleY = height / 2;
          const std::pair<int32_t, int32_t> centres[] = {
              {1 + reach, middleY},          {reach, middleY},
              {width - 2 - reach, middleY},  {width - 1 - reach, middleY},
              {middleX, 1 + reach},          {middleX, reach},
              {middleX, height - 3 - reach}, {middleX, height - 2 - reach}};
          for (const auto& [x, y] : centres) {
            TParticle p;
            p.Active = 1;
            p.X = x;
            p.Y = y;
            p.Radius = radius;
            p.Density = 150;
            for (uint32_t seed : {0u, 0xFFFFFFFFu, 777u}) {
              const Drawn drawn = CloudDrawn(p, field, seed);
              const Drawn plain = PlainCloudDrawn(p, field, seed);
              const std::string where = std::to_string(width) + "x" + std::to_string(height) +
                                        " at " + std::to_string(x) + "," + std::to_string(y) +
                                        " r " + std::to_string(radius) + (wraps ? " joined" : "");
              ASSERT_EQ(drawn.field, plain.field) << where;
              ASSERT_EQ(drawn.state, plain.state) << where;
              if (AllLanded(seed, plain.state, p.Density + 1)) ++allLanded;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(allLanded, 300);
}

// An angle draw of 0, which the float estimate cannot take and whose sine
// puts the row exactly on the centre's integer, at every position of a run.
TEST(LandingPoints, SparkPointsTheEstimatesCannotDecide) {
  HeatField field(64, 64);
  for (int32_t radius : {0, 3, -2, 20}) {
    for (uint32_t point : {0u, 1u, 40u, 63u, 64u, 65u, 127u, 190u}) {
      TParticle p;
      p.Active = 1;
      p.X = 30;
      p.Y = 31;
      p.Radius = radius;
      p.Density = 199;
      // Point k's angle is drawn at step 3k + 1.
      const uint32_t seed = StateBefore(0, 3 * point + 1);
      const Drawn drawn = CloudDrawn(p, field, seed);
      const Drawn plain = PlainCloudDrawn(p, field, seed);
      ASSERT_EQ(drawn.field, plain.field) << radius << " point " << point;
      ASSERT_EQ(drawn.state, plain.state) << radius << " point " << point;
      EXPECT_TRUE(AllLanded(seed, plain.state, p.Density + 1));
    }
  }
}

// The forms the lanes use, written for points side by side, against the
// forms a point alone uses: the same values bit for bit.
TEST(LandingPoints, SideBySideFormsGiveTheSameValues) {
  // Every quadrant's ends and many draws between, the largest angle (2 pi
  // rounded up to float) included.
  std::mt19937 rng(7);
  std::vector<uint32_t> draws = {0u,          1u,          0x3FFFFFFFu, 0x40000000u, 0x7FFFFFFFu,
                                 0x80000000u, 0xBFFFFFFFu, 0xC0000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (int i = 0; i < 200000; ++i) draws.push_back(static_cast<uint32_t>(rng()));
  for (uint32_t draw : draws) {
    const float angle = AngleOfDraw(draw);
    const SinCos alone = EstimateSinCos(angle);
    const SinCos side = EstimateSinCosOfDrawnAngle(angle);
    ASSERT_EQ(BitCast<uint64_t>(alone.sin), BitCast<uint64_t>(side.sin)) << draw;
    ASSERT_EQ(BitCast<uint64_t>(alone.cos), BitCast<uint64_t>(side.cos)) << draw;
  }
  // The midpoint check without branches against the form with them.
  const auto clearWithBranches = [](double estimate) {
    const auto bits = BitCast<uint64_t>(estimate);
    const auto biased = static_cast<uint32_t>(bits >> 52) & 0x7FFu;
    if (biased - (1023u - 125) > 251u) return false;
    const uint64_t low = bits & ((uint64_t{1} << 29) - 1);
    const uint64_t midpoint = uint64_t{1} << 28;
    return (low > midpoint ? low - midpoint : midpoint - low) > kFloatEstimateUlps;
  };
  std::vector<double> estimates = {0.0, -0.0, 0x1p-126, 0x1p-125, 0x1p127, 0x1p126, -1.5, 1e300};
  for (int64_t off = -6; off <= 6; ++off) {
    // Around a midpoint between floats, both signs.
    const double above1 = BitCast<double>(BitCast<uint64_t>(1.0) + (uint64_t{1} << 28) + off);
    estimates.push_back(above1);
    estimates.push_back(-above1);
  }
  for (int i = 0; i < 200000; ++i) {
    estimates.push_back(BitCast<double>((uint64_t{rng()} << 32) | rng()));
  }
  for (double estimate : estimates) {
    ASSERT_EQ(ClearOfFloatMidpoints(estimate), clearWithBranches(estimate))
        << std::hexfloat << estimate;
  }
  // Takes is whether PlotHot writes and draws, on and around small fields.
  for (int32_t width : {1, 2, 3, 5}) {
    for (int32_t height : {1, 3, 4, 6}) {
      for (bool wraps : {false, true}) {
        HeatField field(width, height);
        field.SetWrapsAcross(wraps);
        for (int32_t x = -3 * width - 2; x <= 3 * width + 2; ++x) {
          for (int32_t y = -2; y <= height + 2; ++y) {
            HeatField plotted = field;
            RandomGenerator g;
            plotted.PlotHot(x, y, g);
            ASSERT_EQ(field.Takes(x, y), g.RandSeed != 0u)
                << width << "x" << height << (wraps ? " joined " : " ") << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace torvelin
