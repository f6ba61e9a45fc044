// How an exported cycle ends: restart (as it plays), crossfade and one-shot,
// each computed here a second, direct way on a small field; and the loop-jump
// measure on frames made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_options.h"
#include "player/player.h"
#include "render/frame_render.h"
#include "tests/support/small_settings.h"

namespace torvelin {
namespace {

EffectSettings Small(bool clear) {
  return testing::SmallSettings({.width = 21,
                                 .height = 17,
                                 .frames = 12,
                                 .seed = 777,
                                 .clear = clear,
                                 .sparks = 30,
                                 .smallRing = true});
}

Image24 Colour(const HeatField& heat, const Palette& palette) {
  Image24 frame(heat.Width(), heat.Height());
  RenderFrame(heat, palette, frame);
  return frame;
}

// Every heat field of a fresh engine from its start, `count` frames, each
// frame restarting or running on as `atEnd` says, with cycles `cycleLength`
// long.
std::vector<HeatField> EngineRun(const EffectSettings& settings, int32_t cycleLength, int32_t count,
                                 AtCycleEnd atEnd = AtCycleEnd::Restart) {
  FireEngine engine(settings);
  engine.SetCycleLength(cycleLength);
  engine.StartAnimation();
  std::vector<HeatField> fields;
  for (int32_t k = 0; k < count; ++k) {
    engine.AdvanceFrame(atEnd);
    fields.push_back(engine.Heat());
  }
  return fields;
}

struct ModeCase {
  const char* name;
  bool clear;
};

class LoopModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LoopModes, RestartIsTheCycleAsItPlaysAndTheDefault) {
  const EffectSettings settings = Small(GetParam().clear);
  const Palette palette = MakePalette(PaletteKind::Electra);
  const int32_t n = settings.frames;
  // Cycle 3 is frames 2n + 1 .. 3n of the animation.
  const std::vector<HeatField> run = EngineRun(settings, n, 3 * n);
  const CycleFrames cycle = RenderCycleFrames(settings, palette, 3, {LoopMode::Restart, 5});
  ASSERT_EQ(cycle.Count(), static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(cycle.Frame(static_cast<size_t>(k)),
              Colour(run[static_cast<size_t>(2 * n + k)], palette))
        << k;
  }
  EXPECT_EQ(RenderCycleFrames(settings, palette, 3).fields, cycle.fields);
}

TEST_P(LoopModes, CrossfadeBlendsTheFramesPastTheEndIntoTheFirst) {
  const EffectSettings settings = Small(GetParam().clear);
  const Palette palette = MakePalette(PaletteKind::Fire);
  const int32_t n = settings.frames;
  for (const int32_t blended : {1, 5, n}) {
    const int32_t length = n + blended;
    // Cycle 2 of an animation whose cycles are n + N long.
    const std::vector<HeatField> run = EngineRun(settings, length, 2 * length);
    const HeatField* cycle2 = &run[static_cast<size_t>(length)];
    const CycleFrames cycle =
        RenderCycleFrames(settings, palette, 2, {LoopMode::Crossfade, blended});
    ASSERT_EQ(cycle.Count(), static_cast<size_t>(n)) << blended;
    EXPECT_TRUE(cycle.seamless);

    // Frame k < N: N - k parts of frame n + k and k + 1 parts of frame k, out
    // of N + 1, rounded half up.
    const auto blend = [&](int32_t k) {
      HeatField out = cycle2[k];
      const auto own = cycle2[k].Cells();
      const auto tail = cycle2[n + k].Cells();
      const auto parts = static_cast<uint32_t>(blended + 1);
      const auto tailParts = static_cast<uint32_t>(blended - k);
      const auto ownParts = static_cast<uint32_t>(k + 1);
      for (size_t i = 0; i < own.size(); ++i) {
        out.Cells()[i] =
            static_cast<uint8_t>((tailParts * tail[i] + ownParts * own[i] + parts / 2) / parts);
      }
      return out;
    };
    EXPECT_EQ(cycle.Frame(0), Colour(blend(0), palette)) << blended;
    // The last frame is frame n as it was, the run going on into frame n + 1,
    // unless every frame is blended.
    EXPECT_EQ(cycle.Frame(cycle.Count() - 1),
              Colour(blended < n ? cycle2[n - 1] : blend(n - 1), palette))
        << blended;
    if (blended < n) {
      EXPECT_EQ(cycle.Frame(static_cast<size_t>(blended)), Colour(cycle2[blended], palette));
    }
  }
}

TEST_P(LoopModes, OneShotRunsOnWithoutRestartUntilTheFieldIsBlack) {
  EffectSettings settings = Small(GetParam().clear);
  settings.ringOuterSpeed = 10;
  settings.ringInnerSpeed = 12;
  const Palette palette = MakePalette(PaletteKind::Fire);
  const int32_t n = settings.frames;
  const CycleFrames cycle = RenderCycleFrames(settings, palette, 2, {LoopMode::OneShot, 8});
  ASSERT_GT(cycle.Count(), static_cast<size_t>(n));
  ASSERT_LE(cycle.Count(), static_cast<size_t>(n + kOneShotLongestTail));
  EXPECT_EQ(cycle.LastFrameHeat(), 0);

  // The same frames from an engine that never restarts after cycle 2 began.
  const auto count = static_cast<int32_t>(cycle.Count());
  FireEngine engine(settings);
  engine.StartAnimation();
  for (int32_t k = 0; k < n; ++k) engine.AdvanceFrame();
  std::vector<HeatField> fields;
  for (int32_t k = 0; k < count; ++k) {
    engine.AdvanceFrame(k < n ? AtCycleEnd::Restart : AtCycleEnd::RunOn);
    fields.push_back(engine.Heat());
  }
  for (int32_t k = 0; k < count; ++k) {
    EXPECT_EQ(cycle.Frame(static_cast<size_t>(k)), Colour(fields[static_cast<size_t>(k)], palette))
        << k;
  }
  const auto last = fields.back().Cells();
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint8_t c) { return c == 0; }));
  // Only the last frame is black: it stops at the first one.
  const auto before = fields[fields.size() - 2].Cells();
  EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](uint8_t c) { return c != 0; }));
}

INSTANTIATE_TEST_SUITE_P(ClearedOrCarried, LoopModes,
                         ::testing::Values(ModeCase{"cleared", true}, ModeCase{"carried", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LoopModes, OneShotThatNeverCoolsStopsAtTheCap) {
  EffectSettings settings = Small(true);
  settings.ringOuterSpeed = 0;  // a standing ring heats the field for ever
  settings.ringInnerSpeed = 0;
  const CycleFrames cycle =
      RenderCycleFrames(settings, MakePalette(PaletteKind::Fire), 2, {LoopMode::OneShot, 8});
  EXPECT_EQ(cycle.Count(), static_cast<size_t>(settings.frames + kOneShotLongestTail));
  EXPECT_GT(cycle.LastFrameHeat(), 0);
}

TEST(LoopModes, CrossfadeLongerThanTheCycleIsRefused) {
  const EffectSettings settings = Small(true);
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (const int32_t blended : {0, settings.frames + 1, 500}) {
    try {
      RenderCycleFrames(settings, palette, 2, {LoopMode::Crossfade, blended});
      ADD_FAILURE() << blended << " was accepted";
    } catch (const ExportOptionError& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(blended)), std::string::npos)
          << error.what();
    }
  }
}

TEST(LoopModes, RenderingTheNextCycleLeavesTheLivePlayerAlone) {
  Player live(Small(false));
  live.Start();
  for (int k = 0; k < 7; ++k) live.AdvanceFrame();
  const Player before = live;
  for (const LoopChoice loop :
       {LoopChoice{LoopMode::Crossfade, 6}, LoopChoice{LoopMode::OneShot}}) {
    RenderNextCycle(live, loop);
    EXPECT_EQ(live.Engine().Frames(), before.Engine().Frames());
    EXPECT_EQ(live.Engine().Frame(), before.Engine().Frame());
    EXPECT_EQ(live.Engine().GeneratorState(), before.Engine().GeneratorState());
    EXPECT_EQ(live.Frame(), before.Frame());
  }
}

// A frame of one heat everywhere; under the grey palette, heat h is the
// colour (h, h, h).
HeatField Even(uint8_t heat) {
  HeatField frame(3, 2);
  std::fill(frame.Cells().begin(), frame.Cells().end(), heat);
  return frame;
}

CycleFrames Grey(std::vector<HeatField> fields) {
  CycleFrames cycle;
  cycle.fields = std::move(fields);
  cycle.palette = MakePalette(PaletteKind::GrayScale);
  return cycle;
}

TEST(LoopJump, IsTheJumpBackAgainstTheMedianStep) {
  const struct {
    std::vector<uint8_t> levels;
    double jump;
  } cases[] = {
      {{0, 10, 20, 30}, 3.0},       // steps 10, 10, 10; back 30
      {{0, 10, 20, 10}, 1.0},       // back 10, like any step
      {{0, 10, 30, 40, 40}, 4.0},   // steps 10, 20, 10, 0: median 10
      {{5, 5, 5}, 0.0},             // nothing changes
      {{7}, 0.0},                   // one frame has no jump
      {{0, 100, 0, 100, 50}, 0.5},  // back 50 against 100
  };
  for (const auto& c : cases) {
    std::vector<HeatField> frames;
    for (const uint8_t level : c.levels) frames.push_back(Even(level));
    EXPECT_DOUBLE_EQ(LoopJump(Grey(frames)), c.jump) << ::testing::PrintToString(c.levels);
  }
  // One step, then stillness, then a jump back no typical step matches.
  EXPECT_EQ(LoopJump(Grey({Even(5), Even(0), Even(0), Even(0)})),
            std::numeric_limits<double>::infinity());
}

// Measured in colour, every channel of every cell: two heats of one colour
// do not differ.
TEST(LoopJump, CountsEveryChannelOfEveryPixel) {
  Palette palette{};
  palette[1] = {0, 0, 60};  // one channel
  palette[2] = {0, 0, 0};   // black, like heat 0
  HeatField a(2, 1);
  HeatField b(2, 1);
  b.At(1, 0) = 1;  // 60 over 6 channels
  EXPECT_DOUBLE_EQ(MeanAbsoluteDifference(a, b, palette), 10.0);
  EXPECT_DOUBLE_EQ(MeanAbsoluteDifference(b, a, palette), 10.0);
  b.At(1, 0) = 2;
  EXPECT_DOUBLE_EQ(MeanAbsoluteDifference(a, b, palette), 0.0);
  EXPECT_THROW(MeanAbsoluteDifference(a, HeatField(1, 2), palette), std::invalid_argument);
}

// One frame whose columns have the heats given, on every row.
HeatField Columns(const std::vector<uint8_t>& heats) {
  HeatField frame(static_cast<int32_t>(heats.size()), 2);
  for (int32_t y = 0; y < frame.Height(); ++y) {
    for (size_t x = 0; x < heats.size(); ++x) frame.At(static_cast<int32_t>(x), y) = heats[x];
  }
  return frame;
}

TEST(EdgeJump, IsTheJoinAgainstTheMedianStepBetweenColumns) {
  const struct {
    std::vector<std::vector<uint8_t>> frames;  // each frame's column heats
    double jump;
  } cases[] = {
      {{{0, 10, 20, 30}}, 3.0},                 // steps 10, 10, 10; join 30
      {{{0, 10, 20, 10}}, 1.0},                 // join 10, like any step
      {{{0, 30, 0, 30}, {0, 10, 0, 10}}, 1.0},  // over both frames: steps 20, join 20
      {{{9, 9, 9}}, 0.0},                       // no column differs
      {{{9}}, 0.0},                             // one column has no join
      {{{0, 0, 0, 90}}, std::numeric_limits<double>::infinity()},  // only the join differs
      {{{40, 0, 80, 0, 40}}, 0.0},  // the two edges match: a perfect tile
  };
  for (const auto& c : cases) {
    std::vector<HeatField> frames;
    for (const auto& heats : c.frames) frames.push_back(Columns(heats));
    EXPECT_DOUBLE_EQ(EdgeJump(Grey(frames)), c.jump) << ::testing::PrintToString(c.frames);
  }
  EXPECT_DOUBLE_EQ(EdgeJump(Grey({})), 0.0);
  // Measured in colour: heats of one colour do not differ.
  CycleFrames twoBlacks = Grey({Columns({0, 10, 20, 2})});
  twoBlacks.palette[2] = twoBlacks.palette[0];
  EXPECT_DOUBLE_EQ(EdgeJump(twoBlacks), 0.0);
  // Frames of different sizes cannot be joined.
  EXPECT_THROW(EdgeJump(Grey({Columns({0, 10}), Columns({0, 10, 20})})), std::invalid_argument);
}

}  // namespace
}  // namespace torvelin
