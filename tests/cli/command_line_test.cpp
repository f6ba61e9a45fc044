#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "settings/palette_choice.h"
#include "settings/preset.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

// A command line without its output file, which the test appends, and a function that turns
// default RenderOptions into the expected ones. An empty function means the arguments must leave
// the defaults as they are.
struct MappingCase {
  std::vector<std::string> args;
  std::function<void(RenderOptions&)> expect;
};

// GoogleTest prints a failing parameter through this operator, so the report shows the arguments
// as typed; the function member has no readable form. It has to stay in the namespace of
// MappingCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const MappingCase& c) {
  for (const std::string& arg : c.args) out << arg << ' ';
  return out;
}

class CommandLineMapping : public ::testing::TestWithParam<MappingCase> {};

// Each flag changes its own setting and nothing else.
TEST_P(CommandLineMapping, FlagSetsItsSettingOnly) {
  // A copy, since GetParam() returns a const reference and the output has to be appended.
  std::vector<std::string> args = GetParam().args;
  // Appended last, so it also wins over an output the case gives itself: with `-o first.png` in
  // the case, the expected output is still out.bmp.
  args.insert(args.end(), {"-o", "out.bmp"});
  const CommandLine result = ParseCommandLine(args, "1.2.3");
  // ASSERT rather than EXPECT, because the comparisons below dereference `render`.
  ASSERT_TRUE(result.render.has_value()) << result.err;
  EXPECT_EQ(result.err, "");

  // Built from the defaults rather than from the result, so a setting the flag should not touch is
  // compared with its default.
  RenderOptions expected;
  expected.output = "out.bmp";
  GetParam().expect(expected);
  // The settings are compared as one value, so a second field changed by the same flag fails here.
  // Export options are left to ExportFlagMapping.
  EXPECT_EQ(result.render->settings, expected.settings);
  EXPECT_EQ(result.render->palette, expected.palette);
  EXPECT_EQ(result.render->cycle, expected.cycle);
  EXPECT_EQ(result.render->loop, expected.loop);
  EXPECT_EQ(result.render->output, expected.output);
}

// The empty first case pins a bare command line to the defaults. The seeds cover both ways of
// giving a value, `--seed N` and `--seed=N`, and the ends of int32_t; -2147483648 also shows that
// a word starting with a dash can be a value. Cases with an empty function, such as `--loop
// restart`, name a default or return to it.
INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLineMapping,
    ::testing::Values(MappingCase{{}, [](RenderOptions&) {}},
                      MappingCase{{"--seed", "-2147483648"},
                                  [](RenderOptions& o) { o.settings.seed = INT32_MIN; }},
                      MappingCase{{"--seed=2147483647"},
                                  [](RenderOptions& o) { o.settings.seed = INT32_MAX; }},
                      MappingCase{{"--frames", "128"},
                                  [](RenderOptions& o) { o.settings.frames = 128; }},
                      MappingCase{{"--decay", "0"}, [](RenderOptions& o) { o.settings.decay = 0; }},
                      MappingCase{{"--fps", "60"},
                                  [](RenderOptions& o) { o.settings.framesPerSecond = 60; }},
                      MappingCase{{"--soft-blur"},
                                  [](RenderOptions& o) { o.settings.softBlur = true; }},
                      MappingCase{{"--move-up"},
                                  [](RenderOptions& o) { o.settings.moveUp = true; }},
                      MappingCase{{"--diffusion"},
                                  [](RenderOptions& o) { o.settings.diffusion = true; }},
                      MappingCase{{"--clear"},
                                  [](RenderOptions& o) { o.settings.clearField = true; }},
                      MappingCase{{"--no-sparks"},
                                  [](RenderOptions& o) { o.settings.sparksOn = false; }},
                      MappingCase{{"--sparks", "3000"},
                                  [](RenderOptions& o) { o.settings.sparkAttempts = 3000; }},
                      MappingCase{{"--spread", "0"},
                                  [](RenderOptions& o) { o.settings.sparkSpread = 0; }},
                      MappingCase{{"--min-radius", "12"},
                                  [](RenderOptions& o) { o.settings.sparkMinRadius = 12; }},
                      MappingCase{{"--no-lines"},
                                  [](RenderOptions& o) { o.settings.linesOn = false; }},
                      MappingCase{{"--lines", "7"},
                                  [](RenderOptions& o) { o.settings.lineAttempts = 7; }},
                      MappingCase{{"--line-size", "30"},
                                  [](RenderOptions& o) { o.settings.lineSize = 30; }},
                      MappingCase{{"--line-life", "40"},
                                  [](RenderOptions& o) { o.settings.lineLife = 40; }},
                      MappingCase{{"--no-ring"},
                                  [](RenderOptions& o) { o.settings.ringOn = false; }},
                      MappingCase{{"--outer-radius", "-5"},
                                  [](RenderOptions& o) { o.settings.ringOuterRadius = -5; }},
                      MappingCase{{"--inner-radius", "-60"},
                                  [](RenderOptions& o) { o.settings.ringInnerRadius = -60; }},
                      MappingCase{{"--outer-speed", "-20"},
                                  [](RenderOptions& o) { o.settings.ringOuterSpeed = -20; }},
                      MappingCase{{"--inner-speed", "20"},
                                  [](RenderOptions& o) { o.settings.ringInnerSpeed = 20; }},
                      MappingCase{{"--density", "1"},
                                  [](RenderOptions& o) { o.settings.ringDensity = 1; }},
                      MappingCase{{"--width", "256"},
                                  [](RenderOptions& o) { o.settings.fieldWidth = 256; }},
                      MappingCase{{"--height", "1"},
                                  [](RenderOptions& o) { o.settings.fieldHeight = 1; }},
                      MappingCase{{"--palette", "portal"},
                                  [](RenderOptions& o) { o.palette = PaletteKind::Portal; }},
                      MappingCase{{"--palette", "grayscale"},
                                  [](RenderOptions& o) { o.palette = PaletteKind::GrayScale; }},
                      MappingCase{
                          {"--palette-stops", "0:000000,255:FF8000"},
                          [](RenderOptions& o) {
                            // A stop is written as heat, red, green, blue: `255:FF8000` becomes
                            // {255, 255, 128, 0}, since FF is 255 and 80 is 128. Stops typed on
                            // the command line carry no name, hence the empty string.
                            o.palette = CustomPalette{{{0, 0, 0, 0}, {255, 255, 128, 0}}, ""};
                          }},
                      MappingCase{{"--cycle", "100000"},
                                  [](RenderOptions& o) { o.cycle = 100000; }},
                      MappingCase{{"--center-x", "0"},
                                  [](RenderOptions& o) { o.settings.sourceCenterX = 0; }},
                      MappingCase{{"--center-y", "100"},
                                  [](RenderOptions& o) { o.settings.sourceCenterY = 100; }},
                      MappingCase{{"--loop", "restart"}, [](RenderOptions&) {}},
                      MappingCase{{"--loop", "one-shot"},
                                  [](RenderOptions& o) { o.loop.mode = LoopMode::OneShot; }},
                      MappingCase{{"--loop", "crossfade"},
                                  [](RenderOptions& o) { o.loop.mode = LoopMode::Crossfade; }},
                      MappingCase{{"--frames", "128", "--loop", "crossfade:128"},
                                  [](RenderOptions& o) {
                                    // Both flags of the case leave a trace, so both are set here;
                                    // the crossfade is as long as the whole cycle of 128 frames,
                                    // and 128 is also the largest N the --loop message allows.
                                    o.settings.frames = 128;
                                    o.loop = {LoopMode::Crossfade, 128};
                                  }},
                      // A flag given twice takes its last value, so that a suggestion can
                      // be pasted after the command that drew it.
                      MappingCase{{"--frames", "3", "--frames", "5"},
                                  [](RenderOptions& o) { o.settings.frames = 5; }},
                      MappingCase{{"--palette", "portal", "--palette", "electra"},
                                  [](RenderOptions& o) { o.palette = PaletteKind::Electra; }},
                      MappingCase{{"--loop", "crossfade:4", "--cycle", "3", "--loop", "restart",
                                   "--cycle", "7"},
                                  [](RenderOptions& o) { o.cycle = 7; }},
                      MappingCase{{"--clear", "--clear=false"}, [](RenderOptions&) {}},
                      MappingCase{{"-o", "first.png"}, [](RenderOptions&) {}}));

TEST(CommandLine, BadLoopModesNameTheValueAndWhatIsAllowed) {
  for (const char* bad :
       {"", "pingpong", "crossfade:", "crossfade:0", "crossfade:129", "crossfade:4x", "one-shot:4",
        "restart:2", "Crossfade", "crossfade=500"}) {
    const CommandLine result = ParseCommandLine({"--loop", bad, "-o", "a.png"}, "1.2.3");
    EXPECT_FALSE(result.render.has_value()) << bad;
    EXPECT_EQ(result.exitStatus, 2) << bad;
    const std::string shown = *bad == '\0' ? "an empty value" : bad;
    EXPECT_EQ(result.err, "torvelin-render: --loop: " + shown +
                              " is not allowed; expected restart, crossfade, crossfade:N (N in "
                              "1..128) or one-shot\n");
  }
}

// Neither call leaves anything to render, yet both succeed. A missing `render` therefore doesn't
// mean failure by itself: status 0 marks these two, status 2 a refusal.
TEST(CommandLine, HelpAndVersionPrintAndExitZero) {
  const CommandLine version = ParseCommandLine({"--version"}, "1.2.3");
  EXPECT_FALSE(version.render.has_value());
  EXPECT_EQ(version.exitStatus, 0);
  // The version comes from the second argument of ParseCommandLine, which is why the tests can
  // pass any text there.
  EXPECT_EQ(version.out, "torvelin-render 1.2.3\n");

  const CommandLine help = ParseCommandLine({"--help"}, "1.2.3");
  EXPECT_FALSE(help.render.has_value());
  EXPECT_EQ(help.exitStatus, 0);
  // Searches for fragments, so that other options can be added to the help without touching this
  // test.
  EXPECT_NE(help.out.find("--outer-radius N"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(-60..60, default 15)"), std::string::npos) << help.out;
}

// Unlike MappingCase, the arguments include their own `-o`, because the ending of the output name
// takes part in choosing the format.
struct ExportCase {
  std::vector<std::string> args;
  std::function<void(ExportOptions&)> expect;
};

// A second overload, since ExportCase is a type of its own and the one for MappingCase doesn't
// accept it.
std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
  for (const std::string& arg : c.args) out << arg << ' ';
  return out;
}

// A separate fixture is needed because TestWithParam is bound to one parameter type.
class ExportFlagMapping : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportFlagMapping, FlagSetsItsExportOptionOnly) {
  const CommandLine result = ParseCommandLine(GetParam().args, "1.2.3");
  ASSERT_TRUE(result.render.has_value()) << result.err;
  ExportOptions expected;
  GetParam().expect(expected);
  // Refers into `result`, which lives until the end of the test.
  const ExportOptions& got = result.render->exportOptions;
  // The options are compared one by one, so a failure names the option, but a new export option
  // goes unchecked until it gets a line here. `trim` and `trimMargin` are checked with the presets
  // further down.
  EXPECT_EQ(got.format, expected.format);
  EXPECT_EQ(got.layout, expected.layout);
  EXPECT_EQ(got.columns, expected.columns);
  EXPECT_EQ(got.spacing, expected.spacing);
  EXPECT_EQ(got.border, expected.border);
  EXPECT_EQ(got.scale, expected.scale);
  EXPECT_EQ(got.transparent, expected.transparent);
  EXPECT_EQ(got.json, expected.json);
  EXPECT_EQ(got.extrude, expected.extrude);
  EXPECT_EQ(got.maxSize, expected.maxSize);
  EXPECT_EQ(got.powerOfTwo, expected.powerOfTwo);
  EXPECT_EQ(got.indexed, expected.indexed);
  EXPECT_EQ(got.jsonLayout, expected.jsonLayout);
  EXPECT_EQ(got.frameNames, expected.frameNames);
}

// The first cases settle the format: .bmp and .GIF choose theirs, the latter whatever its case,
// while a name without an ending keeps the default, as .png does. An explicit --format wins over
// the ending, so a.png with `--format png-frames` gives PngFrames.
INSTANTIATE_TEST_SUITE_P(
    Flags, ExportFlagMapping,
    ::testing::Values(
        ExportCase{{"-o", "a.png"}, [](ExportOptions&) {}},
        ExportCase{{"-o", "a.bmp"}, [](ExportOptions& o) { o.format = ExportFormat::Bmp; }},
        ExportCase{{"-o", "a.GIF"}, [](ExportOptions& o) { o.format = ExportFormat::Gif; }},
        ExportCase{{"-o", "a"}, [](ExportOptions&) {}},
        ExportCase{{"-o", "a", "--format", "bmp"},
                   [](ExportOptions& o) { o.format = ExportFormat::Bmp; }},
        ExportCase{{"-o", "a.png", "--format", "png-frames"},
                   [](ExportOptions& o) { o.format = ExportFormat::PngFrames; }},
        ExportCase{{"-o", "a.png", "--layout", "vertical"},
                   [](ExportOptions& o) { o.layout = SheetLayout::Vertical; }},
        ExportCase{{"-o", "a.png", "--layout", "grid", "--columns", "128"},
                   [](ExportOptions& o) {
                     // --columns is given together with the grid layout, so the expectation
                     // changes both options.
                     o.layout = SheetLayout::Grid;
                     o.columns = 128;
                   }},
        ExportCase{{"-o", "a.png", "--spacing", "64"}, [](ExportOptions& o) { o.spacing = 64; }},
        ExportCase{{"-o", "a.png", "--border", "0"}, [](ExportOptions& o) { o.border = 0; }},
        ExportCase{{"-o", "a.png", "--scale", "8"}, [](ExportOptions& o) { o.scale = 8; }},
        ExportCase{{"-o", "a.png", "--transparent"},
                   [](ExportOptions& o) { o.transparent = true; }},
        ExportCase{{"-o", "a.png", "--json"}, [](ExportOptions& o) { o.json = true; }},
        ExportCase{{"-o", "a.png", "--layout", "grid"},
                   [](ExportOptions& o) {
                     o.layout = SheetLayout::Grid;
                     // Spelled out, so that what a grid without --columns means doesn't rest on
                     // the default in ExportOptions.
                     o.columns = kMostSquareColumns;
                   }},
        ExportCase{{"-o", "a.png", "--extrude", "32"}, [](ExportOptions& o) { o.extrude = 32; }},
        ExportCase{{"-o", "a.png", "--max-size", "4096"},
                   [](ExportOptions& o) { o.maxSize = 4096; }},
        ExportCase{{"-o", "a.bmp", "--power-of-two"},
                   [](ExportOptions& o) {
                     // The .bmp ending sets the format too, so the expectation needs it beside the
                     // flag under test.
                     o.format = ExportFormat::Bmp;
                     o.powerOfTwo = true;
                   }},
        ExportCase{{"-o", "a.png", "--indexed"}, [](ExportOptions& o) { o.indexed = true; }},
        ExportCase{
            {"-o", "a.png", "--json", "--json-layout", "hash", "--frame-names", "{title}-{frame}"},
            [](ExportOptions& o) {
              o.json = true;
              o.jsonLayout = JsonLayout::Hash;
              // The pattern is expected as typed: parsing leaves the words in braces unfilled.
              o.frameNames = "{title}-{frame}";
            }}));

// The preset replaces what came before it on the command line; what comes
// after it wins.
TEST(CommandLinePreset, FlagsAfterItOverrideItAndFlagsBeforeItAreOverridden) {
  testing::TempFolder folder;
  const std::string full = (folder / "full.json").string();
  // Decay 100, 30 fps and Portal differ from the defaults 420, 15 and Fire that the last row below
  // relies on, so a preset that is not applied shows up.
  Preset preset;
  preset.settings.frames = 9;
  preset.settings.decay = 100;
  preset.settings.framesPerSecond = 30;
  preset.palette = PaletteKind::Portal;
  // The file must exist before the calls below, since its values are what they are expected to
  // return.
  SavePreset(full, preset);
  // Only the frame count: every other setting keeps what it had.
  const std::string partial = (folder / "partial.json").string();
  testing::WriteText(partial,
                     R"({"format": "torvelin-preset", "version": 1, "cycle": {"frames": 9}})");

  // In the third row the full preset undoes `--frames 5 --palette fire` typed before it, giving 9
  // and Portal. In the fifth, `--decay 7` survives, because the partial preset names just the
  // frames: 9 comes from the preset, 7 from the flag, Fire and 15 from the defaults.
  const struct {
    std::vector<std::string> args;
    int32_t frames;
    int32_t decay;
    PaletteKind palette;
    int32_t fps;
  } cases[] = {
      {{"--preset", full}, 9, 100, PaletteKind::Portal, 30},
      {{"--preset", full, "--frames", "5", "--palette", "fire"}, 5, 100, PaletteKind::Fire, 30},
      {{"--frames", "5", "--palette", "fire", "--preset", full}, 9, 100, PaletteKind::Portal, 30},
      {{"--preset", full, "--fps", "12"}, 9, 100, PaletteKind::Portal, 12},
      {{"--decay", "7", "--preset", partial}, 9, 7, PaletteKind::Fire, 15},
      {{"--preset", partial, "--frames", "3"}, 3, 420, PaletteKind::Fire, 15},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "a.gif"});
    const CommandLine result = ParseCommandLine(args, "1.2.3");
    // Leaves the whole test at the first row that fails to parse, so later rows are not run then.
    ASSERT_TRUE(result.render.has_value()) << result.err;
    // The rows share these lines, so the arguments are printed to tell which row failed.
    EXPECT_EQ(result.render->settings.frames, c.frames) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.render->settings.decay, c.decay) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.render->palette, c.palette) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.render->settings.framesPerSecond, c.fps) << ::testing::PrintToString(c.args);
  }
}

// A preset's trimming is layered like its settings, and serves only the
// formats it applies to.
TEST(CommandLinePreset, TrimmingComesFromThePresetLikeItsSettings) {
  testing::TempFolder folder;
  const std::string trimmed = (folder / "trimmed.json").string();
  Preset preset;
  preset.trim = {true, 2};
  SavePreset(trimmed, preset);

  // `trim` and `margin` are what this export uses, `saved` the choice left after preset and flags
  // are layered. They part for a GIF: the export gets false and 0 while {true, 2} is kept.
  // --trim=false clears the margin as well, so the preset's 2 becomes 0 and not a dormant 2.
  const struct {
    std::vector<std::string> args;
    bool trim;
    int32_t margin;
    TrimChoice saved;  // what --save-preset would write
  } cases[] = {
      // --trim=false after the preset turns its trimming off, for every
      // format; before it, the preset's keys win.
      {{"--preset", trimmed, "--trim=false", "-o", "a.png"}, false, 0, {false, 0}},
      {{"--preset", trimmed, "--trim=false", "-o", "a.gif"}, false, 0, {false, 0}},
      {{"--trim=false", "--preset", trimmed, "-o", "a.png"}, true, 2, {true, 2}},
      // A margin after the preset needs no --trim of its own.
      {{"--preset", trimmed, "--trim-margin", "5", "-o", "a.png"}, true, 5, {true, 5}},
      {{"--preset", trimmed, "-o", "a.png"}, true, 2, {true, 2}},
      {{"--preset", trimmed, "--trim", "--trim-margin", "5", "-o", "a.png"}, true, 5, {true, 5}},
      {{"--trim", "--trim-margin", "5", "--preset", trimmed, "-o", "a.png"}, true, 2, {true, 2}},
      {{"--trim", "--trim-margin", "4", "-o", "a.png"}, true, 4, {true, 4}},
      // A GIF keeps its frames whole; the preset keeps its trimming.
      {{"--preset", trimmed, "-o", "a.gif"}, false, 0, {true, 2}},
      {{"-o", "a.png"}, false, 0, {false, 0}},
  };
  // Asked for on the command line, trimming a GIF is refused as always,
  // naming the flag typed, at its default value too.
  const struct {
    // The messages leave out the program name and the line end, which the loop adds. The row with
    // margin 0 shows that typing the flag counts, not whether its value differs from the default.
    // In the last row --trim=false has switched the preset's trimming off, so the margin after it
    // has nothing to apply to.
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"--preset", trimmed, "--trim-margin", "1", "-o", "a.gif"},
       "--trim-margin is not allowed with format gif; expected bmp, png or png-frames"},
      {{"--preset", trimmed, "--trim-margin", "0", "-o", "a.gif"},
       "--trim-margin is not allowed with format gif; expected bmp, png or png-frames"},
      {{"--trim", "-o", "a.gif"},
       "--trim is not allowed with format gif; expected bmp, png or png-frames"},
      {{"--preset", trimmed, "--trim=false", "--trim-margin", "1", "-o", "a.png"},
       "--trim-margin is not allowed without --trim"},
  };
  for (const auto& c : refusals) {
    const CommandLine refused = ParseCommandLine(c.args, "1.2.3");
    EXPECT_EQ(refused.exitStatus, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(refused.err, "torvelin-render: " + c.message + "\n")
        << ::testing::PrintToString(c.args);
  }
  for (const auto& c : cases) {
    const CommandLine result = ParseCommandLine(c.args, "1.2.3");
    ASSERT_TRUE(result.render.has_value()) << result.err;
    // Read from the export options, while the layered choice checked below sits directly in
    // `render`.
    EXPECT_EQ(result.render->exportOptions.trim, c.trim) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.render->exportOptions.trimMargin, c.margin)
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.render->trim, c.saved) << ::testing::PrintToString(c.args);
  }
}

// Naming a preset to save is enough of a job by itself: the parse succeeds and `output` stays
// empty, so code that uses the result can't count on an output name.
TEST(CommandLinePreset, SavingNeedsNoOutput) {
  const CommandLine save = ParseCommandLine({"--save-preset", "p.json", "--frames", "7"}, "1");
  ASSERT_TRUE(save.render.has_value()) << save.err;
  EXPECT_EQ(save.render->savePreset, "p.json");
  EXPECT_TRUE(save.render->output.empty());
  EXPECT_EQ(save.render->settings.frames, 7);

  // The same flag without a save or an output is refused, which shows that --save-preset made the
  // difference above.
  const CommandLine neither = ParseCommandLine({"--frames", "7"}, "1");
  EXPECT_FALSE(neither.render.has_value());
  EXPECT_EQ(neither.exitStatus, 2);
}

// A palette file or stops take the place of --palette, around --preset too.
TEST(CommandLinePalette, FileAndStopsAreReadAndOrderedAroundThePreset) {
  testing::TempFolder folder;
  const std::string gpl = (folder / "ember.gpl").string();
  testing::WriteText(gpl, "GIMP Palette\nName: Ember\n0 0 0\n255 64 0\n");
  const std::string preset = (folder / "p.json").string();
  Preset portal;
  portal.palette = PaletteKind::Portal;
  SavePreset(preset, portal);
  // The two colours of the file land on the ends of the heat range, 0 and 255, and the name comes
  // from its `Name:` line.
  const CustomPalette ember{{{0, 0, 0, 0}, {255, 255, 64, 0}}, "Ember"};
  // Three different channel values, 1, 2 and 3, so that swapped channels would be noticed.
  const CustomPalette stops{{{0, 1, 2, 3}}, ""};

  // A preset and a palette flag are no contradiction: the later one wins. The same file gives
  // Ember after --preset and Portal before it.
  const struct {
    std::vector<std::string> args;
    PaletteSelection palette;
  } cases[] = {
      {{"--palette-file", gpl}, ember},
      {{"--palette-stops", "0:010203"}, stops},
      {{"--preset", preset, "--palette-file", gpl}, ember},
      {{"--palette-file", gpl, "--preset", preset}, PaletteKind::Portal},
      {{"--preset", preset, "--palette-stops", "0:010203"}, stops},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "a.png"});
    const CommandLine result = ParseCommandLine(args, "1");
    ASSERT_TRUE(result.render.has_value()) << result.err;
    EXPECT_EQ(result.render->palette, c.palette) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLinePalette, ContradictionsAndBadValuesAreRefusedNamingTheFlags) {
  testing::TempFolder folder;
  // A readable palette, so that the rows using it can fail only for the clash of flags.
  const std::string gpl = (folder / "a.gpl").string();
  testing::WriteText(gpl, "GIMP Palette\n0 0 0\n");
  const std::string bad = (folder / "bad.hex").string();
  testing::WriteText(bad, "000000\n12345\n");
  // In a clash the message names the flags in a fixed order: --palette comes first even where
  // --palette-stops was typed first. Stops are separated by commas, so the text with a semicolon
  // is read as one stop and quoted whole as stop 1.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--palette", "fire", "--palette-file", gpl, "-o", "a.png"},
       "--palette and --palette-file are not allowed together; expected one palette"},
      {{"--palette-stops", "0:000000", "--palette", "fire", "-o", "a.png"},
       "--palette and --palette-stops are not allowed together; expected one palette"},
      {{"--palette-file", gpl, "--palette-stops", "0:000000", "-o", "a.png"},
       "--palette-file and --palette-stops are not allowed together; expected one palette"},
      {{"--palette-file", bad, "-o", "a.png"},
       "--palette-file: " + bad +
           ": line 2 \"12345\": not a colour; expected RRGGBB or #RRGGBB (hex digits)"},
      {{"--palette-stops", "0:000000;255:ffffff", "-o", "a.png"},
       "--palette-stops: stop 1 \"0:000000;255:ffffff\" is not allowed; expected HEAT:RRGGBB "
       "with HEAT in 0..255"},
      {{"--save-palette", "p.act"},
       "--save-palette: p.act is not allowed; expected a file name ending in .gpl, .hex, .pal "
       "or .png"},
  };
  for (const auto& c : cases) {
    const CommandLine result = ParseCommandLine(c.args, "1");
    EXPECT_FALSE(result.render.has_value()) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "torvelin-render: " + c.message + "\n");
  }
}

// The ending is matched whatever its case, and the name is kept as typed rather than lowered.
TEST(CommandLinePalette, SavingThePaletteNeedsNoOutput) {
  const CommandLine save = ParseCommandLine({"--save-palette", "fire.GPL"}, "1");
  ASSERT_TRUE(save.render.has_value()) << save.err;
  EXPECT_EQ(save.render->savePalette, "fire.GPL");
  EXPECT_TRUE(save.render->output.empty());
}

TEST(CommandLine, HelpExplainsGifTimingAndWhatGifIgnores) {
  const CommandLine help = ParseCommandLine({"--help"}, "1.2.3");
  // GIF delays are whole hundredths of a second: 100 / 15 = 6.67 rounds to 7, and 100 / 7 gives
  // the 14.3 fps that is really shown.
  EXPECT_NE(help.out.find("15 gives 7 cs (14.3 fps)"), std::string::npos) << help.out;
  // Each export option names the formats it applies to.
  for (const char* flag : {"--layout", "--columns", "--spacing", "--border", "--extrude"}) {
    // The two spaces before and the one after pick the option's own entry rather than a mention of
    // the flag within a sentence.
    const size_t at = help.out.find(std::string("  ") + flag + " ");
    // Must stop here on a miss, since substr would throw for a start of npos.
    ASSERT_NE(at, std::string::npos) << flag;
    // Cuts from the flag to the end of its line, so the format note has to stand on that same
    // line. Without a line end the count is merely too large, and substr stops at the end of the
    // text.
    const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
    EXPECT_NE(line.find("[bmp or png]"), std::string::npos) << line;
  }
  // These sentences are searched for as unbroken text, so a line break put inside one of them in
  // the help would fail the test.
  EXPECT_NE(help.out.find("flags given after it override it"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("is refused with the others, at its default value too"),
            std::string::npos)
      << help.out;
  // Describes the behaviour that the repeated flags in the first suite check.
  EXPECT_NE(help.out.find("A flag given twice takes its last value"), std::string::npos)
      << help.out;
}

// A name is the shipped file of that name: the same settings as its path,
// and a file the run reads, which no output may replace.
TEST(CommandLine, APresetNameIsTheShippedFile) {
  const std::string path = std::string(TORVELIN_PRESETS_DIR) + "/fire-wall.json";
  const CommandLine named = ParseCommandLine({"--preset", "fire-wall", "-o", "a.png"}, "1");
  const CommandLine byPath = ParseCommandLine({"--preset", path, "-o", "a.png"}, "1");
  ASSERT_TRUE(named.render && byPath.render) << named.err << byPath.err;
  EXPECT_EQ(named.render->settings, byPath.render->settings);
  EXPECT_EQ(named.render->loop, byPath.render->loop);
  ASSERT_EQ(named.render->inputs.size(), 1u);
  EXPECT_EQ(named.render->inputs[0].path, std::filesystem::path(path));

  const CommandLine over = ParseCommandLine({"--preset", "fire-wall", "--save-preset", path}, "1");
  EXPECT_EQ(over.exitStatus, 2);
  EXPECT_NE(over.err.find("the file --preset reads"), std::string::npos) << over.err;
  const CommandLine unknown = ParseCommandLine({"--preset", "fire-walls", "-o", "a.png"}, "1");
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_NE(unknown.err.find("no shipped preset is named fire-walls; expected one of campfire, "),
            std::string::npos)
      << unknown.err;
}

}  // namespace
}  // namespace torvelin
