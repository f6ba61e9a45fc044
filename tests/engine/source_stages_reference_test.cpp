// Whole frames of the engine over many random settings, each source stage
// held to the same stage drawn one point at a time from the state the
// engine had before it: the same cells and the same generator state after
// sparks, lines and ring, frame after frame, across cycle restarts.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/engine.h"
#include "settings/heaviest_settings.h"
#include "tests/support/engine_access.h"
#include "tests/support/plain_sources.h"

namespace torvelin {
namespace {

// What a source stage starts from and leaves.
struct SourceState {
  HeatField heat;
  uint32_t generator = 0;
  SparkPool sparks;
  LinePool lines;
  Ring ring;
};

SourceState StateOf(const FireEngine& engine) {
  return {engine.Heat(), engine.GeneratorState(), engine.Sparks(), engine.Lines(),
          engine.RingSource()};
}

// The movement of sources after their drawing, from the engine's own update
// on a field with no drawable cell: there it draws nothing and only moves
// its generator, which is thrown away.
void MoveOnly(SparkPool& pool, TParticle& p) {
  HeatField nowhere(1, 1);
  RandomGenerator unused;
  pool.UpdateParticle(p, nowhere, unused);
}
void AgeOnly(LinePool& pool, TLine& line) {
  HeatField nowhere(1, 1);
  RandomGenerator unused;
  pool.UpdateLine(line, nowhere, unused);
}

// The stage that just ran, drawn point by point from `before`.
SourceState PlainStage(Stage stage, const FireEngine& engine, SourceState s) {
  const EffectSettings& e = engine.Settings();
  const SourceSpan span = FireEngineTestAccess::SourceSpanOf(engine);
  const int32_t cx = FireEngineTestAccess::SourceCenterX(engine);
  const int32_t cy = engine.CenterY();
  s.heat.SetWrapsAcross(e.wrapX);  // set for the frame once the restart is done
  RandomGenerator g;
  g.RandSeed = s.generator;
  if (stage == Stage::Sparks && e.sparksOn) {
    s.sparks.SpawnParticles(s.heat, cx, cy, engine.Frame(), engine.Frames(),
                            {e.sparkAttempts, e.sparkSpread, e.sparkMinRadius, span}, g);
    for (TParticle& p : s.sparks.Particles()) {
      if (!p.Active) continue;
      testing::PlainParticle(p, s.heat, g);
      MoveOnly(s.sparks, p);
    }
  }
  if (stage == Stage::Lines && e.linesOn) {
    s.lines.SpawnLines(cx, cy, engine.Frame(), engine.Frames(),
                       {e.lineAttempts, e.lineSize, e.lineLife, span}, g);
    for (TLine& line : s.lines.Lines()) {
      if (!line.Active) continue;
      testing::PlainLine(line, s.heat, g);
      AgeOnly(s.lines, line);
    }
  }
  if (stage == Stage::Ring && e.ringOn) {
    testing::PlainRing(s.ring, s.heat, cx, cy, {e.ringOuterSpeed, e.ringInnerSpeed, e.ringDensity},
                       g);
  }
  s.generator = g.RandSeed;
  return s;
}

EffectSettings RandomSettings(std::mt19937& rng) {
  const auto between = [&rng](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng);
  };
  const auto anywhere = [&](int32_t EffectSettings::*member) {
    const SettingRange range = RangeOf(member);
    // The ends of the range often, anywhere between otherwise.
    switch (between(0, 5)) {
      case 0:
        return range.min;
      case 1:
        return range.max;
      default:
        return between(range.min, range.max);
    }
  };
  const int32_t sides[] = {1, 2, 3, 4, 5, 6, 7, 16, 63, 64, 65, 128, 255, 256};
  const auto side = [&] { return sides[between(0, std::size(sides) - 1)]; };
  EffectSettings s = between(0, 3) == 0 ? HeaviestSettings(side()) : EffectSettings{};
  s.fieldWidth = side();
  s.fieldHeight = side();
  s.frames = between(1, 40);
  constexpr int32_t kSeeds[] = {0, 1, -1, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max()};
  s.seed = between(0, 2) == 0 ? kSeeds[between(0, 4)] : static_cast<int32_t>(rng());
  s.sparkAttempts = between(0, 1) ? anywhere(&EffectSettings::sparkAttempts) : s.sparkAttempts;
  s.sparkSpread = anywhere(&EffectSettings::sparkSpread);
  s.sparkMinRadius = anywhere(&EffectSettings::sparkMinRadius);
  s.lineAttempts = between(0, 1) ? anywhere(&EffectSettings::lineAttempts) : s.lineAttempts;
  s.lineSize = anywhere(&EffectSettings::lineSize);
  s.lineLife = anywhere(&EffectSettings::lineLife);
  s.ringOuterRadius = anywhere(&EffectSettings::ringOuterRadius);
  s.ringInnerRadius = anywhere(&EffectSettings::ringInnerRadius);
  s.ringOuterSpeed = anywhere(&EffectSettings::ringOuterSpeed);
  s.ringInnerSpeed = anywhere(&EffectSettings::ringInnerSpeed);
  s.ringDensity = anywhere(&EffectSettings::ringDensity);
  s.sourceCenterX = anywhere(&EffectSettings::sourceCenterX);
  s.sourceCenterY = anywhere(&EffectSettings::sourceCenterY);
  s.sourceWidth = between(0, 1) ? anywhere(&EffectSettings::sourceWidth) : 0;
  s.wrapX = between(0, 2) == 0;
  s.sparksOn = between(0, 7) != 0;
  s.linesOn = between(0, 7) != 0;
  s.ringOn = between(0, 7) != 0;
  s.clearField = between(0, 1) == 0;
  return s;
}

TEST(SourceStages, EveryStageMatchesPointByPointDrawing) {
  constexpr uint32_t kSettings = 1500;
  int64_t stagesCompared = 0;
  for (uint32_t c = 0; c < kSettings; ++c) {
    std::mt19937 rng(c);
    const EffectSettings settings = RandomSettings(rng);
    FireEngine engine(settings);
    engine.StartAnimation();
    SourceState before;
    std::string fault;
    engine.SetStageObserver([&](Stage stage) {
      if (stage == Stage::Sparks || stage == Stage::Lines || stage == Stage::Ring) {
        const SourceState plain = PlainStage(stage, engine, before);
        ++stagesCompared;
        if (fault.empty() && !(plain.heat == engine.Heat())) fault = "cells";
        if (fault.empty() && plain.generator != engine.GeneratorState()) fault = "generator";
        if (fault.empty() && stage == Stage::Ring &&
            (plain.ring.InnerRadius != engine.RingSource().InnerRadius ||
             plain.ring.OuterRadius != engine.RingSource().OuterRadius)) {
          fault = "ring radii";
        }
        if (!fault.empty() && fault.find(" after ") == std::string::npos) {
          fault += " after stage " + std::to_string(static_cast<int>(stage)) + " of frame " +
                   std::to_string(engine.Frame());
        }
      }
      before = StateOf(engine);
    });
    const int frames = settings.frames + settings.frames / 2 + 2;  // across a restart
    for (int k = 0; k < frames && fault.empty(); ++k) engine.AdvanceFrame();
    ASSERT_TRUE(fault.empty()) << "settings " << c << ": " << fault;
  }
  EXPECT_GT(stagesCompared, 3 * kSettings * 10);
}

}  // namespace
}  // namespace torvelin
