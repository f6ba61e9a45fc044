// The sources skip points that cannot land in the field, jumping the
// generator past their draws. These tests draw the same sources point by
// point, as plainly as they are specified, over many random settings, and
// ask for the same cells and the same generator state.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "engine/exact_trig.h"
#include "engine/lines.h"
#include "engine/ring.h"
#include "engine/sparks.h"
#include "tests/support/generator_steps.h"
#include "tests/support/plain_sources.h"

namespace torvelin {
namespace {

using testing::PlainLine;
using testing::PlainParticle;
using testing::PlainRing;

// A field from 1 x 1 to 40 x 40 (tiny ones have no drawable cell), edges
// joined now and then, already holding some heat.
struct RandomCase {
  explicit RandomCase(uint32_t seed) : rng(seed) {
    field = HeatField(Between(1, 40), Between(1, 40));
    field.SetWrapsAcross(Between(0, 3) == 0);
    for (auto& cell : field.Cells()) cell = static_cast<uint8_t>(Between(0, 3));
    generator.RandSeed = static_cast<uint32_t>(rng());
  }
  int32_t Between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng);
  }
  // Around the field, far off it, and where the edges meet, beyond them.
  int32_t Coordinate(int32_t size) { return Between(-3 * size - 40, 4 * size + 40); }

  std::mt19937 rng;
  HeatField field;
  RandomGenerator generator;
};

constexpr uint32_t kCases = 6000;

TEST(SourceSkipping, RingDrawsWhatPointByPointDrawingDraws) {
  int64_t allMissed = 0;
  for (uint32_t seed = 0; seed < kCases; ++seed) {
    RandomCase c(seed);
    Ring ring;
    // Radii in fifths of a cell, as the speeds leave them, some negative.
    ring.InnerRadius = (Extended(c.Between(-100, 400)) / 5).ToFloat();
    ring.OuterRadius = (Extended(c.Between(-100, 400)) / 5).ToFloat();
    const RingSettings settings{c.Between(-10, 10), c.Between(-10, 10), c.Between(1, 100)};
    const int32_t cx = c.Coordinate(c.field.Width());
    const int32_t cy = c.Coordinate(c.field.Height());
    const int32_t count = ring.PointCount(settings.density);
    const uint32_t start = c.generator.RandSeed;
    Ring plainRing = ring;
    HeatField plainField = c.field;
    RandomGenerator plainGenerator = c.generator;
    ring.DrawRing(c.field, cx, cy, settings, c.generator);
    PlainRing(plainRing, plainField, cx, cy, settings, plainGenerator);
    ASSERT_EQ(c.field, plainField) << "case " << seed;
    ASSERT_EQ(c.generator.RandSeed, plainGenerator.RandSeed) << "case " << seed;
    ASSERT_EQ(ring.InnerRadius, plainRing.InnerRadius);
    ASSERT_EQ(ring.OuterRadius, plainRing.OuterRadius);
    if (count > 0 && plainGenerator.RandSeed == testing::StateAfter(start, 2 * count)) ++allMissed;
  }
  // Rings that land nowhere, which the skipping is for, are common here.
  EXPECT_GT(allMissed, kCases / 10);
}

TEST(SourceSkipping, SparkCloudsDrawWhatPointByPointDrawingDraws) {
  int64_t allMissed = 0;
  for (uint32_t seed = 0; seed < kCases; ++seed) {
    RandomCase c(seed);
    TParticle p;
    p.Active = 1;
    p.X = c.Coordinate(c.field.Width());
    p.Y = c.Coordinate(c.field.Height());
    p.Radius = c.Between(-2, 25);
    p.Density = c.Between(-3, 60);
    const uint32_t start = c.generator.RandSeed;
    HeatField plainField = c.field;
    RandomGenerator plainGenerator = c.generator;
    SparkPool{}.DrawParticle(p, c.field, c.generator);
    PlainParticle(p, plainField, plainGenerator);
    ASSERT_EQ(c.field, plainField) << "case " << seed;
    ASSERT_EQ(c.generator.RandSeed, plainGenerator.RandSeed) << "case " << seed;
    const int64_t points = p.Density < 0 ? 0 : p.Density + 1;
    if (points > 0 && plainGenerator.RandSeed == testing::StateAfter(start, 2 * points)) {
      ++allMissed;
    }
  }
  EXPECT_GT(allMissed, kCases / 10);
  // A cloud far off the field leaves it as it was and still takes its draws.
  HeatField field(20, 20);
  const HeatField before = field;
  TParticle far;
  far.X = 500;
  far.Y = 5;
  far.Radius = 7;
  far.Density = 9;
  RandomGenerator g;
  SparkPool{}.DrawParticle(far, field, g);
  EXPECT_EQ(field, before);
  EXPECT_EQ(g.RandSeed, testing::StateAfter(0, 2 * 10));
}

TEST(SourceSkipping, LinesDrawWhatPointByPointDrawingDraws) {
  for (uint32_t seed = 0; seed < kCases; ++seed) {
    RandomCase c(seed);
    TLine line;
    line.Active = 1;
    line.Life = 5;
    line.X1 = c.Coordinate(c.field.Width());
    line.Y1 = c.Coordinate(c.field.Height());
    // Short lines and long ones, past the skipping's length limit.
    const int32_t reach = c.Between(0, 3) == 0 ? 700 : 30;
    line.X2 = line.X1 + c.Between(-reach, reach);
    line.Y2 = line.Y1 + c.Between(-reach, reach);
    HeatField plainField = c.field;
    RandomGenerator plainGenerator = c.generator;
    TLine drawn = line;
    LinePool{}.UpdateLine(drawn, c.field, c.generator);
    PlainLine(line, plainField, plainGenerator);
    ASSERT_EQ(c.field, plainField) << "case " << seed;
    ASSERT_EQ(c.generator.RandSeed, plainGenerator.RandSeed) << "case " << seed;
  }
}

// Every line of a grid of directions and lengths, zero spans included, and
// the longest a line of the settings can be: its steps come from a double
// estimate of the extended quotient.
TEST(SourceSkipping, LinesOfEveryDirectionDrawWhatPointByPointDrawingDraws) {
  HeatField field(96, 96);
  for (int32_t dx = -45; dx <= 45; ++dx) {
    for (int32_t dy = -45; dy <= 45; ++dy) {
      for (int32_t reach : {1, 7}) {
        TLine line;
        line.Active = 1;
        line.Life = 5;
        line.X1 = 48;
        line.Y1 = 47;
        line.X2 = line.X1 + dx * reach;
        line.Y2 = line.Y1 + dy * reach;
        HeatField plainField = field;
        HeatField drawnField = field;
        RandomGenerator plainGenerator;
        RandomGenerator drawnGenerator;
        TLine drawn = line;
        LinePool{}.UpdateLine(drawn, drawnField, drawnGenerator);
        PlainLine(line, plainField, plainGenerator);
        ASSERT_EQ(drawnField, plainField) << dx << "," << dy << " x" << reach;
        ASSERT_EQ(drawnGenerator.RandSeed, plainGenerator.RandSeed) << dx << "," << dy;
      }
    }
  }
}

}  // namespace
}  // namespace torvelin
