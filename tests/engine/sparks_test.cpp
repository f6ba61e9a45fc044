/*
 * Checks the life of a spark: its birth in SpawnParticles, its steps in UpdateParticles and the
 * cloud of points from DrawParticle. Births are compared with a second generator that repeats the
 * same draws from the same seed, so both the values and their order are fixed. Elsewhere the final
 * generator state counts the draws, which shows whether an attempt or a point was skipped early or
 * carried through.
 */
#include "engine/sparks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

int ActiveCount(const SparkPool& pool) {
  return static_cast<int>(std::count_if(pool.Particles().begin(), pool.Particles().end(),
                                        [](const TParticle& p) { return p.Active != 0; }));
}

TEST(Sparks, BornOnlyInTheEarlyFramesOfACycle) {
  struct Case {
    int32_t frames;
    int32_t lastSpawningFrame;
  };
  // Frames 1 and 2 always spawn; otherwise only before frame Frames - 10.
  const Case cases[] = {{16, 5}, {13, 2}, {1, 2}, {2, 2}, {14, 3}, {128, 117}};
  HeatField field(64, 64);
  for (const auto& c : cases) {
    // Running to frame 3 at least lets cycles of one or two frames show a frame without births.
    // For 16 frames the limit is 16 - 10 = 6, so frame 5 is the last to spawn.
    for (int32_t frame = 1; frame <= std::max(c.frames, 3); ++frame) {
      SparkPool pool;
      RandomGenerator g;
      pool.SpawnParticles(field, 32, 32, frame, c.frames, SparkSettings{}, g);
      EXPECT_EQ(ActiveCount(pool), frame <= c.lastSpawningFrame ? 2 : 0)
          << "frames " << c.frames << " frame " << frame;
    }
  }
}

TEST(Sparks, DrawsInOrderAndCapsLifeAtTheCycleEnd) {
  HeatField field(64, 64);
  SparkPool pool;
  RandomGenerator g;
  g.RandSeed = 777;
  pool.SpawnParticles(field, 32, 32, 5, 16, {1, 2, 3}, g);
  RandomGenerator ref;
  ref.RandSeed = 777;
  // Spread 2 gives Random(2 * 2 + 1) - 2, a step from -2 to 2.
  const int32_t dx = ref.Random(5) - 2;
  const int32_t dy = ref.Random(5) - 2;
  const int32_t density = ref.Random(15) + 40;
  const int32_t densityStep = -3 - ref.Random(3);
  const int32_t radius = ref.Random(10) + 3;
  // Random(1) can only return 0, but it uses up a draw; without it the life below would come from
  // the wrong state.
  EXPECT_EQ(ref.Random(1), 0);
  const int32_t life = ref.Random(8) + 10;
  const TParticle& p = pool.Particles()[0];
  EXPECT_EQ(p.Active, 1);
  EXPECT_EQ(p.X, 32);
  EXPECT_EQ(p.Y, 32);
  EXPECT_EQ(p.DX, dx);
  EXPECT_EQ(p.DY, dy);
  EXPECT_EQ(p.Density, density);
  EXPECT_EQ(p.DensityStep, densityStep);
  EXPECT_EQ(p.Radius, radius);
  EXPECT_EQ(p.RadiusStep, 0);
  // The drawn life is 10 to 17, and 16 - 5 = 11 frames remain, so 12 and above are cut to 11.
  EXPECT_EQ(p.Life, std::min(life, 11));
  EXPECT_GE(p.Density, 40);
  EXPECT_LE(p.Density, 54);
  EXPECT_EQ(g.RandSeed, ref.RandSeed);
}

TEST(Sparks, SkippedAttemptsDrawNothing) {
  HeatField field(64, 64);
  RandomGenerator g;
  g.RandSeed = 5;
  SparkPool full;
  // With every slot taken, none of the 3000 attempts may touch the generator.
  for (int i = 0; i < SparkPool::kSlots; ++i) full.InitParticle(i, 32, 32, 0, 0, 0, -3, 1, 0, 5);
  full.SpawnParticles(field, 32, 32, 1, 16, {3000, 2, 1}, g);
  EXPECT_EQ(g.RandSeed, 5u);

  // A centre on the field's edge skips every attempt.
  SparkPool pool;
  HeatField thin(1, 64);
  pool.SpawnParticles(thin, 0, 32, 1, 16, {10, 2, 1}, g);
  EXPECT_EQ(ActiveCount(pool), 0);
  EXPECT_EQ(g.RandSeed, 5u);
}

TEST(Sparks, SpreadZeroStillDrawsTwice) {
  HeatField field(64, 64);
  SparkPool pool;
  RandomGenerator g;
  pool.SpawnParticles(field, 32, 32, 1, 16, {1, 0, 1}, g);
  EXPECT_EQ(pool.Particles()[0].DX, 0);
  EXPECT_EQ(pool.Particles()[0].DY, 0);
  // A birth costs seven draws: two for the step, two for density and its step, two for radius and
  // its step, one for life. Spread 0 calls Random(1) twice, so the count stays the same.
  EXPECT_EQ(g.RandSeed, testing::StateAfter(0, 7));
}

TEST(Sparks, UpdateDrawsMovesAndDiesAtExactlyZero) {
  HeatField field(64, 64);
  SparkPool pool;
  // Density -1: draws nothing but keeps moving and ageing.
  pool.InitParticle(0, 20, 20, 2, -1, -1, -3, 0, -1, 2);
  RandomGenerator g;
  pool.UpdateParticles(field, g);
  // This refers to the pool's own slot, so the check after the second update sees the new state.
  const TParticle& p = pool.Particles()[0];
  EXPECT_EQ(g.RandSeed, 0u);
  EXPECT_EQ(p.X, 22);
  EXPECT_EQ(p.Y, 19);
  EXPECT_EQ(p.Density, -4);
  EXPECT_EQ(p.Radius, 0);  // never below 0
  EXPECT_EQ(p.Active, 1);
  pool.UpdateParticles(field, g);
  EXPECT_EQ(p.Active, 0);

  // A life that starts at 0 never reaches 0.
  pool.InitParticle(1, 20, 20, 0, 0, -1, -3, 0, 0, 0);
  // Life is counted down before it is compared with 0, so it passes straight to -1 and the spark
  // stays active.
  for (int i = 0; i < 5; ++i) pool.UpdateParticles(field, g);
  EXPECT_EQ(pool.Particles()[1].Active, 1);
}

TEST(Sparks, PointsStayWithinTheCloudAndConsumeDrawsOnlyInside) {
  // Radius 0: every point lands on the centre cell.
  HeatField field(64, 64);
  SparkPool pool;
  pool.InitParticle(0, 10, 12, 0, 0, 4, -3, 0, 0, 9);
  RandomGenerator g;
  pool.DrawParticle(pool.Particles()[0], field, g);
  // Density 4 gives five points, 0 to 4. Each takes two draws for its position and one in PlotHot,
  // fifteen in all.
  EXPECT_EQ(g.RandSeed, testing::StateAfter(0, 5 * 3));
  EXPECT_GE(field.At(10, 12), 254);
  EXPECT_EQ(
      std::count_if(field.Cells().begin(), field.Cells().end(), [](uint8_t v) { return v != 0; }),
      1);

  // Outside the drawable area: two draws per point, no PlotHot draw.
  HeatField other(64, 64);
  // Column 0 is border, and radius 0 keeps all five points on it.
  pool.InitParticle(1, 0, 12, 0, 0, 4, -3, 0, 0, 9);
  RandomGenerator h;
  pool.DrawParticle(pool.Particles()[1], other, h);
  EXPECT_EQ(h.RandSeed, testing::StateAfter(0, 5 * 2));
}

}  // namespace
}  // namespace torvelin
