#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycle_render.h"
#include "engine.h"
#include "export.h"
#include "render.h"
#include "strip_recorder.h"

namespace torvelin {
namespace {

EffectSettings Small(bool clear) {
  EffectSettings settings;
  settings.fieldWidth = 20;
  settings.fieldHeight = 18;
  settings.frames = 5;
  settings.seed = 4242;
  settings.clearField = clear;
  settings.sparkAttempts = 40;
  settings.ringOuterRadius = 3;
  settings.ringInnerRadius = 1;
  return settings;
}

// Frame k of the strip: the columns it was recorded into.
Image24 Column(const Image24& strip, int32_t width, int32_t k) {
  Image24 frame(width, strip.Height());
  frame.Draw(strip, -width * k, 0);
  return frame;
}

// The window's way: one pass runs, renders and records; then the frame ends.
class Window {
 public:
  explicit Window(const EffectSettings& settings) : settings_(settings), engine_(settings_) {
    engine_.SetCycleStartHandler([this] {
      ++restarts_;
      recorder_.OnCycleStart(engine_.FieldWidth(), engine_.FieldHeight(), engine_.Frames());
    });
    engine_.SetFrames(settings_.frames);
    engine_.StartAnimation();
  }

  // Runs a pass and leaves its frame on show, not yet ended.
  bool Pass(const Palette& palette) {
    engine_.RunCycleStep();
    frame_ = Image24(engine_.FieldWidth(), engine_.FieldHeight());
    RenderFrame(engine_.Heat(), palette, frame_);
    return recorder_.OnFrame(frame_, engine_.Frame(), engine_.Frames());
  }
  void EndFrame() { engine_.EndFrame(); }

  // Presses save now and runs on until the strip is written.
  Image24 SaveNextCycle(const Palette& palette, bool frameOnShow) {
    recorder_.RequestSave();
    if (frameOnShow) EndFrame();
    while (!Pass(palette)) EndFrame();
    return recorder_.Strip();
  }

  const FireEngine& Engine() const { return engine_; }
  int Restarts() const { return restarts_; }

 private:
  EffectSettings settings_;
  FireEngine engine_;
  StripRecorder recorder_;
  Image24 frame_;
  int restarts_ = 0;
};

struct NextCycleCase {
  const char* name;
  bool clear;
  int passes;        // passes the live engine has run
  bool frameOnShow;  // the last of them not yet ended
};

std::ostream& operator<<(std::ostream& out, const NextCycleCase& c) {
  return out << c.name;
}

class NextCycle : public ::testing::TestWithParam<NextCycleCase> {};

TEST_P(NextCycle, EqualsWhatTheSaveButtonRecordsAndLeavesTheLiveEngineAlone) {
  const NextCycleCase& c = GetParam();
  const Palette palette = MakePalette(PaletteKind::Electra);
  const EffectSettings settings = Small(c.clear);
  Window window(settings);
  for (int i = 0; i < c.passes; ++i) {
    window.Pass(palette);
    if (i + 1 < c.passes || !c.frameOnShow) window.EndFrame();
  }
  const FireEngine& live = window.Engine();
  const std::vector<uint8_t> heat(live.Heat().Cells().begin(), live.Heat().Cells().end());
  const int32_t frame = live.Frame();
  const uint32_t seed = live.Generator().RandSeed;
  const int restarts = window.Restarts();

  const CycleFrames next = RenderNextCycle(live, palette, !c.frameOnShow);

  EXPECT_EQ(std::vector<uint8_t>(live.Heat().Cells().begin(), live.Heat().Cells().end()), heat);
  EXPECT_EQ(live.Frame(), frame);
  EXPECT_EQ(live.Generator().RandSeed, seed);
  EXPECT_EQ(window.Restarts(), restarts) << "the live engine's handler ran for the copy";

  const Image24 strip = window.SaveNextCycle(palette, c.frameOnShow);
  ASSERT_EQ(next.frames.size(), 5u);
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(next.frames[static_cast<size_t>(k)], Column(strip, 20, k)) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, NextCycle,
    ::testing::Values(NextCycleCase{"cleared_mid_cycle", true, 7, false},
                      NextCycleCase{"cleared_frame_on_show", true, 7, true},
                      NextCycleCase{"carried_over_mid_cycle", false, 8, false},
                      NextCycleCase{"carried_over_frame_on_show", false, 8, true},
                      // The last frame of a cycle on show: the very next pass restarts.
                      NextCycleCase{"carried_over_last_frame_on_show", false, 10, true},
                      NextCycleCase{"carried_over_last_frame_ended", false, 10, false},
                      NextCycleCase{"before_the_first_pass", false, 0, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The renderer's cycle K is the one the window saves when save is pressed
// during cycle K - 1 of a fresh start.
TEST(RenderCycleFrames, IsTheCycleSavedFromAFreshStart) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (int32_t cycle : {2, 4}) {
    const EffectSettings settings = Small(false);
    Window window(settings);
    // Cycle 1 needs no restart; cycle K - 1 begins at restart K - 2.
    while (window.Restarts() < cycle - 2) {
      window.Pass(palette);
      window.EndFrame();
    }
    window.Pass(palette);  // a frame of cycle K - 1 on show
    const Image24 strip = window.SaveNextCycle(palette, true);
    const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
    ASSERT_EQ(frames.frames.size(), 5u);
    for (int32_t k = 0; k < 5; ++k) {
      EXPECT_EQ(frames.frames[static_cast<size_t>(k)], Column(strip, 20, k))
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
      EXPECT_EQ(cycle.frames == next.frames, cycle.seamless) << c.name << " cycle " << k;
    }
  }
}

TEST(SeamlessCycle, FullClearLoopsFromTheFirstRestart) {
  EXPECT_EQ(FirstSeamlessCycle(Small(true), 2, 10), 2);
  EXPECT_TRUE(RenderCycleFrames(Small(true), MakePalette(PaletteKind::Fire), 2).seamless);
}

}  // namespace
}  // namespace torvelin
