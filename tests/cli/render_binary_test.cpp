#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "export/cycle_render.h"
#include "palettes/palette_files.h"
#include "settings/preset.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_folder.h"
#include "version.h"

// POSIX leaves this declaration to the program; the tests pass it on so that the renderer runs in
// the same environment as they do.
extern char** environ;

namespace torvelin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// The status stays -1 when the program could not be started or was ended by a signal, so a crash
// cannot be mistaken for an exit status the tests expect.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
  int64_t peakBytes = 0;  // the most memory the process held
};

std::string ReadText(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty text, the same as a file with nothing in it.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The renderer's program and `args`; a cross-built renderer runs through the
// emulator the build names (words split at spaces).
std::vector<std::string> RendererCommand(const std::vector<std::string>& args,
                                         const std::string& program = TORVELIN_RENDER_PATH) {
  std::vector<std::string> command;
  std::istringstream emulator(TORVELIN_RENDER_EMULATOR);
  for (std::string word; emulator >> word;) command.push_back(word);
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// The same for the shell.
std::string RendererCommandLine(const std::string& args) {
  // The words are joined without quoting and the shell splits them again, so neither the program's
  // path nor what the caller appends may hold spaces or characters the shell treats specially.
  std::string line;
  for (const std::string& word : RendererCommand({})) line += word + ' ';
  return line + args;
}

// The argument vector of `argv` for posix_spawn, ending in a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& argv) {
  // The pointers lead into the strings of argv, which is why it is taken by non-const reference:
  // it has to outlive the spawn call, and adding or changing a string after this would leave them
  // dangling.
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the renderer with `args`, capturing its output in files of `folder`;
// `prefix` is a command that runs it (setpriv, to run it as another user);
// `program` a copy of it elsewhere.
ProcessResult Render(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::vector<std::string>& prefix = {},
                     const std::string& program = TORVELIN_RENDER_PATH) {
  const std::string outPath = (folder / "stdout.txt").string();
  const std::string errPath = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argv = prefix;
  for (const std::string& word : RendererCommand(args, program)) argv.push_back(word);
  std::vector<char*> pointers = Pointers(argv);

  pid_t pid = 0;
  ProcessResult run;
  if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
    run.peakBytes = int64_t{usage.ru_maxrss} * 1024;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

// What the renderer printed about the files, without its closing line on
// how the cycle ends ("loop: ...").
std::string FileLines(const std::string& out) {
  // The search runs from the end, so a file name that happens to hold the same text does not cut
  // the lines short. Output without a closing line, as when just a preset is saved, is returned
  // whole.
  const size_t loop = out.rfind("loop: ");
  return loop == std::string::npos ? out : out.substr(0, loop);
}

// The closing line, without "loop: " and the newline.
std::string LoopLine(const std::string& out) {
  const size_t loop = out.rfind("loop: ");
  if (loop == std::string::npos) return "";
  // The 6 skips "loop: " and the 7 also drops the final newline, which has to be there. With
  // "x\nloop: restart\n" the match is at 2 of 16 characters, so 7 characters from position 8
  // remain: "restart".
  return out.substr(loop + 6, out.size() - loop - 7);
}

// One command line to refuse. The args leave out the output, which the test appends, and the
// message leaves out the program's name and the newline, since the test compares standard error as
// a whole.
struct BadArguments {
  std::vector<std::string> args;
  std::string message;
};

// GoogleTest prints a parameter with this operator when a case fails; without it the report would
// show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadArguments& c) {
  for (const std::string& arg : c.args) out << arg << ' ';
  return out;
}

class RendererRejects : public ::testing::TestWithParam<BadArguments> {};

// The message is compared in full, so its wording is part of what is fixed here: changing a range
// or a phrase in the renderer means changing the case below. An empty folder afterwards shows that
// the refusal came before any file was made.
TEST_P(RendererRejects, WithStatusTwoAndWritesNothing) {
  TempFolder folder;
  std::vector<std::string> args = GetParam().args;
  // The output goes last and ends in .bmp, so cases without --format are judged by the rules for
  // bmp. It also means a case cannot leave its final flag without a value, as -o would be taken
  // for one.
  args.insert(args.end(), {"-o", (folder / "out.bmp").string()});
  const ProcessResult run = Render(args, folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "torvelin-render: " + GetParam().message + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(folder.Entries().empty());
}

// The sizes in the messages follow from frames of 64 x 64 pixels. At scale 2, 128 frames in a
// strip are 128 x 128 = 16384 pixels wide; in 12 columns they fill 11 rows, giving 1536 x 1408. In
// the largest case scale 5 makes frames of 1280 pixels, so 12 columns and 11 rows give 15360 x
// 14080, about 216 million pixels; scale 6 would give 18432 x 16896, over the cap of 268,435,456.
INSTANTIATE_TEST_SUITE_P(
    Values, RendererRejects,
    ::testing::Values(
        BadArguments{{"--frames", "4", "--loop", "crossfade:8"},
                     "a crossfade of 8 frames does not fit a cycle of 4 frames; allowed is 1..4"},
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
        BadArguments{{"--frames="},
                     "--frames: an empty value is not allowed; give one after = or leave the flag "
                     "out"},
        BadArguments{{"--clear="},
                     "--clear: an empty value is not allowed; give one after = or leave the flag "
                     "out"},
        BadArguments{{"--frames", ""},
                     "--frames: an empty value is not allowed; expected an integer in 1..128"},
        BadArguments{{"--density", "101"},
                     "--density: 101 is not allowed; expected an integer in 1..100"},
        BadArguments{{"--cycle", "1"},
                     "--cycle: 1 is not allowed; expected an integer in 2..100000"},
        BadArguments{{"--palette", "blue"},
                     "--palette: blue is not allowed; expected one of fire, electra, grayscale "
                     "or portal"},
        BadArguments{{"--format", "jpg"},
                     "--format: jpg is not allowed; expected one of bmp, png, png-frames or gif"},
        BadArguments{{"--layout", "diagonal"},
                     "--layout: diagonal is not allowed; expected one of strip, vertical or grid"},
        BadArguments{{"--layout", "grid", "--columns", "0"},
                     "--columns: 0 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--layout", "grid", "--columns", "129"},
                     "--columns: 129 is not allowed; expected an integer in 1..128"},
        BadArguments{{"--columns", "4"}, "--columns is not allowed without --layout grid"},
        // Options that do not apply to the format are refused rather than ignored.
        BadArguments{{"--format", "gif", "--spacing", "3"},
                     "--spacing is not allowed with format gif; expected bmp or png"},
        BadArguments{{"--format", "png-frames", "--layout", "grid"},
                     "--layout is not allowed with format png-frames; expected bmp or png"},
        BadArguments{{"--format", "gif", "--power-of-two"},
                     "--power-of-two is not allowed with format gif; expected bmp, png or "
                     "png-frames"},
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
                     "--json-layout: list is not allowed; expected one of array or hash"},
        BadArguments{{"--json", "--frame-names", "\xff{frame}"},
                     "--frame-names: the text is not UTF-8 at byte 1; the metadata holds UTF-8 "
                     "only"},
        BadArguments{{"--json", "--frame-names", "x"},
                     "frame names \"x\" need {frame}, or every frame gets the same name"},
        // The default limit, and a layout within it.
        BadArguments{{"--frames", "128", "--scale", "2"},
                     "a sheet of 16384 x 128 pixels has a side above the limit of 4096 "
                     "(--max-size; 8192 suits desktop WebGL, 16384 desktop GPUs); --layout grid "
                     "--columns 12 gives 1536 x 1408"},
        BadArguments{{"--frames", "128", "--scale", "4", "--max-size", "16384"},
                     "a sheet of 32768 x 256 pixels has a side above the limit of 16384 "
                     "(--max-size; 8192 suits desktop WebGL, 16384 desktop GPUs); --layout grid "
                     "--columns 12 gives 3072 x 2816"},
        BadArguments{{"--max-size", "16", "--extrude", "32"},
                     "a sheet of 2048 x 128 pixels has a side above the limit of 16 (--max-size; "
                     "8192 suits desktop WebGL, 16384 desktop GPUs); fewer or smaller frames are "
                     "needed, or less room around them than --extrude 32 gives"},
        BadArguments{{"--trim-margin", "2"}, "--trim-margin is not allowed without --trim"},
        BadArguments{{"--format", "gif", "--trim"},
                     "--trim is not allowed with format gif; expected bmp, png or png-frames"},
        // The suggestion keeps within every limit, the total of pixels too.
        BadArguments{{"--width", "256", "--height", "256", "--frames", "128", "--scale", "8",
                      "--max-size", "65535"},
                     "a sheet of 262144 x 2048 pixels has a side above the limit of 65535 "
                     "(--max-size; 8192 suits desktop WebGL, 16384 desktop GPUs); --layout grid "
                     "--columns 12 --scale 5 gives 15360 x 14080"},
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
  // These lines fail in the reading of the flags themselves. Their wording is not pinned, just the
  // form: the program's name in front and a single line in all.
  const std::vector<std::vector<std::string>> cases = {
      {},                            // no output
      {"--frames", "4"},             // no output
      {"--bogus", "-o", out},        // unknown flag
      {"-o", out, "stray"},          // unexpected argument
      {"-o", out, "--frames"},       // missing value
      {"-o", out, "-o", out + "2"},  // the last -o wins: .bmp2 is no format
  };
  for (const auto& args : cases) {
    const ProcessResult run = Render(args, folder.Path());
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    // A reverse search limited to position 0 succeeds there or nowhere, which makes it a test for
    // the beginning of the text.
    EXPECT_EQ(run.err.rfind("torvelin-render: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(folder.Entries().empty()) << ::testing::PrintToString(args);
  }
}

TEST(Renderer, HelpAndVersionExitZero) {
  TempFolder folder;
  // Help is a successful answer, so it belongs on standard output with status 0, where it can be
  // piped, and not among the errors.
  const ProcessResult help = Render({"--help"}, folder.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--output"), std::string::npos);
  const ProcessResult version = Render({"--version"}, folder.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("torvelin-render ") + kVersion + "\n");
}

// A copy of the renderer finds the shipped presets by name where each
// layout puts them; a name only that folder holds proves it was looked in,
// since the source tree's presets are found last.
TEST(Renderer, FindsShippedPresetsByNameBesideItself) {
  struct Layout {
    std::string programFolder;
    std::string presetFolder;
  };
  const Layout layouts[] = {{"bin", "share/torvelin/presets"}, {"unzipped", "unzipped/presets"}};
  const std::filesystem::path renderer(TORVELIN_RENDER_PATH);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.presetFolder);
    TempFolder folder;
    std::filesystem::create_directories(folder / layout.programFolder);
    std::filesystem::create_directories(folder / layout.presetFolder);
    const std::filesystem::path program = folder / layout.programFolder / renderer.filename();
    std::filesystem::copy_file(renderer, program);
    std::filesystem::copy_file(std::filesystem::path(TORVELIN_PRESETS_DIR) / "candle.json",
                               folder / layout.presetFolder / "only-here.json");
    const auto work = folder / "work";
    std::filesystem::create_directory(work);

    const ProcessResult named = Render({"--preset", "only-here", "-o", (work / "a.png").string()},
                                       work, {}, program.string());
    EXPECT_EQ(named.status, 0) << named.err;
    const ProcessResult byPath =
        Render({"--preset", (std::filesystem::path(TORVELIN_PRESETS_DIR) / "candle.json").string(),
                "-o", (work / "b.png").string()},
               work, {}, program.string());
    EXPECT_EQ(byPath.status, 0) << byPath.err;
    EXPECT_EQ(ReadBytes(work / "a.png"), ReadBytes(work / "b.png"));

    // The folder found is the only one looked in: the source tree's
    // campfire is not a name here.
    const ProcessResult unknown = Render({"--preset", "campfire", "-o", (work / "c.png").string()},
                                         work, {}, program.string());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "torvelin-render: --preset: no shipped preset is named campfire; expected one of "
              "only-here, or a preset file's path\n");
    EXPECT_FALSE(std::filesystem::exists(work / "c.png"));
    const ProcessResult help = Render({"--help"}, work, {}, program.string());
    EXPECT_NE(help.out.find("from a shipped preset or a preset file: a bare name (letters, "
                            "digits, - and _ only) is a shipped preset, ./NAME or any other path "
                            "reads a file; the shipped presets: only-here\n"),
              std::string::npos)
        << help.out;
  }
}

TEST(Renderer, DefaultRunWritesA1024By64Strip) {
  TempFolder folder;
  const auto path = folder / "out.bmp";
  const ProcessResult run = Render({"-o", path.string()}, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The size follows from the defaults, 16 frames of 64 x 64 pixels side by side: 16 x 64 = 1024
  // across and 64 down.
  EXPECT_EQ(FileLines(run.out), path.string() + ": 1024 x 64 pixels\n");
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // A BMP has 54 bytes of headers before its pixels here. A row is 1024 x 3 = 3072 bytes, already
  // a multiple of 4, so no padding is added and the file is 54 + 196,608 = 196,662 bytes.
  ASSERT_EQ(bytes.size(), 54u + 1024u * 3u * 64u);
  // Width and height are little-endian numbers at offsets 18 and 22. The two low bytes are enough
  // for these sizes: 1024 is stored as 0, 4 and gives 4 << 8.
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 1024);
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 64);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.bmp"});
}

TEST(Renderer, FailedWriteExitsOneNamingTheFile) {
  TempFolder folder;
  // The parent folder does not exist and the renderer must not create it. The flags are valid, so
  // this is a failed write with status 1 and not a refusal with status 2.
  const auto path = folder / "missing" / "out.bmp";
  const ProcessResult run = Render({"--frames", "2", "-o", path.string()}, folder.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "torvelin-render: Cannot create file " + path.string() +
                         " (No such file or directory)\n");
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(Renderer, ClearedCyclesRepeatExactly) {
  TempFolder folder;
  // With the field cleared, a later cycle has to match an earlier one byte for byte even with a
  // negative seed and radius. Any state carried over from one cycle to the next would show as a
  // difference between the two files.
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
  // Checked first, because two files that are both empty or cut short would compare equal as well.
  // Six frames make rows of 6 x 64 x 3 = 1152 bytes, so the file takes 54 + 73,728 = 73,782 bytes.
  ASSERT_EQ(files[0].size(), 54u + 64u * 6u * 3u * 64u);
  EXPECT_EQ(files[0], files[1]);
}

TEST(Renderer, SaysWhenTheCycleWillNotLoopSeamlessly) {
  TempFolder folder;
  const auto path = folder / "out.png";
  // This first table looks for one sentence of the notes, which a cleared cycle must not draw. The
  // second table below looks for the measured "loop jump" note, which the cleared default cycle
  // does draw.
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
  // What the note suggests loops, as it says: taking any suggestion draws no
  // note, with the loop jump the note gave.
  const struct {
    std::vector<std::string> args;
    size_t suggestions;
  } noted[] = {
      {{}, 2},           // another cycle, a crossfade
      {{"--clear"}, 1},  // a crossfade
      {{"--preset", TORVELIN_PRESETS_DIR "/candle.json", "--loop", "crossfade:8"}, 1},
  };
  for (const auto& c : noted) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", path.string()});
    const ProcessResult run = Render(args, folder.Path());
    // Asserted rather than expected, because without a note there are no suggestions to follow and
    // the rest of the loop would have nothing to check.
    ASSERT_NE(run.err.find("note: loop jump"), std::string::npos) << run.err;
    size_t found = 0;
    // A note may hold several suggestions, so the search goes on one character past each match.
    // The count is compared at the end, or a note that stopped suggesting anything would pass.
    for (size_t at = run.err.find(" gives loop jump "); at != std::string::npos;
         at = run.err.find(" gives loop jump ", at + 1)) {
      // "--cycle 4 gives loop jump 1.21" or "--loop crossfade:2 gives ...".
      const size_t start = run.err.find_last_of(";.", at) + 2;
      // A suggestion starts two characters after the nearest semicolon or full stop before it,
      // which skips the mark and its space, and runs up to " gives". What is left is flags and
      // values in turn, which the loop below reads in pairs.
      std::istringstream words(run.err.substr(start, at - start));
      // Each flag of the suggestion replaces the one given, or is added;
      // or the whole suggestion is pasted after the command (the last of a
      // flag given twice wins).
      std::vector<std::string> replaced = args;
      std::vector<std::string> pasted = args;
      for (std::string flag, value; words >> flag >> value;) {
        // The replaced list models editing the command and the pasted one appending to it. Both
        // have to work, so a flag that was given already is overwritten in the first and repeated
        // in the second.
        const auto given = std::find(replaced.begin(), replaced.end(), flag);
        if (given != replaced.end()) {
          *(given + 1) = value;
        } else {
          replaced.insert(replaced.end(), {flag, value});
        }
        pasted.insert(pasted.end(), {flag, value});
      }
      // The searched text is 17 characters long, so the number follows at once. Four characters
      // are taken, such as 1.21, which assumes a suggested jump below 10 with two decimals.
      const std::string jump = run.err.substr(at + 17, 4);
      for (const auto& suggested : {replaced, pasted}) {
        const ProcessResult taken = Render(suggested, folder.Path());
        EXPECT_EQ(taken.status, 0) << taken.err;
        EXPECT_EQ(taken.err.find("note:"), std::string::npos) << taken.err;
        // The number promised in the note is compared with what a real run prints, so the
        // renderer's suggestion has to measure the very cycle that its flags would produce.
        EXPECT_NE(taken.out.find("loop jump " + jump), std::string::npos)
            << taken.out << " after " << run.err;
      }
      ++found;
    }
    EXPECT_EQ(found, c.suggestions) << run.err;
  }
}

TEST(Renderer, BadPresetExitsTwoWithItsMessageAndWritesNothing) {
  TempFolder folder;
  const auto preset = folder / "bad.json";
  // The unknown key "bogus" makes the preset invalid although its format and version are right.
  // Ignoring it would hide a misspelt setting, so the message has to name it.
  testing::WriteText(preset, R"({"format": "torvelin-preset", "version": 1, "bogus": 1})");
  const ProcessResult run =
      Render({"--preset", preset.string(), "-o", (folder / "out.png").string(), "--save-preset",
              (folder / "saved.json").string()},
             folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("torvelin-render: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("bogus"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // The run asked for a picture and a saved preset too; neither may exist, so the preset has to be
  // read and checked before any output is created.
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"bad.json"});
}

// The first bytes of each format's file. A name without an extension takes
// the format given (PNG by default); an extension that says otherwise is
// refused (see RendererRefuses).
TEST(Renderer, FormatFollowsTheExtensionUnlessGiven) {
  // Each signature is what the format's files begin with. The table covers upper and mixed case in
  // the extension, no extension at all, and a format given along with an extension that agrees
  // with it.
  const struct {
    const char* file;
    std::vector<std::string> args;
    std::string signature;
  } cases[] = {
      {"x.png", {}, "\x89PNG"},
      {"x.bmp", {}, "BM"},
      {"x.gif", {}, "GIF89a"},
      {"x.Gif", {}, "GIF89a"},
      {"x", {}, "\x89PNG"},
      {"x", {"--format", "gif"}, "GIF89a"},
      {"x.PNG", {"--format", "png-frames"}, "\x89PNG"},
      {"x.bmp", {"--format", "bmp"}, "BM"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::vector<std::string> args = {"--frames", "2", "-o", (folder / c.file).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // With png-frames the name given is a pattern. Two frames need one digit, so the first file is
    // x_0.png, and its extension is written in lower case even though the pattern was x.PNG.
    const bool sequence = std::find(c.args.begin(), c.args.end(), "png-frames") != c.args.end();
    const std::vector<uint8_t> bytes = ReadBytes(folder / (sequence ? "x_0.png" : c.file));
    // The minimum keeps the range inside a file shorter than the signature; the shorter string
    // then differs and the case fails instead of reading past the end.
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
  // The lines come in the order of the frames, with the metadata last. Scale 2 turns 64 pixels
  // into 128, and three frames need a single digit in their names.
  EXPECT_EQ(FileLines(frames.out),
            dir + "f_0.png: 128 x 128 pixels\n" + dir + "f_1.png: 128 x 128 pixels\n" + dir +
                "f_2.png: 128 x 128 pixels\n" + dir + "f.json: sprite-sheet metadata\n");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"f_0.png", "f_1.png", "f_2.png", "f.json"}));

  const ProcessResult gif = Render({"--frames", "3", "-o", dir + "a.gif"}, folder.Path());
  EXPECT_EQ(FileLines(gif.out), dir + "a.gif: 64 x 64 pixels, 3 frames of 7 cs\n");
  const ProcessResult grid = Render(
      {"--frames", "3", "--layout", "grid", "--columns", "2", "--border", "1", "-o", dir + "g.png"},
      folder.Path());
  // Three frames in two columns take two rows, so the sheet is 2 x 64 pixels plus a border of 1 on
  // both sides: 130 each way. The empty cell still counts.
  EXPECT_EQ(FileLines(grid.out), dir + "g.png: 130 x 130 pixels\n");
}

// The closing line gives the loop mode, the frame count and the measure the
// library computes for the same cycle.
TEST(Renderer, SaysHowTheCycleEndsAndMeasuresIt) {
  TempFolder folder;
  const std::string out = (folder / "a.gif").string();
  // These settings repeat by hand the flags --frames 10 --clear passed below. The two have to be
  // changed together, or the library would measure another cycle than the program.
  EffectSettings settings;
  settings.frames = 10;
  settings.clearField = true;
  const Palette palette = MakePalette(PaletteKind::Fire);
  const struct {
    std::vector<std::string> args;
    LoopChoice loop;
  } cases[] = {
      {{}, {}},
      {{"--loop", "crossfade:6"}, {LoopMode::Crossfade, 6}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--frames", "10", "--clear", "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const CycleFrames cycle = RenderCycleFrames(settings, palette, 2, c.loop);
    std::ostringstream expected;
    // The expected line is built with two decimals, as the program prints it, so the comparison
    // covers the rounding as well as the measure. The crossfade's length follows its name; a
    // restart has none.
    expected << LoopModeName(c.loop.mode) << (c.loop.mode == LoopMode::Crossfade ? " 6" : "")
             << ", 10 frames, loop jump " << std::fixed << std::setprecision(2) << LoopJump(cycle);
    EXPECT_EQ(LoopLine(run.out), expected.str());
    // Above the visible jump the note on seams gives the same number.
    const bool noted = run.err.find("loop jump") != std::string::npos;
    // The comparison runs both ways: a jump above the threshold must draw the note and one at or
    // below it must not. Taking the threshold from the library keeps the test right if it is
    // changed there.
    EXPECT_EQ(noted, LoopJump(cycle) > kVisibleLoopJump) << run.err;
  }
  // The settings are changed after the loop above has used them, to match the two speed flags of
  // the one-shot. Moving these lines up would alter the cycles measured there.
  settings.ringOuterSpeed = 10;
  settings.ringInnerSpeed = 14;
  const ProcessResult oneShot = Render({"--frames", "10", "--clear", "--outer-speed", "10",
                                        "--inner-speed", "14", "--loop", "one-shot", "-o", out},
                                       folder.Path());
  ASSERT_EQ(oneShot.status, 0) << oneShot.err;
  const size_t frames = RenderCycleFrames(settings, palette, 2, {LoopMode::OneShot, 8}).Count();
  // A one-shot runs on past the 10 frames asked for until the picture is black. A count of 10
  // would mean that no tail was added.
  EXPECT_GT(frames, 10u);
  EXPECT_EQ(LoopLine(oneShot.out),
            "one-shot, " + std::to_string(frames) + " frames, last frame black");
  // The count stands in two places, the file's line and the closing line, and both have to give
  // the number of frames really written, not the number asked for.
  EXPECT_NE(oneShot.out.find(std::to_string(frames) + " frames of 7 cs"), std::string::npos);
  EXPECT_EQ(oneShot.err, "");
}

// Frames made to tile (edges joined) add their edge jump to the closing line,
// as the library measures it, in every loop mode; a join that shows gets a
// note.
TEST(Renderer, FramesThatTileAddTheirEdgeJump) {
  TempFolder folder;
  const std::string out = (folder / "a.png").string();
  const Palette palette = MakePalette(PaletteKind::Fire);
  const struct {
    std::vector<std::string> args;
    // A case states its settings twice, as flags for the program and as changes for the library. A
    // flag added to one has to be added to the other, or the two measure different frames.
    std::function<void(EffectSettings&)> same;  // the settings the flags give
    LoopChoice loop;
  } cases[] = {
      {{"--source-width", "100", "--center-y", "70", "--move-up"},
       [](EffectSettings& s) {
         s.sourceWidth = 100;
         s.sourceCenterY = 70;
         s.moveUp = true;
       },
       {}},
      {{"--center-x", "100", "--loop", "crossfade:4"},
       [](EffectSettings& s) { s.sourceCenterX = 100; },
       {LoopMode::Crossfade, 4}},
      // Without the ring: across joined edges a growing ring keeps drawing.
      {{"--source-width", "40", "--no-ring", "--loop", "one-shot"},
       [](EffectSettings& s) {
         s.sourceWidth = 40;
         s.ringOn = false;
       },
       {LoopMode::OneShot, 8}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--frames", "10", "--clear", "--wrap-x", "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Built afresh in each round, so that what one case changed does not carry over into the next.
    EffectSettings settings;
    settings.frames = 10;
    settings.clearField = true;
    settings.wrapX = true;
    c.same(settings);
    const double edge = EdgeJump(RenderCycleFrames(settings, palette, 2, c.loop));
    std::ostringstream ending;
    ending << ", edge jump " << std::fixed << std::setprecision(2) << edge;
    const std::string line = LoopLine(run.out);
    // The subtraction below is unsigned and would wrap round if the line were shorter than the
    // ending, so a short line stops the test here.
    ASSERT_GE(line.size(), ending.str().size()) << line;
    EXPECT_EQ(line.substr(line.size() - ending.str().size()), ending.str()) << line;
    EXPECT_EQ(line.rfind(LoopModeName(c.loop.mode), 0), 0u) << line;
    const bool noted = run.err.find("edge jump") != std::string::npos;
    // The edge note is held to its own threshold in both directions, apart from the loop note,
    // which the same run may print or not.
    EXPECT_EQ(noted, edge > kVisibleEdgeJump) << run.err;
  }
}

TEST(Renderer, SavesAPresetWithoutRendering) {
  TempFolder folder;
  const auto path = folder / "p.json";
  // No -o is given, which is accepted because --save-preset is an output too. Nothing is rendered,
  // so the text has the preset's line alone and no closing line about the loop.
  const ProcessResult run = Render(
      {"--frames", "7", "--palette", "portal", "--save-preset", path.string()}, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path.string() + ": preset\n");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"p.json"});
  // The file is loaded through the library rather than compared as text, so the test depends on
  // the settings it holds and not on its layout.
  const Preset saved = LoadPreset(path);
  EXPECT_EQ(saved.settings.frames, 7);
  EXPECT_EQ(saved.palette, PaletteKind::Portal);
}

// A preset's anchor serves every export with metadata unless --anchor is
// given (an empty one writes none); without --json it has nowhere to go and
// is no fault; a saved preset keeps it, or --anchor's.
TEST(Renderer, APresetsAnchorServesTheMetadataUnlessAnchorIsGiven) {
  TempFolder folder;
  Preset anchored;
  anchored.settings.frames = 4;
  anchored.anchor = "0.5,1";
  SavePreset(folder / "anchored.json", anchored);
  const std::string preset = (folder / "anchored.json").string();
  const struct {
    std::vector<std::string> args;
    const char* anchor;  // in every frame's entry, "" for none
  } cases[] = {
      {{"--preset", preset, "--json"}, R"({"x":0.5,"y":1.0})"},
      {{"--anchor", "0.25,0", "--preset", preset, "--json"}, R"({"x":0.25,"y":0.0})"},
      {{"--preset", preset, "--anchor", "0,1", "--json"}, R"({"x":0.0,"y":1.0})"},
      {{"--preset", preset, "--anchor", "", "--json"}, ""},
      {{"--frames", "4", "--json"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", (folder / "a.png").string()});
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(ReadText(folder / "a.json"));
    for (const nlohmann::json& frame : json.at("frames")) {
      EXPECT_EQ(frame.contains("anchor") ? frame.at("anchor").dump() : "", c.anchor)
          << args[0] << " " << args[1];
    }
  }
  // A GIF, or a sheet without metadata, has no place for it.
  for (const char* name : {"a.gif", "b.png"}) {
    const ProcessResult run =
        Render({"--preset", preset, "-o", (folder / name).string()}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("anchor"), std::string::npos) << run.err;
  }
  const auto saved = folder / "saved.json";
  ASSERT_EQ(Render({"--preset", preset, "--save-preset", saved.string()}, folder.Path()).status, 0);
  EXPECT_EQ(LoadPreset(saved).anchor, "0.5,1");
  EXPECT_EQ(ReadText(saved), ReadText(folder / "anchored.json"));
  ASSERT_EQ(Render({"--preset", preset, "--anchor", "0,0", "--json", "-o",
                    (folder / "c.png").string(), "--save-preset", saved.string()},
                   folder.Path())
                .status,
            0);
  EXPECT_EQ(LoadPreset(saved).anchor, "0,0");
  // --anchor needs --json, also to be saved: it is held to the same rules.
  ASSERT_EQ(
      Render({"--frames", "4", "--anchor", "0,0", "--save-preset", saved.string()}, folder.Path())
          .status,
      2);
}

// Hostile command lines: each is refused with status 2 before anything is
// rendered or written, and every file already there stays as it was.
struct Hostile {
  // GoogleTest uses this as part of the test's name, so it has to be unique in the table and made
  // of letters and digits.
  const char* name;
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  std::string message;            // part of the one line on standard error
  // "{cwd}" stands for the renderer's working folder, where relative names go.
};

std::ostream& operator<<(std::ostream& out, const Hostile& c) {
  return out << c.name;
}

class RendererRefuses : public ::testing::TestWithParam<Hostile> {};

// What every regular file of `folder` holds.
std::map<std::string, std::vector<uint8_t>> RegularFiles(const std::filesystem::path& folder) {
  // Named pipes and folders are left out, since opening a pipe that nobody writes to would hang
  // the test. The check follows links, so a link to a regular file is listed under its own name
  // with the content of its target.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  return files;
}

TEST_P(RendererRefuses, HostileInputWithStatusTwoAndChangesNothing) {
  TempFolder folder;
  const std::string dir = folder.Path().string();
  testing::WriteText(folder / "old.png", "an old file");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "adir");
  std::filesystem::create_directory_symlink(folder / "adir", folder / "linkdir");
  // Inputs a run reads: a preset, a trimmed one, one with a margin but no
  // trimming, and a palette strip (also through a link).
  SavePreset(folder / "p.json", Preset{});
  Preset trimmed;
  trimmed.trim = {true, 2};
  SavePreset(folder / "trim.json", trimmed);
  testing::WriteText(folder / "margin.json", R"({"format": "torvelin-preset", "version": 3,)"
                                             R"( "trim": {"enabled": false, "margin": 5}})");
  // An anchored preset, and one whose anchor is no point of the frame.
  Preset anchored;
  anchored.anchor = "0.5,1";
  SavePreset(folder / "anchored.json", anchored);
  testing::WriteText(folder / "off.json",
                     R"({"format": "torvelin-preset", "version": 4, "anchor": "2,0"})");
  SavePaletteFile(folder / "pal.png", MakePalette(PaletteKind::Portal), "portal");
  std::filesystem::create_symlink(folder / "pal.png", folder / "palink.png");
  SavePaletteFile(folder / "g_1.png", MakePalette(PaletteKind::Fire), "fire");
  const auto files = RegularFiles(folder.Path());
  std::vector<std::string> args;
  for (std::string arg : GetParam().args) {
    if (const size_t at = arg.find("{dir}"); at != std::string::npos) arg.replace(at, 5, dir);
    if (const size_t at = arg.find("{cwd}"); at != std::string::npos) {
      arg.replace(at, 5, std::filesystem::current_path().string());
    }
    args.push_back(arg);
  }
  std::string message = GetParam().message;
  for (size_t at = message.find("{dir}"); at != std::string::npos; at = message.find("{dir}")) {
    message.replace(at, 5, dir);
  }
  const auto before = folder.Entries();
  const ProcessResult run = Render(args, folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_EQ(RegularFiles(folder.Path()), files);
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererRefuses,
    ::testing::Values(
        Hostile{"EmptyOutput", {"-o", ""}, "--output: an empty name is not allowed"},
        Hostile{"EmptyPreset", {"--save-preset", ""}, "--save-preset: an empty name"},
        Hostile{"EmptyPresetToLoad",
                {"--preset", "", "-o", "{dir}/out.png"},
                "--preset: an empty name is not allowed; expected a shipped preset's name or a "
                "preset file"},
        Hostile{"PresetAndSheetSameName",
                {"-o", "{dir}/old.png", "--save-preset", "{dir}/old.png"},
                "--save-preset and -o {dir}/old.png would both write"},
        Hostile{"PresetOverMetadata",
                {"-o", "{dir}/b.png", "--json", "--save-preset", "{dir}/b.json"},
                "--save-preset and --json would both write"},
        Hostile{
            "PresetOverAFrame",
            {"--format", "png-frames", "-o", "{dir}/f.png", "--save-preset", "{dir}/./f_07.png"},
            "would both write"},
        // Two spellings of one new file, relative, absolute or through a link.
        Hostile{"NewSheetAndPaletteSpelledTwoWays",
                {"-o", "new.png", "--save-palette", "./new.png"},
                "--save-palette and -o new.png would both write"},
        Hostile{"NewMetadataAndPresetSpelledTwoWays",
                {"-o", "new.png", "--json", "--save-preset", "./new.json"},
                "--save-preset and --json would both write"},
        Hostile{"NewFileRelativeAndAbsolute",
                {"-o", "new.png", "--save-palette", "{cwd}/new.png"},
                "--save-palette and -o new.png would both write"},
        Hostile{"NewFileThroughALinkedFolder",
                {"-o", "{dir}/adir/new.png", "--save-palette", "{dir}/linkdir/new.png"},
                "would both write"},
        // A one-shot's frame files are checked by the names it really writes
        // (35 here), once it is rendered and before anything is written.
        Hostile{"OneShotFrameUnderThePalette",
                {"--frames", "8", "--loop", "one-shot", "--format", "png-frames", "-o",
                 "{dir}/g.png", "--save-palette", "{dir}/g_20.png"},
                "--save-palette and -o {dir}/g.png would both write"},
        // A preset that would not render is not saved.
        Hostile{"PresetWhoseCrossfadeOutrunsItsCycle",
                {"--frames", "4", "--loop", "crossfade:8", "--save-preset", "{dir}/cf.json"},
                "a crossfade of 8 frames does not fit a cycle of 4 frames"},
        Hostile{"Device", {"-o", "/dev/null"}, "/dev/null is not a regular file"},
        Hostile{"Fifo", {"-o", "{dir}/fifo"}, "fifo is not a regular file"},
        Hostile{"LinkToFolder", {"-o", "{dir}/linkdir"}, "linkdir is a folder"},
        Hostile{"Folder", {"-o", "{dir}/adir"}, "adir is a folder"},
        Hostile{"UnknownExtension",
                {"-o", "{dir}/a.jpg"},
                ".jpg is not a format this program writes; expected .bmp, .png or .gif"},
        Hostile{"ExtensionAgainstFormat",
                {"-o", "{dir}/x.png", "--format", "gif"},
                "--format gif writes .gif files, but -o {dir}/x.png ends in .png"},
        Hostile{"SwitchedOffAndTuned",
                {"--no-sparks", "--sparks", "5", "-o", "{dir}/a.png"},
                "--no-sparks and --sparks contradict each other"},
        Hostile{"SwitchedOffWithValue",
                {"--no-ring=true", "--density", "20", "-o", "{dir}/a.png"},
                "--no-ring and --density contradict each other"},
        Hostile{"SwitchValueUnknown", {"--clear=maybe", "-o", "{dir}/a.png"}, "--clear"},
        Hostile{"PresetThatCannotRun",
                {"--height", "5", "--move-up", "--save-preset", "{dir}/p.json"},
                "Move Up needs a field at least 6 rows high"},
        Hostile{
            "StandardOutputWithMetadata", {"-o", "-", "--json"}, "--json is not allowed with -o -"},
        Hostile{"StandardOutputWithFrames",
                {"-o", "-", "--format", "png-frames"},
                "-o - is not allowed with format png-frames"},
        Hostile{"PresetFifo",
                {"--preset", "{dir}/fifo", "-o", "{dir}/a.png"},
                "--preset: Cannot read preset file {dir}/fifo: it is not a regular file"},
        // A value with a newline in it is shown escaped, on the message's one line.
        Hostile{"PresetWithANewline",
                {"--preset", "{dir}/a\nb.json", "-o", "{dir}/a.png"},
                "--preset: Cannot read preset file {dir}/a\\u000ab.json: No such file"},
        Hostile{"PaletteWithANewline",
                {"--palette", "fire\nportal", "-o", "{dir}/a.png"},
                "--palette: fire\\u000aportal is not allowed"},
        Hostile{"LoopWithAnEqualsSign",
                {"--loop", "crossfade=500", "-o", "{dir}/a.png"},
                "--loop: crossfade=500 is not allowed; expected restart, crossfade, crossfade:N (N "
                "in 1..128) or one-shot"},
        Hostile{"PresetDevice",
                {"--preset", "/dev/zero", "-o", "{dir}/a.png"},
                "Cannot read preset file /dev/zero: it is not a regular file"},
        Hostile{"MetadataCannotNameTheSheet", {"--json", "-o", "{dir}/\xff.png"}, "is not UTF-8"},
        // No output replaces a file the run reads, by any spelling or link.
        Hostile{"MetadataOverThePresetRead",
                {"--preset", "{dir}/p.json", "-o", "{dir}/p.png", "--json"},
                "--json would write {dir}/p.json, which is the file --preset reads; a run never "
                "replaces a file it reads"},
        Hostile{"SheetOverThePaletteRead",
                {"--palette-file", "{dir}/pal.png", "-o", "{dir}/pal.png"},
                "-o {dir}/pal.png names the file --palette-file reads"},
        Hostile{"PresetSavedOverThePresetRead",
                {"--preset", "{dir}/p.json", "--frames", "9", "--save-preset", "{dir}/./p.json"},
                "which is the file --preset reads"},
        Hostile{"PaletteSavedOverThePaletteReadThroughALink",
                {"--palette-file", "{dir}/palink.png", "--save-palette", "{dir}/pal.png"},
                "which is the file --palette-file reads"},
        Hostile{"FrameOverThePaletteRead",
                {"--palette-file", "{dir}/g_1.png", "--format", "png-frames", "--frames", "3", "-o",
                 "{dir}/g.png"},
                "-o {dir}/g.png would write {dir}/g_1.png, which is the file --palette-file "
                "reads"},
        // Split sheets are named once the frames are known, and checked then.
        Hostile{"SplitSheetOverThePaletteRead",
                {"--palette-file", "{dir}/g_1.png", "--split", "--max-size", "64", "--frames", "3",
                 "--json", "-o", "{dir}/g.png"},
                "-o {dir}/g.png would write {dir}/g_1.png, which is the file --palette-file "
                "reads"},
        Hostile{"SplitSheetUnderTheSavedPalette",
                {"--split", "--max-size", "64", "--frames", "3", "--json", "-o", "{dir}/s.png",
                 "--save-palette", "{dir}/s_2.png"},
                "--save-palette and -o {dir}/s.png would both write"},
        Hostile{"SplitMetadataUnderTheSavedPreset",
                {"--split", "--max-size", "64", "--frames", "3", "--godot", "-o", "{dir}/s.png",
                 "--save-preset", "{dir}/s.tres"},
                "--save-preset and --godot would both write"},
        Hostile{"AnchorOutsideTheFrame",
                {"--anchor", "1.5,0", "--json", "-o", "{dir}/a.png"},
                "--anchor: \"1.5,0\" is not X,Y; expected two fractions of the frame from 0 to 1"},
        Hostile{"VariantsWithoutMetadata",
                {"--variants", "2", "-o", "{dir}/a.png"},
                "--variants is not allowed without --json or --godot"},
        Hostile{"VariantsOfAGif",
                {"--variants", "2", "-o", "{dir}/a.gif"},
                "--variants is not allowed with format gif; expected bmp or png"},
        Hostile{"TooManyVariants",
                {"--variants", "65", "--json", "-o", "{dir}/a.png"},
                "--variants: 65 is not allowed; expected an integer in 1..64"},
        // --pack: each preset as it is, on one PNG sheet with metadata.
        Hostile{"PackOfOne",
                {"--pack", "campfire", "--json", "-o", "{dir}/a.png"},
                "--pack needs at least 2 presets; 1 given"},
        Hostile{"PackWithAPreset",
                {"--preset", "{dir}/p.json", "--pack", "campfire", "torch", "--json", "-o",
                 "{dir}/a.png"},
                "--preset is not allowed with --pack; each preset holds its own settings"},
        Hostile{"PackWithVariants",
                {"--pack", "campfire", "torch", "--variants", "2", "--json", "-o", "{dir}/a.png"},
                "--variants is not allowed with --pack"},
        Hostile{"PackWithASetting",
                {"--pack", "campfire", "torch", "--fps", "30", "--json", "-o", "{dir}/a.png"},
                "--fps is not allowed with --pack"},
        Hostile{"PackSplit",
                {"--pack", "campfire", "torch", "--split", "--json", "-o", "{dir}/a.png"},
                "--split is not allowed with --pack; the presets are packed on one sheet"},
        Hostile{"PackExtruded",
                {"--pack", "campfire", "torch", "--extrude", "1", "--json", "-o", "{dir}/a.png"},
                "--extrude is not allowed with --pack; the packer places every frame"},
        Hostile{"PackLaidOut",
                {"--pack", "campfire", "torch", "--layout", "grid", "--json", "-o", "{dir}/a.png"},
                "--layout is not allowed with --pack; the packer places every frame"},
        Hostile{"PackIndexed",
                {"--pack", "campfire", "torch", "--indexed", "--json", "-o", "{dir}/a.png"},
                "--indexed is not allowed with --pack; the presets' palettes differ"},
        Hostile{"PackAsAGif",
                {"--pack", "campfire", "torch", "-o", "{dir}/a.gif"},
                "--pack is not allowed with format gif; expected png"},
        Hostile{"PackAsFrameFiles",
                {"--pack", "campfire", "torch", "--format", "png-frames", "--json", "-o",
                 "{dir}/a.png"},
                "--pack is not allowed with format png-frames; expected png"},
        Hostile{"PackWithoutMetadata",
                {"--pack", "campfire", "torch", "-o", "{dir}/a.png"},
                "--pack is not allowed without --json or --godot"},
        Hostile{"PackOfAPresetThatDoesNotLoad",
                {"--pack", "campfire", "{dir}/margin.json", "--json", "-o", "{dir}/a.png"},
                "--pack: {dir}/margin.json: trim.margin: 5 is not allowed"},
        Hostile{"PackOfAMissingFile",
                {"--pack", "campfire", "{dir}/none.json", "--json", "-o", "{dir}/a.png"},
                "--pack: Cannot read preset file {dir}/none.json"},
        Hostile{"PackOfAFifo",
                {"--pack", "{dir}/fifo", "campfire", "--json", "-o", "{dir}/a.png"},
                "it is not a regular file"},
        Hostile{"PackOfAnUnknownName",
                {"--pack", "campfire", "bonfire", "--json", "-o", "{dir}/a.png"},
                "--pack: no shipped preset is named bonfire"},
        Hostile{"PackOfOneNameTwice",
                {"--pack", "campfire", "campfire", "--json", "-o", "{dir}/a.png"},
                "two presets are named campfire"},
        Hostile{"PackMetadataOverAPresetRead",
                {"--pack", "{dir}/p.json", "{dir}/trim.json", "--json", "-o", "{dir}/p.png"},
                "which is the file --pack reads"},
        Hostile{"GodotVersionWithoutGodot",
                {"--godot-version", "4", "--json", "-o", "{dir}/a.png"},
                "--godot-version is not allowed without --godot"},
        // An option asked for where it does not apply is refused at its
        // default value too.
        Hostile{"DefaultSpacingForAGif",
                {"--format", "gif", "--spacing", "0", "-o", "{dir}/a.gif"},
                "--spacing is not allowed with format gif; expected bmp or png"},
        Hostile{"DefaultMaxSizeForAGif",
                {"--max-size", "4096", "-o", "{dir}/a.gif"},
                "--max-size is not allowed with format gif; expected bmp or png"},
        Hostile{"DefaultJsonLayoutWithoutJson",
                {"--json-layout", "array", "-o", "{dir}/a.png"},
                "--json-layout is not allowed without --json"},
        Hostile{"ZeroMarginWithoutTrim",
                {"--trim-margin", "0", "-o", "{dir}/a.png"},
                "--trim-margin is not allowed without --trim"},
        // The flag typed is the one named, not what a preset turned on.
        Hostile{"ZeroMarginAfterATrimmedPresetForAGif",
                {"--preset", "{dir}/trim.json", "--trim-margin", "0", "-o", "{dir}/a.gif"},
                "--trim-margin is not allowed with format gif; expected bmp, png or png-frames"},
        Hostile{"MarginAfterTrimmingTurnedOff",
                {"--preset", "{dir}/trim.json", "--trim=false", "--trim-margin", "3", "-o",
                 "{dir}/a.png"},
                "--trim-margin is not allowed without --trim"},
        Hostile{"PresetWithAnAnchorOffTheFrame",
                {"--preset", "{dir}/off.json", "--json", "-o", "{dir}/a.png"},
                "{dir}/off.json: anchor: \"2,0\" is not allowed; expected \"X,Y\", two "
                "fractions of the frame from 0 to 1"},
        Hostile{"PackedPresetWithAnAnchorOffTheFrame",
                {"--pack", "campfire", "{dir}/off.json", "--json", "-o", "{dir}/a.png"},
                "--pack: {dir}/off.json: anchor: \"2,0\" is not allowed"},
        Hostile{"PackedPresetWithAnAnchorButNoAnchorAsked",
                {"--pack", "campfire", "{dir}/anchored.json", "--json", "-o", "{dir}/a.png"},
                "--pack: {dir}/anchored.json: the preset holds the anchor 0.5,1; a packed sheet "
                "has one anchor for all its animations: give it with --anchor"},
        Hostile{"PresetWithAMarginButNoTrimming",
                {"--preset", "{dir}/margin.json", "-o", "{dir}/a.png"},
                "{dir}/margin.json: trim.margin: 5 is not allowed; expected 0 while trimming is "
                "off"}),
    [](const ::testing::TestParamInfo<Hostile>& param) { return std::string(param.param.name); });

TEST(Renderer, SwitchSetToFalseIsLeftOff) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  // Four runs make two pairs: a switch set to false against no switch at all, and a switch set to
  // true or 1 against the bare flag.
  ASSERT_EQ(Render({"--clear=false", "--no-ring=false", "-o", dir + "a.bmp"}, folder.Path()).status,
            0);
  ASSERT_EQ(Render({"-o", dir + "b.bmp"}, folder.Path()).status, 0);
  ASSERT_EQ(Render({"--clear=true", "--no-ring=1", "-o", dir + "c.bmp"}, folder.Path()).status, 0);
  ASSERT_EQ(Render({"--clear", "--no-ring", "-o", dir + "d.bmp"}, folder.Path()).status, 0);
  EXPECT_EQ(ReadBytes(folder / "a.bmp"), ReadBytes(folder / "b.bmp"));
  EXPECT_EQ(ReadBytes(folder / "c.bmp"), ReadBytes(folder / "d.bmp"));
  // Without this the test would also pass if the switches had no effect, since the four files
  // would then be equal.
  EXPECT_NE(ReadBytes(folder / "a.bmp"), ReadBytes(folder / "c.bmp"));
}

// However long a cycle runs and however large the file, the renderer holds
// the frames as heat and writes the file as it encodes it: its memory stays
// within the file's size plus 64 MB.
TEST(Renderer, MemoryStaysWithinTheFileSizePlus64MB) {
  // GCC names the address sanitizer with a macro, clang through a feature.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory is counted too";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's own memory is counted too";
#endif
#endif
  if (std::string(TORVELIN_RENDER_EMULATOR).size() > 0) {
    GTEST_SKIP() << "the emulator's own memory is counted too";
  }
  // 256 x 256, a long cycle, and a decay that keeps a one-shot burning for
  // its longest tail (384 frames in all).
  const std::vector<std::string> large = {"--width", "256", "--height", "256", "--frames", "128"};
  // A packed sheet takes its presets' own sizes: four at the largest
  // scale make a sheet of 5120 x 6144 pixels.
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool ownSize = false;
  } cases[] = {
      {"one-shot grid sheet",
       {"--decay", "1", "--loop", "one-shot", "--layout", "grid", "--max-size", "65535", "-o",
        "s.png"}},
      {"one-shot GIF", {"--decay", "1", "--loop", "one-shot", "-o", "a.gif"}},
      {"long crossfade GIF", {"--loop", "crossfade:128", "--scale", "3", "-o", "c.gif"}},
      {"packed sheet",
       {"--pack", "torch", "campfire", "explosion", "candle", "--scale", "8", "--max-size", "65535",
        "--json", "-o", "p.png"},
       true},
      // 4096 x 4096 RGBA, 64 MB of rows, whose trials compress bands of
      // them side by side: a few bands are held, never the picture.
      {"optimized sheet",
       {"--width", "256", "--height", "256", "--frames", "64", "--layout", "grid", "--scale", "2",
        "--transparent", "--optimize", "-o", "o.png"},
       true},
  };
  constexpr int64_t kAllowance = int64_t{64} << 20;
  for (const auto& c : cases) {
    TempFolder folder;
    std::vector<std::string> args = c.ownSize ? std::vector<std::string>{} : large;
    for (const std::string& arg : c.args) {
      args.push_back(arg.find('.') != std::string::npos ? (folder / arg).string() : arg);
    }
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto fileBytes = static_cast<int64_t>(std::filesystem::file_size(folder / c.args.back()));
    EXPECT_LE(run.peakBytes, fileBytes + kAllowance)
        << c.name << ": " << run.peakBytes / 1048576 << " MB for a file of " << fileBytes / 1048576
        << " MB";
  }
}

TEST(Renderer, StandardOutputTakesTheSameBytesAsAFile) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  ASSERT_EQ(Render({"--clear", "-o", dir + "a.gif"}, folder.Path()).status, 0);
  // The shell does the redirecting here, since Render sends standard output to a file of its own.
  // The format has to be given because "-" has no extension to take it from.
  const std::string command =
      RendererCommandLine("--clear --format gif -o - > " + dir + "piped.gif 2> " + dir + "e");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(folder / "piped.gif"), ReadBytes(folder / "a.gif"));
  // A pipe that cannot take the picture is a failed write.
  const std::string full = RendererCommandLine("--format gif -o - > /dev/full 2> " + dir + "e");
  const int status = std::system(full.c_str());
  // system returns a wait status, not an exit status, so it has to be unpacked, and a shell ended
  // by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadText(folder / "e").find("Cannot create file standard output"), std::string::npos);
}

// A one-shot of 8 frames runs on to 35, named g_00 ... g_34: g_5 is no
// frame's name, and a folder at g_30.png is found before anything is written.
TEST(Renderer, OneShotFrameFilesAreCheckedByTheNamesWritten) {
  TempFolder folder;
  const std::vector<std::string> oneShot = {
      "--frames", "8",          "--loop", "one-shot",
      "--format", "png-frames", "-o",     (folder / "g.png").string()};
  std::vector<std::string> args = oneShot;
  args.insert(args.end(), {"--save-palette", (folder / "g_5.png").string()});
  const ProcessResult run = Render(args, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The palette g_5.png and the frame g_05.png exist side by side. A check that numbered the
  // frames by the 8 asked for would take one digit and refuse this run for nothing.
  EXPECT_TRUE(std::filesystem::exists(folder / "g_05.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "g_34.png"));
  // The palette: a PNG 256 pixels wide (IHDR's width, big-endian).
  const std::vector<uint8_t> palette = ReadBytes(folder / "g_5.png");
  // The width starts at byte 16, after the 8 bytes of the signature and the 4 each of the first
  // chunk's length and type. Its bytes 0, 0, 1, 0 make 256, so this is the palette strip and not a
  // frame 64 pixels wide.
  ASSERT_GT(palette.size(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 16, palette.begin() + 20),
            (std::vector<uint8_t>{0, 0, 1, 0}));

  TempFolder other;
  std::filesystem::create_directory(other / "g_30.png");
  args = oneShot;
  // Index 7 is the value after -o in the list above; adding a flag in front of it would move it.
  // The first part's --save-palette is gone because args starts again from the plain list.
  args[7] = (other / "g.png").string();
  const ProcessResult refused = Render(args, other.Path());
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_NE(refused.err.find("g_30.png is a folder"), std::string::npos) << refused.err;
  // The folder in the way belongs to a frame far down the row. Finding it while writing would have
  // left the 30 frames before it behind.
  EXPECT_EQ(other.Entries(), std::set<std::string>{"g_30.png"});
}

TEST(Renderer, StandardOutputStaysEmptyWhenAnotherFileFails) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  // The preset's folder does not exist, so saving it fails. Bytes sent down a pipe cannot be taken
  // back, so the picture has to wait until the other file has succeeded.
  const std::string command = RendererCommandLine(
      "--format gif -o - --save-preset " + dir + "missing/p.json > " + dir + "out 2> " + dir + "e");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadText(folder / "e").find("Cannot create file"), std::string::npos);
  // The shell creates this file before the renderer starts, so it exists in any case and what
  // counts is that it holds no bytes.
  EXPECT_TRUE(ReadBytes(folder / "out").empty());
}

TEST(Renderer, LinkToAFileWritesThatFileAndKeepsTheLink) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  testing::WriteText(folder / "real" / "sheet.png", "old");
  std::filesystem::create_symlink(folder / "real" / "sheet.png", folder / "link.png");
  const ProcessResult run = Render({"-o", (folder / "link.png").string()}, folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Renaming a finished file over the link would replace the link itself and leave the old sheet
  // behind it, so the link has to be resolved before anything is put in place.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.png"));
  const auto bytes = ReadBytes(folder / "real" / "sheet.png");
  ASSERT_GT(bytes.size(), 8u);
  // The first byte of a PNG is not a letter, so the comparison starts at the second. The old text
  // "old" is too short to pass the size check above.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"link.png", "real"}));
}

TEST(Renderer, TheLongestNameTheFileSystemTakesWorks) {
  TempFolder folder;
  // Linux file systems commonly allow 255 bytes in one name. A temporary name made by adding to
  // this one would be too long, so the hidden file written first needs a name that does not grow
  // with the output's.
  const std::string name = std::string(251, 'n') + ".png";  // 255 bytes
  const ProcessResult run = Render({"-o", (folder / name).string()}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.Entries(), std::set<std::string>{name});
}

TEST(Renderer, AFailureAfterRenderingKeepsEveryOldFile) {
  TempFolder folder;
  testing::WriteText(folder / "k.png", "old sheet");
  // The sheet could be written and the preset could not. The outputs of a run go together, so the
  // failure of one must leave the old content of the other in place.
  const ProcessResult run = Render({"-o", (folder / "k.png").string(), "--save-preset",
                                    (folder / "missing" / "p.json").string()},
                                   folder.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot create file"), std::string::npos) << run.err;
  const auto bytes = ReadBytes(folder / "k.png");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old sheet");
  // The listing shows that the new sheet, which was ready by then, did not stay behind under a
  // hidden name either.
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"k.png"});
}

// Killed at any moment, an export of many files leaves every file whole (old
// or new); what it may leave hidden is removed by the next run.
TEST(Renderer, AKilledExportLeavesWholeFilesAndTheNextRunCleansUp) {
  TempFolder folder;
  const std::string pattern = (folder / "f.png").string();
  const std::vector<std::string> base = {"--format", "png-frames", "--frames", "128",
                                         "--scale",  "4",          "-o",       pattern};
  // A complete first run gives 128 old files, so from here on a frame that is missing would mean
  // that one was removed before its replacement was there.
  ASSERT_EQ(Render(base, folder.Path()).status, 0);
  // The waits grow from 0 to 210 ms in steps of 30 ms, so the kills fall at different stages:
  // starting up, rendering, writing or putting files in place. A new seed in each round gives the
  // run different pictures to write.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<std::string> args = {"--seed", std::to_string(attempt)};
    args.insert(args.end(), base.begin(), base.end());
    std::vector<std::string> argv = RendererCommand(args);
    std::vector<char*> pointers = Pointers(argv);
    pid_t pid = 0;
    // Render waits for the end of its child, so the spawn is done by hand here. After the kill the
    // child is waited for before the folder is read, so that no write is still going on and no
    // zombie is left.
    ASSERT_EQ(posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ), 0);
    ::usleep(static_cast<useconds_t>(30000 * attempt));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    size_t frames = 0;
    for (const std::string& name : folder.Entries()) {
      // Names with a leading dot are the unfinished files a killed run may leave. They are left
      // out of the count and are looked for after the last, complete run.
      if (name.front() == '.') continue;
      ++frames;
      const auto bytes = ReadBytes(folder / name);
      ASSERT_GE(bytes.size(), 12u) << name;
      // A whole PNG ends with its IEND chunk.
      EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND") << name;
    }
    EXPECT_EQ(frames, 128u);
  }
  // Nothing cleans up between the attempts, so this run meets whatever the last kills left and has
  // to remove it along with writing its own files.
  ASSERT_EQ(Render(base, folder.Path()).status, 0);
  for (const std::string& name : folder.Entries()) EXPECT_NE(name.front(), '.') << name;
}

// The palette goes into the file as it would from the window: each pixel
// is its heat through the palette, and the GIF's colour table is the palette.
TEST(Renderer, ImportedPaletteColoursTheFramesAndCanBeSavedAgain) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  // Three colours are spread over heats 0 to 255, so the middle one belongs at 127.5 and is placed
  // at 128, as the stops compared below show.
  testing::WriteText(folder / "in.pal",
                     "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n0 90 200\r\n250 250 250\r\n");
  const ProcessResult run =
      Render({"--frames", "2", "--palette-file", dir + "in.pal", "-o", dir + "a.bmp",
              "--save-palette", dir + "out.hex", "--save-preset", dir + "p.json"},
             folder.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The text is compared whole, so the order of the lines is fixed as well: picture, preset,
  // palette and then the loop. Two frames of 64 pixels make the strip 128 wide.
  EXPECT_EQ(run.out,
            dir + "a.bmp: 128 x 64 pixels\n" + dir + "p.json: preset\n" + dir +
                "out.hex: palette, 256 colours\nloop: restart, 2 frames, loop jump 1.00\n");
  const Preset saved = LoadPreset(folder / "p.json");
  ASSERT_TRUE(saved.palette.IsCustom());
  // The palette's name is the file's name without its extension, as this format has no name inside
  // it.
  EXPECT_EQ(saved.palette.custom->name, "in");
  EXPECT_EQ(saved.palette.custom->stops,
            (std::vector<ColorStop>{{0, 0, 0, 0}, {128, 0, 90, 200}, {255, 250, 250, 250}}));

  // The same strip from the saved palette file and from the preset.
  const ProcessResult again = Render(
      {"--frames", "2", "--palette-file", dir + "out.hex", "-o", dir + "b.bmp"}, folder.Path());
  // The hex file spells out 256 colours where the original had 3, so equal pictures show that
  // writing the colours out loses nothing of what the stops gave.
  ASSERT_EQ(again.status, 0) << again.err;
  const ProcessResult fromPreset =
      Render({"--preset", dir + "p.json", "-o", dir + "c.bmp"}, folder.Path());
  ASSERT_EQ(fromPreset.status, 0) << fromPreset.err;
  EXPECT_EQ(ReadBytes(folder / "a.bmp"), ReadBytes(folder / "b.bmp"));
  EXPECT_EQ(ReadBytes(folder / "a.bmp"), ReadBytes(folder / "c.bmp"));
  const std::string hex = ReadText(folder / "out.hex");
  // Between heat 0 and the stop at 128 the colours are interpolated: at heat 1 green is 90 / 128 =
  // 0.70 and blue 200 / 128 = 1.56, which round to 1 and 2, hence 000102. The last colour, 250
  // three times, is fafafa.
  EXPECT_TRUE(hex.starts_with("000000\n000102\n")) << hex.substr(0, 30);
  EXPECT_TRUE(hex.ends_with("\nfafafa\n"));
}

TEST(Renderer, BadPaletteFileExitsTwoAndWritesNothing) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  testing::WriteText(folder / "bad.gpl", "GIMP Palette\n0 0 0\n1 2 3 4\n9 9\n");
  const ProcessResult run = Render(
      {"--palette-file", dir + "bad.gpl", "-o", dir + "a.png", "--save-palette", dir + "p.gpl"},
      folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "torvelin-render: --palette-file: " + dir +
                         "bad.gpl: line 4 \"9 9\": expected three numbers 0..255 (red green "
                         "blue), then a name\n");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"bad.gpl"}));
}

// A preset or palette file too large to load again (a long palette name,
// which UTF-8 and JSON's escapes may write longer still) is refused before
// anything is rendered or written, naming the limit; nothing is shortened.
TEST(Renderer, RefusesToSaveWhatWouldNotLoadAgain) {
  TempFolder folder;
  const std::string dir = folder.Path().string() + "/";
  // 600,000 bytes read as Latin-1 become 1,200,000 in UTF-8; 200,000
  // control bytes become "\u0001" each in JSON.
  testing::WriteText(folder / "long.gpl", "GIMP Palette\nName: " + std::string(600000, '\xe9') +
                                              "\n0 0 0\n255 255 255\n");
  testing::WriteText(folder / "ctrl.gpl",
                     "GIMP Palette\nName: " + std::string(200000, '\x01') + "\n0 0 0\n");
  // Two cases share this text and differ in the size that follows it. The name is counted in its
  // own bytes, so the 200,000 control bytes are reported as such although JSON writes 1,200,000
  // characters for them.
  const std::string presetTooLarge =
      "more than the 1 MiB a preset file may hold; its palette's name alone is ";
  // The long name appears twice for each kind of file, so that the beginning of a message and its
  // reason are checked apart. The sizes show what is measured: of the 1,205,300 bytes of the
  // palette file, 5300 are not the name.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--palette-file", dir + "long.gpl", "--save-preset", dir + "p.json"},
       "--save-preset: " + dir + "p.json: the preset would take 1200"},
      {{"--palette-file", dir + "long.gpl", "--save-preset", dir + "p.json"},
       presetTooLarge + "1200000 bytes"},
      {{"--palette-file", dir + "ctrl.gpl", "-o", dir + "a.png", "--save-preset", dir + "p.json"},
       presetTooLarge + "200000 bytes"},
      {{"--palette-file", dir + "long.gpl", "--save-palette", dir + "p.gpl"},
       "--save-palette: " + dir + "p.gpl: the palette file would take 1205300 bytes"},
      {{"--palette-file", dir + "long.gpl", "--save-palette", dir + "p.gpl"},
       "more than the 1 MiB a palette file may hold; its name alone is 1200000 bytes"},
  };
  const auto before = folder.Entries();
  for (const auto& c : cases) {
    const ProcessResult run = Render(c.args, folder.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    // The report is cut at 300 characters, so that a failing case does not print a name of a
    // megabyte.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 300);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 300);
    EXPECT_EQ(folder.Entries(), before);
  }
  // A file without the name is no larger than ever.
  const ProcessResult hex =
      Render({"--palette-file", dir + "long.gpl", "--save-palette", dir + "p.hex"}, folder.Path());
  // The hex form holds colours and no name, so the same palette saves without trouble. It shows
  // that the limit is on the size of the file written, not on the palette read.
  EXPECT_EQ(hex.status, 0) << hex.err.substr(0, 300);
}

// Binary on a terminal garbles it: refused, with what to do instead.
TEST(Renderer, RefusesToWriteAPictureToATerminal) {
  // A pseudo-terminal gives the test a real terminal device to hand over. O_NOCTTY keeps it from
  // becoming the controlling terminal of the test, and the far end can be opened only after it was
  // granted and unlocked.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  TempFolder folder;
  const std::string errPath = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The far end of the pair becomes the child's standard output, which is why this test spawns by
  // itself: Render would put a regular file there and the refusal would not be triggered.
  posix_spawn_file_actions_addopen(&actions, 1, ::ptsname(terminal), O_WRONLY | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argv = RendererCommand({"--format", "gif", "-o", "-"});
  std::vector<char*> pointers = Pointers(argv);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The terminal is read while the renderer runs, so that one that writes
  // to it never waits for room.
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  // Counts what arrives on the terminal. The expected text of the error goes to a file, so the
  // count has to remain 0.
  size_t shown = 0;
  int status = 0;
  // With WNOHANG the call returns 0 as long as the child runs. Between two looks the inner loop
  // reads until nothing is waiting, which the non-blocking descriptor reports as an error instead
  // of stopping there.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    char bytes[4096];
    for (ssize_t got; (got = ::read(terminal, bytes, sizeof bytes)) > 0;) {
      shown += static_cast<size_t>(got);
    }
    ::usleep(10000);
  }
  ::close(terminal);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadText(errPath),
            "torvelin-render: -o - is not allowed when standard output is a terminal; redirect "
            "it to a file or a pipe (-o - > fire.png)\n");
  EXPECT_EQ(shown, 0u) << "bytes reached the terminal";
}

// Cycles too short for a loop jump, and fields whose columns mostly match,
// are worded so that each number means what it says: one frame has no jump,
// two frames (which always measure 1) draw no note, and an edge jump is a
// number, held against the mean step where the median step is 0.
TEST(Renderer, DegenerateCyclesAreWordedSoundly) {
  TempFolder folder;
  const std::string out = (folder / "a.png").string();
  const struct {
    std::vector<std::string> args;
    // With whole set, this is the entire closing line. Otherwise it is the text before a number
    // that is not fixed here, and the form of that number is checked separately.
    std::string line;  // the closing line, or its start when it ends in a measure
    bool whole;
  } cases[] = {
      {{"--frames", "1"}, "restart, 1 frame, no loop jump (a single frame does not change)", true},
      {{"--frames", "1", "--loop", "crossfade:1"},
       "crossfade 1, 1 frame, no loop jump (a single frame does not change)",
       true},
      {{"--frames", "2"}, "restart, 2 frames, loop jump 1.00", true},
      {{"--frames", "2", "--loop", "crossfade:2"}, "crossfade 2, 2 frames, loop jump 1.00", true},
      {{"--frames", "1", "--wrap-x"},
       "restart, 1 frame, no loop jump (a single frame does not "
       "change), edge jump ",
       false},
      // Sparks about the join, the rest of the field the same: the median
      // step between columns is 0.
      {{"--wrap-x", "--frames", "4", "--decay", "0", "--center-x", "0", "--sparks", "3000",
        "--no-ring", "--clear"},
       "restart, 4 frames, loop jump ",
       false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out});
    const ProcessResult run = Render(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string line = LoopLine(run.out);
    if (c.whole) {
      EXPECT_EQ(line, c.line);
    } else {
      EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    }
    // A division by a step of 0 would print as inf or nan. Both are searched for in the closing
    // line, since a start that matches says nothing about the number after it.
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    const bool tiles = std::find(c.args.begin(), c.args.end(), "--wrap-x") != c.args.end();
    if (tiles) {
      const size_t edge = line.rfind(", edge jump ");
      ASSERT_NE(edge, std::string::npos) << line;
      // The searched text is 12 characters long, and the number runs to the end of the line. A
      // value such as 1.00 passes: at least 4 characters, a digit first and a point third from the
      // end. The length is tested first because the other two checks index into the string.
      const std::string number = line.substr(edge + 12);
      EXPECT_TRUE(number.size() >= 4 && std::isdigit(static_cast<unsigned char>(number[0])) &&
                  number[number.size() - 3] == '.')
          << line;
    }
    // Only a measure that means something draws a note.
    if (c.whole) {
      // The whole cases have nothing worth a warning, so standard error has to be empty. The
      // others may carry a note about their edge and are not held to this.
      EXPECT_EQ(run.err, "") << ::testing::PrintToString(c.args);
    }
  }
}

// A packed sheet is composed whole, so it is held to the same pixel cap,
// before any of it is composed, and nothing is written.
TEST(Renderer, APackedSheetOverThePixelCapIsRefused) {
  TempFolder folder;
  Preset big;
  big.settings.fieldWidth = 256;
  big.settings.fieldHeight = 256;
  big.settings.frames = 64;
  SavePreset(folder / "a.json", big);
  SavePreset(folder / "b.json", big);
  const ProcessResult run =
      Render({"--pack", (folder / "a.json").string(), (folder / "b.json").string(), "--scale", "8",
              "--max-size", "65535", "--json", "-o", (folder / "packed.png").string()},
             folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("pixels is larger than 268435456 pixels in all"), std::string::npos)
      << run.err;
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"a.json", "b.json"}));
}

// The most pixels an export holds is the number both pages name.
TEST(Renderer, ThePixelCapIsTheOneTheDocsName) {
  TempFolder folder;
  // A frame is 256 x 8 = 2048 pixels each way, so 128 of them are 536,870,912 pixels, twice the
  // cap. The grid keeps the sides below 65535, which leaves the total as the reason for the
  // refusal.
  const ProcessResult run =
      Render({"--width", "256", "--height", "256", "--frames", "128", "--scale", "8", "--max-size",
              "65535", "--layout", "grid", "-o", (folder / "a.png").string()},
             folder.Path());
  ASSERT_EQ(run.status, 2) << run.err;
  const std::string before = " pixels is larger than ";
  const size_t at = run.err.find(before);
  ASSERT_NE(at, std::string::npos) << run.err;
  // Takes the digits between the phrase and the next space, so the number comes from the program
  // itself and is not written down in this test.
  const std::string digits = run.err.substr(
      at + before.size(), run.err.find(' ', at + before.size()) - at - before.size());
  // 268435456 as the pages write it: 268,435,456.
  std::string grouped;
  // A comma goes in wherever the digits still to come are a multiple of three, except in front of
  // the first. With nine digits that is before the fourth and the seventh.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // Raising or lowering the cap in the program fails here until both pages give the new number in
  // the same grouped form.
  for (const char* page : {"/docs/guarantees.md", "/docs/command-line.md"}) {
    EXPECT_NE(ReadText(std::string(TORVELIN_SOURCE_DIR) + page).find(grouped), std::string::npos)
        << page << " does not name " << grouped;
  }
}

// On FAT and exFAT, which compare names without case, two outputs whose
// names differ only in case are one file, and so are an output and an input:
// refused before anything is written.
class RendererOnFat : public ::testing::TestWithParam<testing::FatImage::Kind> {};

TEST_P(RendererOnFat, NamesInTwoCasesAreOneFile) {
  const testing::FatImage image(GetParam(), 8);
  // The image needs help from the system to be mounted. Where that is not to be had the test is
  // skipped with the reason, rather than run on a file system that tells the cases apart.
  if (!image.Mounted()) GTEST_SKIP() << image.WhyNot();
  SavePaletteFile(image / "Pal.png", MakePalette(PaletteKind::Portal), "portal");
  // Recorded after the palette is saved, as that file belongs to the starting state and one case
  // tries to write over it.
  const auto before = RegularFiles(image.Path());
  const std::string dir = image.Path().string();
  const struct {
    std::vector<std::string> args;  // names in the image
    std::string message;
  } cases[] = {
      {{"-o", "Fire.png", "--save-palette", "fire.png"},
       "--save-palette and -o " + dir + "/Fire.png would both write " + dir + "/fire.png"},
      {{"-o", "Fire.png", "--json", "--save-preset", "FIRE.json"},
       "--save-preset and --json would both write " + dir + "/FIRE.json"},
      {{"--format", "png-frames", "--frames", "3", "-o", "f.png", "--save-preset", "F_1.PNG"},
       "--save-preset and -o " + dir + "/f.png would both write"},
      {{"--palette-file", "Pal.png", "-o", "PAL.PNG"},
       "-o " + dir + "/PAL.PNG names the file --palette-file reads"},
  };
  // The captured streams are kept in a folder outside the image, where they neither take up its
  // little room nor appear among its files.
  TempFolder messages;
  for (const auto& c : cases) {
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      // As the cases hold plain names, a word with a dot is taken for a file and placed in the
      // image. The messages above already use the full paths that result.
      args.push_back(arg.find('.') != std::string::npos ? (image / arg).string() : arg);
    }
    const ProcessResult run = Render(args, messages.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(RegularFiles(image.Path()), before) << ::testing::PrintToString(c.args);
  }
  // Names that differ by more than case are two files.
  const ProcessResult two = Render({"--frames", "2", "-o", (image / "Fire.png").string(),
                                    "--save-palette", (image / "fire2.png").string()},
                                   messages.Path());
  // A run that has to succeed shows that the refusals come from equal names and not from something
  // else about the image.
  EXPECT_EQ(two.status, 0) << two.err;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, RendererOnFat,
                         ::testing::Values(testing::FatImage::Kind::Fat,
                                           testing::FatImage::Kind::Exfat),
                         [](const ::testing::TestParamInfo<testing::FatImage::Kind>& param) {
                           // Gives the two instances readable names; by default GoogleTest would
                           // number them.
                           return param.param == testing::FatImage::Kind::Fat ? "Fat" : "Exfat";
                         });

// The case that was seen, on exFAT: an old 3,000,000-byte picture, 2.3 MB
// free, and a preset to be saved over another user's file in a shared
// folder, which cannot be replaced. The picture's old content is kept as a
// copy, which does not fit: the run stops for the full disk before anything
// is replaced, the picture stays whole and nothing is left behind (a short
// copy used to be put back over it).
TEST(RendererOnExfat, AFullDiskKeepsTheOldPictureWhole) {
  const testing::FatImage image(testing::FatImage::Kind::Exfat, 8);
  if (!image.Mounted()) GTEST_SKIP() << image.WhyNot();
  // The run has to take place as another user than the one who owns the preset. Without setpriv
  // there is no way to do that here, so the test is skipped.
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  std::string old(3000000, '\0');
  // The quotient shifts the pattern by one every 251 bytes, so it does not simply repeat every
  // 256. A block that is missing, zeroed or put back at the wrong place therefore shows in the
  // comparison.
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + i / 251);
  testing::WriteText(image / "a.bmp", old);
  // This leaves 2,355,200 bytes. The new picture fits, as its 16 frames of 128 x 128 pixels take
  // 786,432 bytes at 3 bytes a pixel, but a copy of the 3,000,000 old bytes does not.
  image.FillLeaving(2300 * 1024);
  // Lists names with the hidden ones included, without reading the contents, so that a leftover
  // copy or temporary file is noticed. It is first called after the filling, which makes whatever
  // took up the room part of the starting state.
  const auto names = [&image] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(image.Path())) {
      found.insert(entry.path().filename().string());
    }
    return found;
  };
  const std::set<std::string> before = names();
  TempFolder shared;
  testing::WriteText(shared / "p.json", "another user's preset");
  // With the sticky bit others may create files in the folder, but may not rename or delete a file
  // they do not own. The new preset can be prepared there and yet not take the old one's place.
  std::filesystem::permissions(shared.Path(),
                               std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  TempFolder messages;
  std::filesystem::permissions(messages.Path(), std::filesystem::perms::all);
  // The prefix switches to user and group 65534 and drops the extra groups before the renderer
  // starts, so it has no right to replace the preset that the test's own user wrote.
  const ProcessResult run =
      Render({"-o", (image / "a.bmp").string(), "--frames", "16", "--scale", "2", "--layout",
              "grid", "--save-preset", (shared / "p.json").string()},
             messages.Path(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  EXPECT_EQ(run.status, 1) << run.err;
  // The message names the picture and says what the room was needed for, because "no space" alone
  // would puzzle a user whose new picture is smaller than what is free.
  EXPECT_EQ(run.err, "torvelin-render: Cannot create file " + (image / "a.bmp").string() +
                         " (No space left on device, keeping a copy of the file it replaces "
                         "until every file is in place)\n");
  const std::vector<uint8_t> now = ReadBytes(image / "a.bmp");
  EXPECT_EQ(now.size(), old.size());
  // Compared inside EXPECT_TRUE on purpose: EXPECT_EQ would print both 3,000,000-byte strings on a
  // failure. The sizes are compared above, so a short copy is still reported with its length.
  EXPECT_TRUE(std::string(now.begin(), now.end()) == old);
  EXPECT_EQ(names(), before);
  EXPECT_EQ(ReadText(shared / "p.json"), "another user's preset");
}

}  // namespace
}  // namespace torvelin
