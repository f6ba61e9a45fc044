#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "settings/preset.h"
#include "tests/support/temp_folder.h"
#include "version.h"

extern char** environ;

namespace torvelin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the renderer with `args`, capturing its output in files of `folder`.
ProcessResult Render(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  const std::string outPath = (folder / "stdout.txt").string();
  const std::string errPath = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argv = {TORVELIN_RENDER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  ProcessResult run;
  if (posix_spawn(&pid, TORVELIN_RENDER_PATH, &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

struct BadArguments {
  std::vector<std::string> args;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const BadArguments& c) {
  for (const std::string& arg : c.args) out << arg << ' ';
  return out;
}

class RendererRejects : public ::testing::TestWithParam<BadArguments> {};

TEST_P(RendererRejects, WithStatusTwoAndWritesNothing) {
  TempFolder folder;
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"-o", (folder / "out.bmp").string()});
  const ProcessResult run = Render(args, folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "torvelin-render: " + GetParam().message + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RendererRejects,
    ::testing::Values(
        BadArguments{{"--frames", "200"},
                     "--frames: 200 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--frames", "0"},
                     "--frames: 0 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--frames", "abc"},
                     "--frames: abc is not allowed; expected an integer in 1..128"},
        BadArguments{{"--frames", "12x"},
                     "--frames: 12x is not allowed; expected an integer in 1..128"},
        BadArguments{{"--frames", "1.5"},
                     "--frames: 1.5 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--decay", "1001"},
                     "--decay: 1001 is not allowed; expected an integer in 0..1000"},
        BadArguments{{"--seed", "2147483648"},
                     "--seed: 2147483648 is not allowed; expected an integer in "
                     "-2147483648..2147483647"},
        BadArguments{{"--outer-radius", "-61"},
                     "--outer-radius: -61 is not allowed; expected an integer in -60..60"},
        BadArguments{{"--inner-speed=21"},
                     "--inner-speed: 21 is not allowed; expected an integer in -20..20"},
        BadArguments{{"--width", "257"},
                     "--width: 257 is not allowed; expected an integer in 1..256"},
        BadArguments{{"--height", "0"},
                     "--height: 0 is not allowed; expected an integer in 1..256"},
        BadArguments{{"--sparks", "0"},
                     "--sparks: 0 is not allowed; expected an integer in 1..3000"},
        BadArguments{{"--spread", "5"}, "--spread: 5 is not allowed; expected an integer in 0..4"},
        BadArguments{{"--density", "101"},
                     "--density: 101 is not allowed; expected an integer in 1..100"},
        BadArguments{{"--cycle", "1"},
                     "--cycle: 1 is not allowed; expected an integer in 2..100000"},
        BadArguments{{"--palette", "blue"},
                     "--palette: blue is not allowed; expected one of fire, electra, grayscale, "
                     "portal"},
        BadArguments{{"--format", "jpg"},
                     "--format: jpg is not allowed; expected one of bmp, png, png-frames, gif"},
        BadArguments{{"--layout", "diagonal"},
                     "--layout: diagonal is not allowed; expected one of strip, vertical, grid"},
        BadArguments{{"--layout", "grid", "--columns", "0"},
                     "--columns: 0 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--layout", "grid", "--columns", "129"},
                     "--columns: 129 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--columns", "4"}, "--columns: 4 is not allowed without --layout grid"},
        BadArguments{{"--spacing", "65"},
                     "--spacing: 65 is not allowed; expected an integer in 0..64"},
        BadArguments{{"--border", "-1"},
                     "--border: -1 is not allowed; expected an integer in 0..64"},
        BadArguments{{"--scale", "9"}, "--scale: 9 is not allowed; expected an integer in 1..8"},
        BadArguments{{"--scale", "0"}, "--scale: 0 is not allowed; expected an integer in 1..8"},
        BadArguments{{"--extrude", "33"},
                     "--extrude: 33 is not allowed; expected an integer in 0..32"},
        BadArguments{{"--max-size", "15"},
                     "--max-size: 15 is not allowed; expected an integer in 16..65535"},
        BadArguments{{"--indexed"},
                     "--indexed is not allowed with format bmp; expected png or png-frames"},
        BadArguments{{"--json-layout", "hash"}, "--json-layout is not allowed without --json"},
        BadArguments{{"--json", "--json-layout", "list"},
                     "--json-layout: list is not allowed; expected one of array, hash"},
        BadArguments{{"--json", "--frame-names", "x"},
                     "frame names \"x\" need {frame}, or every frame gets the same name"},
        BadArguments{{"--frames", "128", "--scale", "4"},
                     "a sheet of 32768 x 256 pixels has a side above the limit of 16384 "
                     "(--max-size); --layout grid --columns 12 gives 3072 x 2816"},
        BadArguments{{"--fps", "0"}, "--fps: 0 is not allowed; expected an integer in 1..60"},
        BadArguments{{"--fps", "61"}, "--fps: 61 is not allowed; expected an integer in 1..60"},
        // The output is out.bmp, so the format is bmp unless given.
        BadArguments{{"--transparent"},
                     "--transparent is not allowed with format bmp; expected png, png-frames or "
                     "gif"},
        BadArguments{{"--format", "gif", "--json"},
                     "--json is not allowed with format gif; expected bmp, png or png-frames"}));

TEST(Renderer, RejectsMalformedCommandLines) {
  TempFolder folder;
  const std::string out = (folder / "out.bmp").string();
  const std::vector<std::vector<std::string>> cases = {
      {},                            // no output
      {"--frames", "4"},             // no output
      {"--bogus", "-o", out},        // unknown flag
      {"-o", out, "stray"},          // unexpected argument
      {"-o", out, "--frames"},       // missing value
      {"-o", out, "-o", out + "2"},  // given twice
  };
  for (const auto& args : cases) {
    const ProcessResult run = Render(args, folder.Path());
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err.rfind("torvelin-render: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(folder.Entries().empty()) << ::testing::PrintToString(args);
  }
}

TEST(Renderer, HelpAndVersionExitZero) {
  TempFolder folder;
  const ProcessResult help = Render({"--help"}, folder.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--output"), std::string::npos);
  const ProcessResult version = Render({"--version"}, folder.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("torvelin-render ") + kVersion + "\n");
}

TEST(Renderer, DefaultRunWritesA1024By64Strip) {
  TempFolder folder;
  const auto path = folder / "out.bmp";
  const ProcessResult run = Render({"-o", path.string()}, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path.string() + ": 1024 x 64 pixels\n");
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 54u + 1024u * 3u * 64u);
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 1024);
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 64);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
}

TEST(Renderer, FailedWriteExitsOneNamingTheFile) {
  TempFolder folder;
  const auto path = folder / "missing" / "out.bmp";
  const ProcessResult run = Render({"--frames", "2", "-o", path.string()}, folder.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "torvelin-render: Cannot create file " + path.string() +
                         " (No such file or directory)\n");
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(Renderer, ClearedCyclesRepeatExactly) {
  TempFolder folder;
  const std::vector<std::string> common = {"--clear", "--seed",         "-77", "--frames",
                                           "6",       "--outer-radius", "-5"};
  std::vector<std::vector<uint8_t>> files;
  for (const char* cycle : {"2", "3"}) {
    const auto path = folder / (std::string("cycle") + cycle + ".bmp");
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--cycle", cycle, "-o", path.string()});
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    files.push_back(ReadBytes(path));
  }
  ASSERT_EQ(files[0].size(), 54u + 64u * 6u * 3u * 64u);
  EXPECT_EQ(files[0], files[1]);
}

TEST(Renderer, SaysWhenTheCycleWillNotLoopSeamlessly) {
  TempFolder folder;
  const auto path = folder / "out.png";
  const struct {
    std::vector<std::string> args;
    bool noted;
  } cases[] = {
      {{}, true},
      {{"--clear"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", path.string()});
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("does not loop seamlessly") != std::string::npos, c.noted) << run.err;
  }
  // The cycle the note points to loops: asking for it draws no note.
  const ProcessResult first = Render({"-o", path.string()}, folder.Path());
  const auto at = first.err.find("use --cycle ");
  ASSERT_NE(at, std::string::npos) << first.err;
  const std::string cycle = first.err.substr(at + 12, first.err.find(',', at) - at - 12);
  const ProcessResult suggested = Render({"--cycle", cycle, "-o", path.string()}, folder.Path());
  EXPECT_EQ(suggested.status, 0);
  EXPECT_EQ(suggested.err, "");
}

TEST(Renderer, BadPresetExitsTwoWithItsMessageAndWritesNothing) {
  TempFolder folder;
  const auto preset = folder / "bad.json";
  testing::WriteText(preset, R"({"format": "torvelin-preset", "version": 1, "bogus": 1})");
  const ProcessResult run =
      Render({"--preset", preset.string(), "-o", (folder / "out.png").string(), "--save-preset",
              (folder / "saved.json").string()},
             folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("torvelin-render: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("bogus"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"bad.json"});
}

// The first bytes of each format's file.
TEST(Renderer, FormatFollowsTheExtensionUnlessGiven) {
  const struct {
    const char* file;
    std::vector<std::string> args;
    std::string signature;
  } cases[] = {
      {"x.png", {}, "\x89PNG"},
      {"x.bmp", {}, "BM"},
      {"x.gif", {}, "GIF89a"},
      {"x.Gif", {}, "GIF89a"},
      {"x.dat", {}, "\x89PNG"},
      {"x", {}, "\x89PNG"},
      {"x.bmp", {"--format", "png"}, "\x89PNG"},
      {"x.png", {"--format", "gif"}, "GIF89a"},
      {"x.gif", {"--format", "bmp"}, "BM"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::vector<std::string> args = {"--frames", "2", "-o", (folder / c.file).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = ReadBytes(folder / c.file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                             bytes.size(), c.signature.size()))),
              c.signature)
        << c.file << " " << ::testing::PrintToString(c.args);
  }
}

TEST(Renderer, PrintsEveryFileWrittenWithItsSize) {
  TempFolder folder;
  const auto pattern = folder / "f.png";
  const ProcessResult frames = Render(
      {"--frames", "3", "--format", "png-frames", "--scale", "2", "--json", "-o", pattern.string()},
      folder.Path());
  ASSERT_EQ(frames.status, 0) << frames.err;
  const std::string dir = folder.Path().string() + "/";
  EXPECT_EQ(frames.out, dir + "f_0.png: 128 x 128 pixels\n" + dir + "f_1.png: 128 x 128 pixels\n" +
                            dir + "f_2.png: 128 x 128 pixels\n" + dir +
                            "f.json: sprite-sheet metadata\n");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"f_0.png", "f_1.png", "f_2.png", "f.json"}));

  const ProcessResult gif = Render({"--frames", "3", "-o", dir + "a.gif"}, folder.Path());
  EXPECT_EQ(gif.out, dir + "a.gif: 64 x 64 pixels, 3 frames of 7 cs\n");
  const ProcessResult grid = Render(
      {"--frames", "3", "--layout", "grid", "--columns", "2", "--border", "1", "-o", dir + "g.png"},
      folder.Path());
  EXPECT_EQ(grid.out, dir + "g.png: 130 x 130 pixels\n");
}

TEST(Renderer, SavesAPresetWithoutRendering) {
  TempFolder folder;
  const auto path = folder / "p.json";
  const ProcessResult run = Render(
      {"--frames", "7", "--palette", "portal", "--save-preset", path.string()}, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path.string() + ": preset\n");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"p.json"});
  const Preset saved = LoadPreset(path);
  EXPECT_EQ(saved.settings.frames, 7);
  EXPECT_EQ(saved.palette, PaletteKind::Portal);
}

}  // namespace
}  // namespace torvelin
