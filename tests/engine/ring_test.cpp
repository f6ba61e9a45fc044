#include "engine/ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

TEST(Ring, PointCountFollowsTheBandArea) {
  struct Case {
    float inner, outer;
    int32_t density;
    int32_t count;
  };
  const Case cases[] = {
      {10, 15, 30, 119},     // first frame with the defaults
      {25, 30, 30, 260},     // sixteenth frame
      {137, 142, 30, 1316},  // 128th frame of the longest cycle
      {0, 60, 100, 2000},    // 11,311 before the cap
      {20, 10, 30, 0},       // inner beyond outer: nothing
      {5, 5, 100, 1},        // equal radii: one point
      {-3, -8, 1, 1},        // both negative draw as 0
  };
  for (const auto& c : cases) {
    Ring ring;
    ring.InnerRadius = c.inner;
    ring.OuterRadius = c.outer;
    EXPECT_EQ(ring.PointCount(c.density), c.count) << c.inner << "-" << c.outer;
  }
}

TEST(Ring, DefaultsGrowNineOrTenPointsPerFrame) {
  Ring ring;
  ring.Reset(10, 15);
  HeatField field(64, 64);
  RandomGenerator g;
  int32_t previous = ring.PointCount(30);
  for (int frame = 2; frame <= 128; ++frame) {
    ring.DrawRing(field, 32, 32, RingSettings{}, g);
    const int32_t count = ring.PointCount(30);
    EXPECT_TRUE(count - previous == 9 || count - previous == 10) << frame << ": " << count;
    previous = count;
  }
  EXPECT_EQ(previous, 1316);
}

TEST(Ring, RadiiAdvanceEvenWhenNothingIsDrawn) {
  Ring ring;
  ring.Reset(20, 10);
  HeatField field(64, 64);
  RandomGenerator g;
  ring.DrawRing(field, 32, 32, {-7, 3, 30}, g);
  EXPECT_EQ(g.RandSeed, 0u);
  EXPECT_FLOAT_EQ(ring.InnerRadius, 20.6f);
  EXPECT_FLOAT_EQ(ring.OuterRadius, 8.6f);
  EXPECT_EQ(ring.InnerRadius, static_cast<float>(20 + 3.0L / 5));
}

TEST(Ring, CollapsedRingDrawsTheCentreCell) {
  Ring ring;
  ring.Reset(-4, -1);
  HeatField field(64, 40);
  RandomGenerator g;
  ring.DrawRing(field, 32, 20, {1, 1, 50}, g);
  EXPECT_EQ(g.RandSeed, testing::StateAfter(0, 3));
  EXPECT_GE(field.At(32, 20), 254);
  EXPECT_EQ(
      std::count_if(field.Cells().begin(), field.Cells().end(), [](uint8_t v) { return v != 0; }),
      1);
  EXPECT_EQ(ring.InnerRadius, -3.8f);  // keeps moving from its negative value
}

TEST(Ring, PointsLieInTheBandAndOutsidePointsDrawNoHeat) {
  Ring ring;
  ring.Reset(10, 15);
  HeatField field(64, 64);
  RandomGenerator g;
  ring.DrawRing(field, 32, 32, RingSettings{}, g);
  int64_t hot = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      if (field.At(x, y) == 0) continue;
      ++hot;
      const double d = std::hypot(x - 32, y - 32);
      EXPECT_GE(d, 10 - 0.75);
      EXPECT_LE(d, 15 + 0.75);
    }
  }
  EXPECT_GT(hot, 60);
  // 119 points of three draws each: all inside the drawable area here.
  EXPECT_EQ(g.RandSeed, testing::StateAfter(0, 119 * 3));

  // On a tiny field most points fall outside and consume only two draws.
  Ring small;
  small.Reset(10, 15);
  HeatField tiny(4, 4);
  RandomGenerator t;
  small.DrawRing(tiny, 2, 2, RingSettings{}, t);
  EXPECT_EQ(t.RandSeed, testing::StateAfter(0, 119 * 2));
}

}  // namespace
}  // namespace torvelin
