#include "session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "render/palette.h"
#include "session/export_setup.h"
#include "session/loop_measure.h"
#include "settings/preset.h"

namespace torvelin {
namespace {

// A preset unlike the defaults in every part a session keeps.
Preset SamplePreset() {
  Preset preset;
  preset.settings.frames = 12;
  preset.settings.seed = 777;
  preset.settings.fieldWidth = 40;
  preset.settings.fieldHeight = 24;
  preset.settings.decay = 300;
  preset.palette = PaletteKind::Electra;
  preset.loop = {LoopMode::Crossfade, 5};
  preset.trim = {true, 2};
  return preset;
}

// The window's session and the page's: whatever each played live, the same
// preset and setup export the same cycle, the one torvelin-render renders
// from a fresh start.
TEST(Session, WindowAndPageExportTheSameCycleAsTheRenderer) {
  const Preset preset = SamplePreset();
  const auto setupOf = [](int32_t cycle, LoopChoice loop, std::optional<int32_t> rate) {
    ExportSetup setup;
    setup.cycle = cycle;
    setup.loop = loop;
    setup.framesPerSecond = rate;
    return setup;
  };
  struct Case {
    const char* name;
    ExportSetup setup;
  };
  const Case cases[] = {
      {"restart", setupOf(2, {LoopMode::Restart, 8}, {})},
      {"crossfade from the preset", setupOf(3, preset.loop, {})},
      {"one-shot", setupOf(2, {LoopMode::OneShot, 8}, {})},
      {"a later cycle at its own rate", setupOf(6, {}, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session window(EffectSettings{.fieldWidth = 40, .fieldHeight = 24},
                   FieldSize::FixedOnceStarted);
    Session page;
    window.Start();
    page.Start();
    for (int i = 0; i < 17; ++i) window.Live().AdvanceFrame();
    page.ApplyPreset(preset);
    window.ApplyPreset(preset);
    window.SetExport(c.setup);
    page.SetExport(c.setup);

    const ExportOrder order = window.ExportNow();
    const CycleFrames& fromWindow = window.ExportCycle(order);
    const CycleFrames& fromPage = page.ExportCycle(page.ExportNow());
    CycleFrames expected = RenderCycleFrames(preset.settings, MakePalette(preset.palette),
                                             c.setup.cycle, c.setup.loop);
    if (c.setup.framesPerSecond) expected.framesPerSecond = *c.setup.framesPerSecond;
    for (const CycleFrames* cycle : {&fromWindow, &fromPage}) {
      ASSERT_EQ(cycle->Count(), expected.Count());
      for (size_t k = 0; k < expected.Count(); ++k) {
        EXPECT_EQ(cycle->fields[k], expected.fields[k]) << "frame " << k;
      }
      EXPECT_EQ(cycle->palette, expected.palette);
      EXPECT_EQ(cycle->framesPerSecond, expected.framesPerSecond);
      EXPECT_EQ(cycle->mode, expected.mode);
    }
  }
}

TEST(Session, PresetTakesEverythingButAFixedFieldSize) {
  const Preset preset = SamplePreset();

  Session page;
  page.Start();
  page.ApplyPreset(preset);
  // The page's field takes its new size at the next restart.
  EXPECT_EQ(page.CurrentPreset(), preset);
  EXPECT_EQ(page.Live().Engine().FieldWidth(), EffectSettings{}.fieldWidth);
  page.Restart();
  EXPECT_EQ(page.Live().Engine().FieldWidth(), 40);
  EXPECT_EQ(page.Live().Engine().FieldHeight(), 24);
  EXPECT_EQ(page.CurrentPreset(), preset);

  Session window({}, FieldSize::FixedOnceStarted);
  window.ApplyPreset(preset);
  Preset kept = preset;
  kept.settings.fieldWidth = EffectSettings{}.fieldWidth;
  kept.settings.fieldHeight = EffectSettings{}.fieldHeight;
  EXPECT_EQ(window.CurrentPreset(), kept);
  // The next export ends and trims as the preset says, in either.
  for (const Session* session : {&page, &window}) {
    EXPECT_EQ(session->CurrentExport().loop, preset.loop);
    EXPECT_TRUE(session->CurrentExport().options.trim);
    EXPECT_EQ(session->CurrentExport().options.trimMargin, 2);
  }
  // And is anchored as it says, or not at all when it holds no anchor.
  Preset anchored = preset;
  anchored.anchor = "0.5,1";
  page.ApplyPreset(anchored);
  EXPECT_EQ(page.CurrentExport().options.anchor, "0.5,1");
  EXPECT_EQ(page.CurrentPreset(), anchored);
  page.ApplyPreset(preset);
  EXPECT_EQ(page.CurrentExport().options.anchor, "");
}

TEST(Session, LiveChangesReachTheNextExportAndThePreset) {
  Session session;
  session.Start();
  const ExportOrder before = session.ExportNow();
  const std::vector<HeatField> framesBefore = session.ExportCycle(before).fields;

  session.ChangeSetting(&EffectSettings::sparkAttempts, 3);
  session.ChangeSetting(&EffectSettings::diffusion, true);
  session.ChangeSetting(&EffectSettings::frames, 9);
  // A value outside its range is brought into it, as the engine reads it.
  session.ChangeSetting(&EffectSettings::decay, 1'000'000);
  session.SetPalette(PaletteKind::Portal);
  ExportSetup setup = session.CurrentExport();
  setup.loop = {LoopMode::Crossfade, 9};
  // A margin left in the options with trimming off is no part of a preset,
  // which would not load again with it.
  setup.options.trimMargin = 5;
  setup.options.anchor = "0,1";
  session.SetExport(setup);

  const Preset preset = session.CurrentPreset();
  EXPECT_EQ(preset.settings.sparkAttempts, 3);
  EXPECT_TRUE(preset.settings.diffusion);
  EXPECT_EQ(preset.settings.decay, RangeOf(&EffectSettings::decay).max);
  EXPECT_EQ(preset.palette, PaletteSelection(PaletteKind::Portal));
  EXPECT_EQ(preset.loop, setup.loop);
  EXPECT_EQ(preset.trim, TrimChoice{});
  EXPECT_EQ(preset.anchor, "0,1");
  EXPECT_EQ(PresetFromJson(SavablePresetText(preset)), preset);
  // The new frame count applies from the next frame.
  session.Live().AdvanceFrame();
  EXPECT_EQ(session.Live().Engine().Frames(), 9);

  const ExportOrder after = session.ExportNow();
  const CycleFrames& cycle = session.ExportCycle(after);
  EXPECT_EQ(cycle.Count(), 9u);
  EXPECT_NE(cycle.fields.front(), framesBefore.front());
  // Asked again for the same order, the kept frames are handed back.
  EXPECT_EQ(&session.ExportCycle(after), &cycle);
}

TEST(Session, APresetThatWouldNotRenderIsNotSaved) {
  Session session;
  session.ChangeSetting(&EffectSettings::frames, 6);
  EXPECT_EQ(session.PresetSaveProblem(), "");
  ExportSetup setup;
  setup.loop = {LoopMode::Crossfade, 7};
  session.SetExport(setup);
  EXPECT_NE(session.PresetSaveProblem().find("does not fit a cycle of 6 frames"), std::string::npos)
      << session.PresetSaveProblem();
  // Rendering it is refused the same way, and leaves nothing stale behind.
  EXPECT_THROW(session.ExportCycle(session.ExportNow()), ExportOptionError);
}

TEST(LoopMeasure, OneMeasureForEveryEnding) {
  EffectSettings wrapped;
  wrapped.wrapX = true;
  wrapped.frames = 10;
  struct Case {
    const char* name;
    EffectSettings settings;
    LoopChoice loop;
    bool tiles;
  };
  const Case cases[] = {
      {"restart", {}, {LoopMode::Restart, 8}, false},
      {"crossfade", {}, {LoopMode::Crossfade, 6}, false},
      {"one-shot", {}, {LoopMode::OneShot, 8}, false},
      {"tiled", wrapped, {LoopMode::Restart, 8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CycleFrames cycle =
        RenderCycleFrames(c.settings, MakePalette(PaletteKind::Fire), 2, c.loop);
    const LoopMeasure measure = MeasureLoop(cycle, c.loop, c.tiles);
    EXPECT_EQ(measure.loop.mode, c.loop.mode);
    EXPECT_EQ(measure.loop.crossfadeFrames, c.loop.crossfadeFrames);
    EXPECT_EQ(measure.frames, static_cast<int32_t>(cycle.Count()));
    EXPECT_EQ(measure.seamless, cycle.seamless);
    if (c.loop.mode == LoopMode::OneShot) {
      EXPECT_TRUE(measure.OneShot());
      EXPECT_EQ(measure.lastFrameHeat, cycle.LastFrameHeat());
      EXPECT_EQ(measure.jump, 0);
    } else {
      EXPECT_EQ(measure.jump, LoopJump(cycle));
      EXPECT_EQ(measure.jumpShows, LoopJump(cycle) > kVisibleLoopJump);
    }
    ASSERT_EQ(measure.edgeJump.has_value(), c.tiles);
    if (c.tiles) {
      EXPECT_EQ(*measure.edgeJump, EdgeJump(cycle));
    }
  }
}

// A field of `width` columns, one row, each column at its heat.
HeatField Columns(const std::vector<uint8_t>& heats) {
  HeatField field(static_cast<int32_t>(heats.size()), 1);
  for (size_t x = 0; x < heats.size(); ++x) field.At(static_cast<int32_t>(x), 0) = heats[x];
  return field;
}

// Measures that would mean nothing are said to: one or two frames have no
// jump back worth a number, and where most steps change nothing (the
// median step is 0) a jump is held against the mean step, never infinite.
TEST(LoopMeasure, DegenerateCyclesHaveSoundMeasures) {
  const Palette grey = MakePalette(PaletteKind::GrayScale);
  const HeatField cold = Columns({0, 0, 0, 0, 0});
  const HeatField warm = Columns({200, 200, 200, 200, 200});
  // Three columns alike, then two others: the join steps as much as the
  // one step inside, against a mean step of a quarter of it.
  const HeatField edge = Columns({0, 0, 0, 200, 200});
  struct Case {
    const char* name;
    std::vector<HeatField> frames;
    bool tiles;
    bool meansNothing;
    double jump;
    std::optional<double> edgeJump;
    bool jumpAgainstMean;
    bool edgeAgainstMean;
  };
  const Case cases[] = {
      {"one frame", {warm}, false, true, 0.0, {}, false, false},
      {"two frames", {cold, warm}, false, true, 1.0, {}, false, false},
      {"three frames", {cold, warm, warm}, false, false, 2.0, {}, false, false},
      // The same three times, then another twice: the steps are 0, 0, d, 0,
      // and the jump back d against their mean d / 4.
      {"mostly still", {cold, cold, cold, warm, warm}, false, false, 4.0, {}, true, false},
      {"mostly matching columns", {edge, edge, edge}, true, false, 0.0, 4.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleFrames cycle;
    cycle.fields = c.frames;
    cycle.palette = grey;
    const LoopMeasure measure = MeasureLoop(cycle, {}, c.tiles);
    EXPECT_EQ(measure.JumpMeansNothing(), c.meansNothing);
    EXPECT_FALSE(measure.jumpShows && c.meansNothing);
    EXPECT_DOUBLE_EQ(measure.jump, c.jump);
    EXPECT_EQ(measure.jumpAgainstMean, c.jumpAgainstMean);
    ASSERT_EQ(measure.edgeJump.has_value(), c.edgeJump.has_value());
    if (c.edgeJump) {
      EXPECT_DOUBLE_EQ(*measure.edgeJump, *c.edgeJump);
      EXPECT_EQ(measure.edgeAgainstMean, c.edgeAgainstMean);
    }
  }
}

}  // namespace
}  // namespace torvelin
