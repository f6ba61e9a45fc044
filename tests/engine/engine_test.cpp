/*
 * Runs the whole fire engine frame by frame and checks its cycle rules, repeatability, setting
 * limits and source placement. A test builds an engine from settings, calls StartAnimation, then
 * advances it and compares copies of the heat field or the engine's counters. The frame number
 * stays at 1 through the first advance and then counts up, so after k advances of the first cycle
 * it is k. The first cycle draws from whatever state the generator holds at the start, while each
 * restart sets it to the seed, so tests of repeated cycles compare from the second one on.
 * FireEngineTestAccess supplies the generator, the writable field and a direct restart.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/errors.h"
#include "tests/support/engine_access.h"

namespace torvelin {
namespace {

using Field = std::vector<uint8_t>;

// Returns a copy, so fields collected from earlier frames keep their values while the engine goes
// on changing its own.
Field Snapshot(const FireEngine& engine) {
  return Field(engine.Heat().Cells().begin(), engine.Heat().Cells().end());
}

using Access = FireEngineTestAccess;

// Advances whole frames and returns the field after each one; counts the
// frames that began a new cycle into `restarts`.
std::vector<Field> RunPasses(FireEngine& engine, int passes, int* restarts = nullptr) {
  std::vector<Field> fields;
  for (int i = 0; i < passes; ++i) {
    // Has to be asked before the advance, because it tells what the coming advance will do;
    // afterwards the restart has already happened. Element i of the result is the field after pass
    // i + 1.
    if (restarts != nullptr && engine.RestartsNext()) ++*restarts;
    engine.AdvanceFrame();
    fields.push_back(Snapshot(engine));
  }
  return fields;
}

bool AllZero(const Field& f) {
  return std::all_of(f.begin(), f.end(), [](uint8_t v) { return v == 0; });
}

TEST(FireEngine, StartSetsSizeCentreAndFrameOne) {
  EffectSettings settings;
  settings.fieldWidth = 31;
  settings.fieldHeight = 300;  // brought into 1..256
  FireEngine engine(settings);
  Access::Generator(engine).RandSeed = 1234;
  engine.StartAnimation();
  EXPECT_EQ(engine.FieldWidth(), 31);
  EXPECT_EQ(engine.FieldHeight(), 256);
  EXPECT_EQ(engine.CenterX(), 15);
  EXPECT_EQ(engine.CenterY(), 128);
  EXPECT_EQ(engine.Frame(), 1);
  EXPECT_EQ(engine.GeneratorState(), 1234u);  // untouched
  EXPECT_FLOAT_EQ(engine.RingSource().InnerRadius, 10.0f);
  EXPECT_FLOAT_EQ(engine.RingSource().OuterRadius, 15.0f);
}

TEST(FireEngine, FirstCycleUsesTheStartStateLaterCyclesTheSeed) {
  EffectSettings settings;
  // Equal seeds give equal cycles only if the cycles also begin with equal fields, so heat left by
  // the previous cycle must not carry over.
  settings.clearField = true;
  FireEngine engine(settings);
  engine.StartAnimation();
  const auto fields = RunPasses(engine, 16 * 3);
  // Cycle 1 runs from state 0, cycles 2 and 3 from the seed.
  EXPECT_NE(fields[0], fields[16]);
  // With 16 frames to a cycle, indices 16 to 31 are cycle 2 and 32 to 47 are cycle 3.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fields[16 + i], fields[32 + i]) << "frame " << i + 1;
  EXPECT_FALSE(AllZero(fields[16]));

  // Same seed, new engine: identical from the first restart on.
  FireEngine again(settings);
  Access::Generator(again).RandSeed = 999;  // a different first cycle
  again.StartAnimation();
  const auto other = RunPasses(again, 32);
  EXPECT_NE(other[0], fields[0]);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(other[i], fields[i]);
}

TEST(FireEngine, RestartReseedsAndEmptiesTheSources) {
  EffectSettings settings;
  FireEngine engine(settings);
  engine.SetFrames(4);
  engine.StartAnimation();
  const auto anySpark = [](const FireEngine& e) {
    return std::any_of(e.Sparks().Particles().begin(), e.Sparks().Particles().end(),
                       [](const TParticle& p) { return p.Active != 0; });
  };
  int cycleStarts = 0;
  RunPasses(engine, 2, &cycleStarts);
  // Guards the later check: finding no sparks after the restart proves nothing unless some were
  // alive before it.
  ASSERT_TRUE(anySpark(engine));
  // The restart is tried on a copy, so the original stays at frame 2 of 4 and can still show when
  // advancing restarts by itself.
  FireEngine restarted = engine;
  Access::RestartCycle(restarted);
  EXPECT_EQ(restarted.Frame(), 1);
  // The state is still exactly the seed, so restarting takes no draws of its own.
  EXPECT_EQ(restarted.GeneratorState(), static_cast<uint32_t>(settings.seed));
  EXPECT_FALSE(anySpark(restarted));
  // Advancing restarts only once the cycle is over, before the frame's stages.
  RunPasses(engine, 2, &cycleStarts);
  EXPECT_EQ(cycleStarts, 0);
  EXPECT_TRUE(engine.RestartsNext());
  RunPasses(engine, 1, &cycleStarts);
  EXPECT_EQ(cycleStarts, 1);
  EXPECT_EQ(engine.Frame(), 1);
}

TEST(FireEngine, FramesOfOneRestartsEveryPass) {
  EffectSettings settings;
  settings.clearField = true;
  FireEngine engine(settings);
  engine.SetFrames(1);
  engine.StartAnimation();
  int cycleStarts = 0;
  const auto fields = RunPasses(engine, 5, &cycleStarts);
  // The first of the five passes belongs to the cycle StartAnimation began, so only four are
  // restarts. Its field comes from the start state rather than the seed, which is why the
  // comparison uses fields[1] as its reference.
  EXPECT_EQ(cycleStarts, 4);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(fields[i], fields[1]);
}

TEST(FireEngine, LoweringFramesBelowTheCurrentFrameRestartsAtOnce) {
  EffectSettings settings;
  FireEngine engine(settings);
  engine.StartAnimation();
  RunPasses(engine, 10);
  int cycleStarts = 0;
  // The engine stands at frame 10, already beyond the new length of 5. The restart must therefore
  // trigger on reaching or passing the end, not only on hitting it exactly.
  engine.SetFrames(5);
  RunPasses(engine, 1, &cycleStarts);
  EXPECT_EQ(cycleStarts, 1);
  EXPECT_EQ(engine.Frame(), 1);
}

TEST(FireEngine, WithoutSourcesTheFieldDiesAndStaysDead) {
  EffectSettings settings;
  settings.sparksOn = settings.linesOn = settings.ringOn = false;
  FireEngine engine(settings);
  engine.StartAnimation();
  std::fill(Access::Heat(engine).Cells().begin(), Access::Heat(engine).Cells().end(), uint8_t{255});
  const auto fields = RunPasses(engine, 40);
  EXPECT_FALSE(AllZero(fields[7]));
  // Even a field full of 255 is dead by the ninth pass. The 40 passes include restarts at passes
  // 17 and 33, so a new cycle must not bring heat back either.
  for (int i = 8; i < 40; ++i) EXPECT_TRUE(AllZero(fields[i])) << i;
}

TEST(FireEngine, LiftKeepsTheBottomRowsAlive) {
  EffectSettings settings;
  settings.sparksOn = settings.linesOn = settings.ringOn = false;
  settings.moveUp = true;
  FireEngine engine(settings);
  engine.StartAnimation();
  Access::Heat(engine).At(10, 62) = 200;
  RunPasses(engine, 50);
  // The exact value must survive, not just some heat, which shows that neither cooling nor the
  // lift touches this cell. Fifty passes also take it through three restarts.
  EXPECT_EQ(engine.Heat().At(10, 62), 200);
}

TEST(FireEngine, SameSettingsGiveTheSameFieldsEveryRun) {
  EffectSettings settings;
  settings.diffusion = true;
  settings.softBlur = true;
  settings.sparkAttempts = 50;
  settings.lineAttempts = 40;
  settings.ringDensity = 80;
  FireEngine a(settings), b(settings);
  a.StartAnimation();
  b.StartAnimation();
  // Neither generator is given a state, so both start from the same default. Forty passes cover
  // the first cycle and two reseeded ones.
  EXPECT_EQ(RunPasses(a, 40), RunPasses(b, 40));
}

TEST(FireEngine, OutOfRangeSettingsAreClampedWhenRead) {
  EffectSettings wild;
  wild.sparkAttempts = -5;
  wild.sparkSpread = 1000;
  wild.sparkMinRadius = -40;
  wild.lineAttempts = 1'000'000;
  wild.lineSize = -3;
  wild.lineLife = 0;
  wild.ringOuterRadius = 100000;
  wild.ringInnerRadius = -100000;
  wild.ringOuterSpeed = 500;
  wild.ringInnerSpeed = -500;
  wild.ringDensity = 0;
  wild.decay = -1;
  wild.frames = 0;
  // Copying first keeps the fields not listed below the same in both engines, so a difference in
  // the output can only come from a limit that was not applied.
  EffectSettings clamped = wild;
  clamped.sparkAttempts = 1;
  clamped.sparkSpread = 4;
  clamped.sparkMinRadius = 1;
  clamped.lineAttempts = 3000;
  clamped.lineSize = 0;
  clamped.lineLife = 1;
  clamped.ringOuterRadius = 60;
  clamped.ringInnerRadius = -60;
  clamped.ringOuterSpeed = 20;
  clamped.ringInnerSpeed = -20;
  clamped.ringDensity = 1;
  clamped.decay = 0;
  clamped.frames = 1;
  FireEngine a(wild), b(clamped);
  a.StartAnimation();
  b.StartAnimation();
  EXPECT_EQ(a.Frames(), 1);
  // Limits are compared by their effect on the heat, since both engines must draw the same numbers
  // and plot the same cells. With one frame per cycle, each pass after the first is a restart.
  EXPECT_EQ(RunPasses(a, 20), RunPasses(b, 20));
}

TEST(FireEngine, LiftOnAShortFieldIsATypedError) {
  EffectSettings settings;
  settings.fieldHeight = 5;
  settings.moveUp = true;
  FireEngine engine(settings);
  // Starting must succeed even with this combination; the error belongs to the first frame that
  // runs the lift.
  engine.StartAnimation();
  EXPECT_THROW(engine.AdvanceFrame(), EngineError);
}

TEST(FireEngine, DefaultSourceCentreIsHalfTheFieldRoundedDown) {
  for (const int32_t size : {1, 2, 3, 17, 63, 64, 65, 255, 256}) {
    EffectSettings settings;
    settings.fieldWidth = size;
    // The two sides add up to 257, so both stay within 1..256 and exactly one is odd in each case.
    // For 63 x 194 the centre is (31, 97).
    settings.fieldHeight = 257 - size;
    FireEngine engine(settings);
    engine.StartAnimation();
    EXPECT_EQ(engine.CenterX(), size / 2) << size;
    EXPECT_EQ(engine.CenterY(), (257 - size) / 2) << size;
  }
}

// The mean position of the heat one source leaves in its first frame.
struct Centroid {
  double x = 0;
  double y = 0;
};
Centroid HeatCentroid(const HeatField& heat) {
  Centroid c;
  double total = 0;
  for (int32_t y = 0; y < heat.Height(); ++y) {
    for (int32_t x = 0; x < heat.Width(); ++x) {
      const double cell = heat.At(x, y);
      total += cell;
      c.x += cell * x;
      c.y += cell * y;
    }
  }
  // Weights each position by its heat: 100 at x = 10 and 200 at x = 16 average to 14. A field
  // without heat skips the division and gives (0, 0), far enough from the expected centre that a
  // source which drew nothing fails.
  if (total > 0) c = {c.x / total, c.y / total};
  return c;
}

TEST(FireEngine, EverySourceStartsAtTheSourceCentre) {
  const struct {
    const char* source;
    bool sparks, lines, ring;
  } cases[] = {
      {"sparks", true, false, false}, {"lines", false, true, false}, {"ring", false, false, true}};
  for (const auto& c : cases) {
    EffectSettings settings;
    // One source runs at a time, so the centroid belongs to it alone.
    settings.sparksOn = c.sparks;
    settings.sparkAttempts = 20;
    settings.linesOn = c.lines;
    settings.lineAttempts = 40;
    settings.lineSize = 4;  // short enough that the edges clip none
    settings.ringOn = c.ring;
    settings.decay = 0;
    // The centre is given in percent of the field: 25 percent of 64 is 16, and 70 percent is 44.8,
    // which is cut to 44.
    settings.sourceCenterX = 25;
    settings.sourceCenterY = 70;
    FireEngine engine(settings);
    engine.StartAnimation();
    EXPECT_EQ(engine.CenterX(), 16);
    EXPECT_EQ(engine.CenterY(), 44);
    engine.AdvanceFrame();
    const Centroid centroid = HeatCentroid(engine.Heat());
    EXPECT_NEAR(centroid.x, 16, 3) << c.source;
    EXPECT_NEAR(centroid.y, 44, 3) << c.source;
  }
}

TEST(FireEngine, SourceCentreMovesAtTheNextRestart) {
  EffectSettings settings;
  settings.frames = 4;
  FireEngine engine(settings);
  engine.StartAnimation();
  engine.AdvanceFrame();
  settings.sourceCenterX = 0;
  settings.sourceCenterY = 100;
  engine.ChangeSettings(settings);
  // Three passes remain in the four-frame cycle, and the old centre must hold through each of
  // them.
  while (!engine.RestartsNext()) {
    engine.AdvanceFrame();
    EXPECT_EQ(engine.CenterX(), 32);
    EXPECT_EQ(engine.CenterY(), 32);
  }
  engine.AdvanceFrame();
  EXPECT_EQ(engine.CenterX(), 0);
  // At 100 percent the centre is 64, one past the last row, 63, and is not pulled back inside.
  EXPECT_EQ(engine.CenterY(), 64);
}

TEST(FireEngine, RunningOnPastTheEndNeverRestarts) {
  EffectSettings settings;
  settings.frames = 5;
  FireEngine engine(settings);
  engine.StartAnimation();
  for (int32_t k = 1; k <= 5; ++k) engine.AdvanceFrame();
  for (int32_t k = 6; k <= 40; ++k) {
    engine.AdvanceFrame(AtCycleEnd::RunOn);
    EXPECT_EQ(engine.Frame(), k);
    // No spark or line is born past the end, and those of the cycle are gone.
    for (const auto& p : engine.Sparks().Particles()) EXPECT_EQ(p.Active, 0) << k;
    for (const auto& l : engine.Lines().Lines()) EXPECT_EQ(l.Active, 0) << k;
  }
  // The ring kept growing and now lies outside the field: it is dead.
  EXPECT_GT(engine.RingSource().InnerRadius, 46.0f);
  // From the centre (32, 32) the farthest corner is about 45.3 cells away, so a ring whose inner
  // radius exceeds 46 plots nothing, and earlier heat has had time to cool.
  EXPECT_TRUE(AllZero(Snapshot(engine)));
  // Running on only postpones the restart: at frame 40 of a 5-frame cycle, the next plain advance
  // still performs it.
  engine.AdvanceFrame();
  EXPECT_EQ(engine.Frame(), 1);  // a plain advance restarts
}

}  // namespace
}  // namespace torvelin
