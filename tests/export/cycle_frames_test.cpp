#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "player/player.h"
#include "tests/support/small_settings.h"

namespace torvelin {
namespace {

EffectSettings Small(bool clear) {
  return testing::SmallSettings({.width = 20,
                                 .height = 18,
                                 .frames = 5,
                                 .seed = 4242,
                                 .clear = clear,
                                 .sparks = 40,
                                 .smallRing = true});
}

// Frame k of the strip: the columns it was recorded into.
Image24 Column(const Image24& strip, int32_t width, int32_t k) {
  Image24 frame(width, strip.Height());
  frame.Draw(strip, -width * k, 0);
  return frame;
}

// The window's way: a player advanced one whole frame per pass, its save
// button the player's recording.
class Window {
 public:
  Window(const EffectSettings& settings, const Palette& palette) : player_(settings) {
    player_.SetPalette(palette);
    player_.SetCycleStartObserver([this](const FireEngine&) { ++restarts_; });
    player_.Start();
  }

  // True when a recording ended with this pass.
  bool Pass(const Palette& palette) {
    player_.SetPalette(palette);
    return player_.AdvanceFrame();
  }

  // Presses save now and runs on until the strip is complete.
  Image24 SaveNextCycle(const Palette& palette) {
    player_.RequestRecording();
    while (!Pass(palette)) {
    }
    return player_.Strip();
  }

  const Player& Live() const { return player_; }
  int Restarts() const { return restarts_; }

 private:
  Player player_;
  int restarts_ = 0;
};

struct NextCycleCase {
  const char* name;
  bool clear;
  int passes;  // passes the live player has run
};

std::ostream& operator<<(std::ostream& out, const NextCycleCase& c) {
  return out << c.name;
}

class NextCycle : public ::testing::TestWithParam<NextCycleCase> {};

TEST_P(NextCycle, EqualsWhatTheSaveButtonRecordsAndLeavesTheLiveEngineAlone) {
  const NextCycleCase& c = GetParam();
  const Palette palette = MakePalette(PaletteKind::Electra);
  const EffectSettings settings = Small(c.clear);
  Window window(settings, palette);
  for (int i = 0; i < c.passes; ++i) window.Pass(palette);
  const FireEngine& live = window.Live().Engine();
  const std::vector<uint8_t> heat(live.Heat().Cells().begin(), live.Heat().Cells().end());
  const int32_t frame = live.Frame();
  const uint32_t seed = live.GeneratorState();
  const int restarts = window.Restarts();

  const CycleFrames next = RenderNextCycle(window.Live());

  EXPECT_EQ(std::vector<uint8_t>(live.Heat().Cells().begin(), live.Heat().Cells().end()), heat);
  EXPECT_EQ(live.Frame(), frame);
  EXPECT_EQ(live.GeneratorState(), seed);
  EXPECT_EQ(window.Restarts(), restarts) << "the live player's observer ran for the copy";

  const Image24 strip = window.SaveNextCycle(palette);
  ASSERT_EQ(next.Count(), 5u);
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(next.Frame(static_cast<size_t>(k)), Column(strip, 20, k)) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, NextCycle,
    ::testing::Values(NextCycleCase{"cleared_mid_cycle", true, 7},
                      NextCycleCase{"carried_over_mid_cycle", false, 8},
                      // The last frame of a cycle on show: the very next pass restarts.
                      NextCycleCase{"carried_over_last_frame_on_show", false, 10},
                      NextCycleCase{"before_the_first_pass", false, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The renderer's cycle K is the one the window saves when save is pressed
// during cycle K - 1 of a fresh start.
TEST(RenderCycleFrames, IsTheCycleSavedFromAFreshStart) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (int32_t cycle : {2, 4}) {
    const EffectSettings settings = Small(false);
    Window window(settings, palette);
    // Cycle 1 needs no restart; cycle K - 1 begins at restart K - 2.
    while (window.Restarts() < cycle - 2) window.Pass(palette);
    window.Pass(palette);  // a frame of cycle K - 1 on show
    const Image24 strip = window.SaveNextCycle(palette);
    const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
    ASSERT_EQ(frames.Count(), 5u);
    for (int32_t k = 0; k < 5; ++k) {
      EXPECT_EQ(frames.Frame(static_cast<size_t>(k)), Column(strip, 20, k))
          << "cycle " << cycle << " frame " << k;
    }
  }
  EXPECT_THROW(RenderCycleFrames(Small(false), palette, 1), std::invalid_argument);
}

}  // namespace
}  // namespace torvelin

namespace torvelin {
namespace {

// A seamless cycle is one the program itself repeats: the next cycle shows
// the very same frames, so a loop of it has no jump.
TEST(SeamlessCycle, MarksExactlyTheCyclesThatRepeat) {
  struct Case {
    const char* name;
    EffectSettings settings;
  };
  EffectSettings lift;
  lift.moveUp = true;
  EffectSettings blur;
  blur.softBlur = true;
  blur.decay = 200;
  const Case cases[] = {
      {"defaults", EffectSettings{}}, {"lift", lift}, {"soft blur", blur}, {"small", Small(false)}};
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (const Case& c : cases) {
    // 0 when none settles within the span (heat kept alive by a weak decay).
    const int32_t first = FirstSeamlessCycle(c.settings, 2, 30);
    if (std::string(c.name) == "defaults") {
      EXPECT_GT(first, 2);  // so both kinds of cycle get checked
    }
    for (int32_t k = 2; k <= (first == 0 ? 4 : first + 1); ++k) {
      const CycleFrames cycle = RenderCycleFrames(c.settings, palette, k);
      const CycleFrames next = RenderCycleFrames(c.settings, palette, k + 1);
      EXPECT_EQ(cycle.seamless, first != 0 && k >= first) << c.name << " cycle " << k;
      EXPECT_EQ(cycle.fields == next.fields, cycle.seamless) << c.name << " cycle " << k;
    }
  }
}

// A far cycle is rendered as its near twin once the fields at restarts
// repeat; it must be the very cycle a player reaches by playing on.
TEST(RenderCycleFrames, FarCyclesEqualPlayingThereFrameByFrame) {
  EffectSettings lift = Small(false);
  lift.moveUp = true;
  EffectSettings diffusion = Small(false);
  diffusion.diffusion = true;
  EffectSettings defaults;
  defaults.frames = 4;
  const Palette palette = MakePalette(PaletteKind::Portal);
  for (const EffectSettings& settings : {Small(false), Small(true), lift, diffusion, defaults}) {
    for (int32_t cycle : {3, 7, 19, 40}) {
      Window window(settings, palette);
      while (window.Restarts() < cycle - 2) window.Pass(palette);
      window.Pass(palette);  // a frame of cycle K - 1 on show
      const Image24 strip = window.SaveNextCycle(palette);
      const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
      ASSERT_EQ(frames.Count(), static_cast<size_t>(settings.frames));
      for (int32_t k = 0; k < settings.frames; ++k) {
        EXPECT_EQ(frames.Frame(static_cast<size_t>(k)), Column(strip, settings.fieldWidth, k))
            << "cycle " << cycle << " frame " << k;
      }
      EXPECT_EQ(frames.seamless,
                RenderCycleFrames(settings, palette, cycle + 1).fields == frames.fields ||
                    settings.clearField)
          << "cycle " << cycle;
    }
  }
}

// The seam advice asks the renderer that recorded a cycle for the first
// seamless cycle after it: going on from where the recording stopped must
// find the cycle, and its frames, a fresh start finds.
TEST(SeamlessCycle, FoundAfterARecordingAsFromAFreshStart) {
  EffectSettings lift = Small(false);
  lift.moveUp = true;
  EffectSettings defaults;
  defaults.frames = 6;
  const Palette palette = MakePalette(PaletteKind::Electra);
  for (const EffectSettings& settings : {Small(false), Small(true), lift, defaults}) {
    for (int32_t recorded : {2, 3, 9}) {
      constexpr int32_t kLookAhead = 12;
      CycleRenderer renderer(settings, palette);
      EXPECT_EQ(renderer.Record(recorded).fields,
                RenderCycleFrames(settings, palette, recorded).fields);
      const auto found = renderer.FirstSeamless(recorded + 1, recorded + kLookAhead);
      int32_t expected = 0;
      for (int32_t k = recorded + 1; k <= recorded + kLookAhead && expected == 0; ++k) {
        if (RenderCycleFrames(settings, palette, k).seamless) expected = k;
      }
      const std::string where = "recorded cycle " + std::to_string(recorded);
      ASSERT_EQ(found.has_value(), expected != 0) << where;
      if (!found) continue;
      EXPECT_EQ(found->cycle, expected) << where;
      const CycleFrames fresh = RenderCycleFrames(settings, palette, expected);
      EXPECT_EQ(found->frames.fields, fresh.fields) << where;
      EXPECT_TRUE(found->frames.seamless) << where;
      EXPECT_EQ(found->frames.palette, fresh.palette) << where;
    }
  }
  // A one-shot has run on past its cycle: nothing can go on from there.
  CycleRenderer oneShot(Small(false), palette, {LoopMode::OneShot, 8});
  oneShot.Record(2);
  EXPECT_THROW(oneShot.FirstSeamless(3, 10), std::logic_error);
}

TEST(SeamlessCycle, FullClearLoopsFromTheFirstRestart) {
  EXPECT_EQ(FirstSeamlessCycle(Small(true), 2, 10), 2);
  EXPECT_TRUE(RenderCycleFrames(Small(true), MakePalette(PaletteKind::Fire), 2).seamless);
}

}  // namespace
}  // namespace torvelin
