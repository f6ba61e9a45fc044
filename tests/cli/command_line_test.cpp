#include "command_line.h"

#include <gtest/gtest.h>

#include <functional>

namespace torvelin {
namespace {

struct MappingCase {
  std::vector<std::string> args;
  std::function<void(RenderOptions&)> expect;
};

std::ostream& operator<<(std::ostream& out, const MappingCase& c) {
  for (const std::string& arg : c.args) out << arg << ' ';
  return out;
}

class CommandLineMapping : public ::testing::TestWithParam<MappingCase> {};

// Each flag changes its own setting and nothing else.
TEST_P(CommandLineMapping, FlagSetsItsSettingOnly) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"-o", "out.bmp"});
  const CommandLine result = ParseCommandLine(args, "1.2.3");
  ASSERT_TRUE(result.render.has_value()) << result.err;
  EXPECT_EQ(result.err, "");

  RenderOptions expected;
  expected.output = "out.bmp";
  GetParam().expect(expected);
  EXPECT_EQ(result.render->settings, expected.settings);
  EXPECT_EQ(result.render->palette, expected.palette);
  EXPECT_EQ(result.render->cycle, expected.cycle);
  EXPECT_EQ(result.render->output, expected.output);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLineMapping,
    ::testing::Values(
        MappingCase{{}, [](RenderOptions&) {}},
        MappingCase{{"--seed", "-2147483648"},
                    [](RenderOptions& o) { o.settings.seed = INT32_MIN; }},
        MappingCase{{"--seed=2147483647"}, [](RenderOptions& o) { o.settings.seed = INT32_MAX; }},
        MappingCase{{"--frames", "128"}, [](RenderOptions& o) { o.settings.frames = 128; }},
        MappingCase{{"--decay", "0"}, [](RenderOptions& o) { o.settings.decay = 0; }},
        MappingCase{{"--soft-blur"}, [](RenderOptions& o) { o.settings.softBlur = true; }},
        MappingCase{{"--move-up"}, [](RenderOptions& o) { o.settings.moveUp = true; }},
        MappingCase{{"--diffusion"}, [](RenderOptions& o) { o.settings.diffusion = true; }},
        MappingCase{{"--clear"}, [](RenderOptions& o) { o.settings.clearField = true; }},
        MappingCase{{"--no-sparks"}, [](RenderOptions& o) { o.settings.sparksOn = false; }},
        MappingCase{{"--sparks", "3000"},
                    [](RenderOptions& o) { o.settings.sparkAttempts = 3000; }},
        MappingCase{{"--spread", "0"}, [](RenderOptions& o) { o.settings.sparkSpread = 0; }},
        MappingCase{{"--min-radius", "12"},
                    [](RenderOptions& o) { o.settings.sparkMinRadius = 12; }},
        MappingCase{{"--no-lines"}, [](RenderOptions& o) { o.settings.linesOn = false; }},
        MappingCase{{"--lines", "7"}, [](RenderOptions& o) { o.settings.lineAttempts = 7; }},
        MappingCase{{"--line-size", "30"}, [](RenderOptions& o) { o.settings.lineSize = 30; }},
        MappingCase{{"--line-life", "40"}, [](RenderOptions& o) { o.settings.lineLife = 40; }},
        MappingCase{{"--no-ring"}, [](RenderOptions& o) { o.settings.ringOn = false; }},
        MappingCase{{"--outer-radius", "-5"},
                    [](RenderOptions& o) { o.settings.ringOuterRadius = -5; }},
        MappingCase{{"--inner-radius", "-60"},
                    [](RenderOptions& o) { o.settings.ringInnerRadius = -60; }},
        MappingCase{{"--outer-speed", "-20"},
                    [](RenderOptions& o) { o.settings.ringOuterSpeed = -20; }},
        MappingCase{{"--inner-speed", "20"},
                    [](RenderOptions& o) { o.settings.ringInnerSpeed = 20; }},
        MappingCase{{"--density", "1"}, [](RenderOptions& o) { o.settings.ringDensity = 1; }},
        MappingCase{{"--width", "256"}, [](RenderOptions& o) { o.settings.fieldWidth = 256; }},
        MappingCase{{"--height", "1"}, [](RenderOptions& o) { o.settings.fieldHeight = 1; }},
        MappingCase{{"--palette", "portal"},
                    [](RenderOptions& o) { o.palette = PaletteKind::Portal; }},
        MappingCase{{"--palette", "grayscale"},
                    [](RenderOptions& o) { o.palette = PaletteKind::GrayScale; }},
        MappingCase{{"--cycle", "100000"}, [](RenderOptions& o) { o.cycle = 100000; }}));

TEST(CommandLine, HelpAndVersionPrintAndExitZero) {
  const CommandLine version = ParseCommandLine({"--version"}, "1.2.3");
  EXPECT_FALSE(version.render.has_value());
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "torvelin-render 1.2.3\n");

  const CommandLine help = ParseCommandLine({"--help"}, "1.2.3");
  EXPECT_FALSE(help.render.has_value());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--outer-radius N"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(-60..60, default 15)"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace torvelin
