#include "export/seam_advice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_options.h"
#include "tests/support/small_settings.h"

namespace torvelin {
namespace {

// Long enough cycles that their first frames run alike in a crossfade's
// longer cycles (sparks and lines stop being born near the end).
EffectSettings Cycling(int32_t frames, bool clear = false) {
  return testing::SmallSettings({.width = 24,
                                 .height = 20,
                                 .frames = frames,
                                 .seed = 777,
                                 .clear = clear,
                                 .smallRing = true});
}

struct CrossfadeCase {
  std::string name;
  EffectSettings settings;
  LoopChoice recordedAs;
  // Whether the recording has what a quick answer needs for cycles up to 4.
  bool answersQuickly = true;
};

std::vector<CrossfadeCase> CrossfadeCases() {
  std::vector<CrossfadeCase> cases;
  cases.push_back({"small", Cycling(30), {}});
  cases.push_back({"small, cleared", Cycling(30, true), {}});
  cases.push_back({"recorded as a crossfade", Cycling(30), {LoopMode::Crossfade, 3}});
  EffectSettings lift = Cycling(32);
  lift.moveUp = true;
  lift.softBlur = true;
  cases.push_back({"lifted, blurred", lift, {}});
  EffectSettings wrapped = Cycling(30);
  wrapped.wrapX = true;
  wrapped.diffusion = true;
  cases.push_back({"wrapped, diffused", wrapped, {}});
  EffectSettings heavy = Cycling(40);
  heavy.fieldWidth = 48;
  heavy.fieldHeight = 48;
  heavy.sparkAttempts = 300;
  heavy.lineAttempts = 300;
  heavy.ringDensity = 100;
  heavy.ringInnerRadius = 0;
  heavy.ringOuterRadius = 20;
  heavy.diffusion = true;
  heavy.softBlur = true;
  cases.push_back({"heavy", heavy, {}});
  EffectSettings longLines = Cycling(40);
  longLines.lineLife = 30;
  longLines.lineAttempts = 40;
  cases.push_back({"lines burning long", longLines, {}});
  EffectSettings noSparks = Cycling(12);
  noSparks.sparksOn = false;
  noSparks.lineLife = 2;
  cases.push_back({"no sparks, short cycle", noSparks, {}});
  cases.push_back({"no sparks, recorded as a crossfade", noSparks, {LoopMode::Crossfade, 1}});
  EffectSettings ringOnly = Cycling(6);
  ringOnly.sparksOn = false;
  ringOnly.linesOn = false;
  cases.push_back({"ring alone", ringOnly, {}});
  // No frame of a 16-frame cycle with sparks runs alike: rendered afresh.
  cases.push_back({"too short", Cycling(16), {}, false});
  EffectSettings defaults;
  defaults.frames = 40;
  cases.push_back({"defaults, 40 frames", defaults, {}});
  return cases;
}

// The crossfade's loop jump from the recording must be the one rendering
// the crossfade afresh measures, to the last bit.
TEST(CrossfadeLoopJump, IsTheJumpOfTheCrossfadeRenderedAfresh) {
  const Palette palette = MakePalette(PaletteKind::Electra);
  for (const CrossfadeCase& c : CrossfadeCases()) {
    for (int32_t cycle : {2, 3, 4, 9}) {
      CycleRenderer renderer(c.settings, palette, c.recordedAs);
      const CycleFrames recorded = renderer.Record(cycle);
      const LoopSteps steps = MeasureLoopSteps(recorded);
      for (int32_t blend : {1, 2, 4, 8, c.settings.frames}) {
        if (blend > c.settings.frames) continue;
        const std::string where =
            c.name + ", cycle " + std::to_string(cycle) + ", crossfade " + std::to_string(blend);
        const std::optional<double> quick = renderer.CrossfadeLoopJump(blend, recorded.fields);
        if (!c.answersQuickly || cycle <= 4) {
          EXPECT_EQ(quick.has_value(), c.answersQuickly) << where;
        }
        if (!quick) continue;
        const double afresh =
            LoopJump(RenderCycleFrames(c.settings, palette, cycle, {LoopMode::Crossfade, blend}));
        EXPECT_EQ(*quick, afresh) << where;
        // The same, taking the steps it shares with the recorded cycle as
        // measured there.
        const std::optional<double> fromSteps =
            renderer.CrossfadeLoopJump(blend, recorded.fields, steps.forward);
        ASSERT_TRUE(fromSteps.has_value()) << where;
        EXPECT_EQ(*fromSteps, afresh) << where;
      }
    }
  }
}

// What the recording keeps for the crossfades is played as part of the
// recording: its progress still counts every frame once, in order.
TEST(CrossfadeLoopJump, KeepingItsFramesLeavesTheProgressAsItWas) {
  for (const bool clear : {false, true}) {
    const EffectSettings settings = Cycling(30, clear);
    std::vector<int64_t> done;
    std::vector<int64_t> totals;
    CycleRenderer renderer(settings, MakePalette(PaletteKind::Fire));
    renderer.Record(clear ? 5 : 2, [&](std::string_view what, int64_t step, int64_t total) {
      EXPECT_EQ(what, "rendering");
      done.push_back(step);
      totals.push_back(total);
      return true;
    });
    const int64_t total = 2 * settings.frames;
    ASSERT_EQ(done.size(), static_cast<size_t>(total)) << "clear " << clear;
    for (size_t k = 0; k < done.size(); ++k) {
      EXPECT_EQ(done[k], static_cast<int64_t>(k)) << "clear " << clear;
      EXPECT_EQ(totals[k], total) << "clear " << clear;
    }
  }
}

TEST(CrossfadeLoopJump, RefusesACrossfadeLongerThanTheCycle) {
  CycleRenderer renderer(Cycling(30), MakePalette(PaletteKind::Fire));
  const CycleFrames recorded = renderer.Record(2);
  EXPECT_THROW(renderer.CrossfadeLoopJump(31, recorded.fields), ExportOptionError);
  EXPECT_THROW(renderer.CrossfadeLoopJump(0, recorded.fields), ExportOptionError);
}

// The advice given from the recording is the advice rendered afresh.
TEST(SeamFixes, FromTheRecordingAsRenderedAfresh) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (const CrossfadeCase& c : CrossfadeCases()) {
    for (int32_t cycle : {2, 3, 5}) {
      CycleRenderer renderer(c.settings, palette, c.recordedAs);
      const CycleFrames recorded = renderer.Record(cycle);
      constexpr int32_t kLookAhead = 6;
      const std::vector<SeamFix> quick =
          SeamFixes(c.settings, palette, cycle, c.recordedAs, recorded.seamless, kLookAhead,
                    &renderer, recorded.fields, MeasureLoopSteps(recorded).forward);
      const std::vector<SeamFix> afresh =
          SeamFixes(c.settings, palette, cycle, c.recordedAs, recorded.seamless, kLookAhead);
      const std::string where = c.name + ", cycle " + std::to_string(cycle);
      ASSERT_EQ(quick.size(), afresh.size()) << where;
      for (size_t k = 0; k < quick.size(); ++k) {
        EXPECT_EQ(quick[k].cycle, afresh[k].cycle) << where;
        EXPECT_EQ(quick[k].loop, afresh[k].loop) << where;
        EXPECT_EQ(quick[k].jump, afresh[k].jump) << where;
      }
    }
  }
}

}  // namespace
}  // namespace torvelin
