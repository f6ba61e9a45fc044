// Every renderer command the README and the pages in docs/ show runs as
// written, from the top of the source tree, and says nothing to warn about:
// no note on a seam or an unfinished one-shot, no warning. The README links
// every snippet the engine tests run, and every build command the docs and
// the scripts show names a preset of CMakePresets.json.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/godot4_text_resource.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace torvelin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "./build/cli/torvelin-render";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The renderer's command lines in a page: lines of fenced code blocks that
// start with the program (joined with the lines a trailing backslash carries
// on to), and code spans that hold one.
std::vector<std::string> ExampleCommands(const std::string& markdown) {
  std::vector<std::string> commands;
  std::istringstream lines(markdown);
  bool inFence = false;
  std::string pending;
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 3, "```") == 0) {
      inFence = !inFence;
      continue;
    }
    if (inFence) {
      if (!pending.empty() || line.starts_with(kProgram)) pending += line;
      if (!pending.empty() && pending.ends_with("\\")) {
        pending.pop_back();
        continue;
      }
      if (!pending.empty()) commands.push_back(pending);
      pending.clear();
      continue;
    }
    for (size_t at = line.find(std::string("`") + std::string(kProgram)); at != std::string::npos;
         at = line.find(std::string("`") + std::string(kProgram), at + 1)) {
      const size_t end = line.find('`', at + 1);
      if (end != std::string::npos) commands.push_back(line.substr(at + 1, end - at - 1));
    }
  }
  return commands;
}

// The renderer's command lines in the man page's extra sections
// (packaging/torvelin-render.h2m): ".B torvelin-render \-\-flag ..." lines,
// unescaped and run as the build's renderer.
std::vector<std::string> ManPageCommands(const std::string& roff) {
  std::vector<std::string> commands;
  std::istringstream lines(roff);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(".B torvelin-render ")) continue;
    std::string command(kProgram);
    for (size_t i = std::string_view(".B torvelin-render").size(); i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
      command += line[i];
    }
    commands.push_back(command);
  }
  return commands;
}

// The words of a command as a shell splits them (quotes, no expansions),
// up to a comment.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : command) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == '#' && !inWord) {
      break;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

struct ExampleRun {
  int status = -1;
  std::string err;
};

// Runs `words` (the program replaced by the built one, run through the
// emulator a cross build names) in `folder`.
ExampleRun RunIn(std::vector<std::string> words, const fs::path& folder) {
  words[0] = TORVELIN_RENDER_PATH;
  std::istringstream emulator(TORVELIN_RENDER_EMULATOR);
  std::vector<std::string> prefix;
  for (std::string word; emulator >> word;) prefix.push_back(word);
  words.insert(words.begin(), prefix.begin(), prefix.end());
  const std::string errPath = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ExampleRun run;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.err = ReadText(errPath);
  fs::remove(errPath);
  return run;
}

TEST(DocExamples, FindsCommandsInBlocksAndSpans) {
  const std::string page =
      "Run `./build/cli/torvelin-render --help` or:\n"
      "```sh\n"
      "./build/cli/torvelin-render -o a.png   # a comment\n"
      "./build/cli/torvelin-render --palette-file \"my file.gpl\" \\\n"
      "  --clear -o b.png\n"
      "ls\n"
      "```\n"
      "`torvelin-render` alone is no command.\n";
  const std::vector<std::string> commands = ExampleCommands(page);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(Words(commands[0]), (std::vector<std::string>{std::string(kProgram), "--help"}));
  EXPECT_EQ(Words(commands[1]), (std::vector<std::string>{std::string(kProgram), "-o", "a.png"}));
  EXPECT_EQ(Words(commands[2]),
            (std::vector<std::string>{std::string(kProgram), "--palette-file", "my file.gpl",
                                      "--clear", "-o", "b.png"}));
}

TEST(DocExamples, FindsTheManPagesCommands) {
  EXPECT_EQ(ManPageCommands(".PP\n.B torvelin-render \\-\\-preset campfire \\-o fire.png\n.br\n"
                            ".BR torvelin (1)\n"),
            std::vector<std::string>{std::string(kProgram) + " --preset campfire -o fire.png"});
}

TEST(DocExamples, EveryCommandRunsWithoutANote) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  std::vector<fs::path> pages = {source / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(source / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  pages.push_back(source / "packaging" / "torvelin-render.h2m");
  int commands = 0;
  for (const fs::path& page : pages) {
    const std::string text = ReadText(page);
    for (const std::string& command :
         page.extension() == ".h2m" ? ManPageCommands(text) : ExampleCommands(text)) {
      SCOPED_TRACE(page.filename().string() + ": " + command);
      const std::vector<std::string> words = Words(command);
      // Outputs land in the test's folder, never in the source tree.
      for (size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] == "-o" || words[i].starts_with("--save-")) {
          ASSERT_EQ(words[i + 1].find('/'), std::string::npos) << "an example writes elsewhere";
        }
      }
      // The tree's folders the examples read, beside the files they write.
      testing::TempFolder folder;
      for (const char* read : {"presets", "docs"}) {
        fs::create_directory_symlink(source / read, folder / read);
      }
      const ExampleRun run = RunIn(words, folder.Path());
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err.find("note:"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("warning:"), std::string::npos) << run.err;
      ++commands;
    }
  }
  EXPECT_GT(commands, 0);
}

// The fenced blocks of one language in the section of a page under
// "## HEADING", in order.
std::vector<std::string> FencedBlocks(const std::string& markdown, const std::string& heading,
                                      const std::string& language) {
  const size_t start = markdown.find("\n## " + heading + "\n");
  if (start == std::string::npos) return {};
  const size_t end = markdown.find("\n## ", start + 1);
  std::istringstream lines(markdown.substr(start, end - start));
  std::vector<std::string> blocks;
  std::string* block = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (block == nullptr && line == "```" + language) {
      block = &blocks.emplace_back();
    } else if (block != nullptr && line == "```") {
      block = nullptr;
    } else if (block != nullptr) {
      *block += line + "\n";
    }
  }
  return blocks;
}

// A line of GDScript without its comment (no "#" inside the snippet's
// strings).
std::string WithoutComment(const std::string& line) {
  return line.substr(0, line.find('#'));
}

// What a GDScript 2 snippet names: each identifier once, outside comments
// and strings.
std::set<std::string> Identifiers(const std::string& script) {
  std::set<std::string> names;
  static const std::regex word(R"([A-Za-z_][A-Za-z_0-9]*)");
  static const std::regex text(R"("[^"]*")");
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    const std::string code = std::regex_replace(WithoutComment(line), text, "\"\"");
    for (auto match = std::sregex_iterator(code.begin(), code.end(), word);
         match != std::sregex_iterator(); ++match) {
      names.insert(match->str());
    }
  }
  return names;
}

// No Godot 4 runs here: the docs' Godot 4 snippet is held to what can be
// checked without one. Its command runs and writes the resource it loads,
// which the format's parser reads and which holds exactly the animations
// the snippet plays, all looping; the snippet is GDScript 2 as far as its
// names, its signal connection and its indentation go.
TEST(DocExamples, TheGodot4SnippetPlaysWhatItsResourceHolds) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  const std::string page = ReadText(source / "docs" / "game-engines.md");
  const std::vector<std::string> commands = FencedBlocks(page, "Godot 4", "sh");
  const std::vector<std::string> scripts = FencedBlocks(page, "Godot 4", "gdscript");
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_EQ(scripts.size(), 1u);
  const std::string& script = scripts[0];

  // The command, as EveryCommandRunsWithoutANote runs it.
  const std::vector<std::string> words = Words(commands[0].substr(0, commands[0].find('\n')));
  testing::TempFolder folder;
  fs::create_directory_symlink(source / "presets", folder / "presets");
  ASSERT_EQ(RunIn(words, folder.Path()).status, 0);
  std::string variants;
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] == "--variants") variants = words[i + 1];
  }
  ASSERT_FALSE(variants.empty()) << "the command makes no variants";

  // It loads the resource the command wrote, a Godot 4 SpriteFrames.
  std::smatch loaded;
  ASSERT_TRUE(std::regex_search(script, loaded, std::regex(R"re(load\("res://([^"]+)"\))re")));
  ASSERT_TRUE(fs::exists(folder / loaded[1].str())) << loaded[1];
  const std::vector<testing::godot4::Section> sections =
      testing::godot4::Parser(ReadText(folder / loaded[1].str())).Sections();
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sections.front().attributes.at("type").text, "SpriteFrames");
  EXPECT_EQ(sections.front().attributes.at("format").text, "3");
  std::set<std::string> held;
  const testing::godot4::Value& animations =
      testing::godot4::Property(sections.back(), "animations");
  for (const testing::godot4::Value& animation : animations.items) {
    held.insert(testing::godot4::Entry(animation, "name").text);
    EXPECT_EQ(testing::godot4::Entry(animation, "loop").text, "true");
  }

  // It plays one of NAME_0 ... NAME_{N-1}, N being --variants.
  std::smatch played;
  ASSERT_TRUE(std::regex_search(
      script, played, std::regex(R"re(play\("([a-z_]+)_%d" % \(randi\(\) % (\w+)\)\))re")));
  std::smatch count;
  ASSERT_TRUE(
      std::regex_search(script, count, std::regex("const " + played[2].str() + R"( := ([0-9]+))")));
  EXPECT_EQ(count[1].str(), variants);
  std::set<std::string> playable;
  for (int k = 0; k < std::stoi(count[1].str()); ++k) {
    playable.insert(played[1].str() + "_" + std::to_string(k));
  }
  EXPECT_EQ(playable, held);

  // GDScript 2 on an AnimatedSprite2D: only names Godot 4's class reference
  // gives the node, its SpriteFrames and CanvasItem, GDScript's own words,
  // and the snippet's constant; the signal connected to a Callable.
  EXPECT_NE(script.find("\nextends AnimatedSprite2D\n"), std::string::npos);
  EXPECT_NE(script.find("\nfunc _ready() -> void:\n"), std::string::npos);
  EXPECT_NE(script.find("\tanimation_finished.connect(queue_free)\n"), std::string::npos);
  const std::set<std::string> godot4 = {// GDScript
                                        "extends", "const", "func", "void", "load", "randi",
                                        // AnimatedSprite2D (and Node, CanvasItem)
                                        "AnimatedSprite2D", "_ready", "sprite_frames", "play",
                                        "frame", "animation", "animation_finished", "queue_free",
                                        "texture_filter", "CanvasItem", "TEXTURE_FILTER_NEAREST",
                                        // SpriteFrames, Signal
                                        "get_frame_count", "connect", played[2].str()};
  for (const std::string& name : Identifiers(script)) {
    EXPECT_TRUE(godot4.count(name)) << name << " is no Godot 4 name the snippet may use";
  }
  // Godot 3's forms, none of which Godot 4 takes.
  const std::set<std::string> names = Identifiers(script);
  for (const char* godot3 :
       {"AnimatedSprite", "frames", "playing", "onready", "export", "yield", "tool"}) {
    EXPECT_FALSE(names.count(godot3)) << godot3;
  }
  EXPECT_EQ(script.find("connect(\""), std::string::npos);
  // Indented with tabs, a block opened by every line that ends in ':'.
  std::istringstream lines(script);
  size_t depth = 0;
  bool opens = false;
  for (std::string line; std::getline(lines, line);) {
    if (WithoutComment(line).find_first_not_of(" \t") == std::string::npos) continue;
    const size_t indent = line.find_first_not_of('\t');
    EXPECT_NE(line[indent], ' ') << "indented with spaces: " << line;
    if (opens) {
      EXPECT_EQ(indent, depth + 1) << line;
    } else {
      EXPECT_LE(indent, depth) << line;
    }
    depth = indent;
    const std::string code = WithoutComment(line);
    opens = code.find_last_not_of(" \t") != std::string::npos &&
            code[code.find_last_not_of(" \t")] == ':';
  }
  EXPECT_FALSE(opens) << "a block opened and left empty";
}

// The files of docs/snippets/ a page links to ("](docs/snippets/NAME)"); a
// link to the folder itself names no file.
std::set<std::string> SnippetLinks(const std::string& markdown) {
  const std::string opening = "](docs/snippets/";
  std::set<std::string> links;
  for (size_t at = markdown.find(opening); at != std::string::npos;
       at = markdown.find(opening, at + 1)) {
    const size_t start = at + 2;
    const std::string target = markdown.substr(start, markdown.find(')', start) - start);
    if (!target.ends_with('/')) links.insert(target);
  }
  return links;
}

struct PresetUse {
  std::string kind;  // configurePresets, buildPresets or testPresets
  std::string name;
  bool operator==(const PresetUse&) const = default;
};

// The presets that the cmake and ctest commands in a text name; a name in
// capitals stands for any preset.
std::vector<PresetUse> PresetUses(const std::string& text) {
  static const std::regex use(R"((ctest|cmake --build|cmake) --preset[ =]([a-z0-9_-]+))");
  std::vector<PresetUse> uses;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), use);
       match != std::sregex_iterator(); ++match) {
    const std::string tool = (*match)[1];
    const std::string kind = tool == "ctest"           ? "testPresets"
                             : tool == "cmake --build" ? "buildPresets"
                                                       : "configurePresets";
    uses.push_back({kind, (*match)[2]});
  }
  return uses;
}

TEST(DocExamples, FindsSnippetLinksAndPresetUses) {
  const std::string page =
      "[snippets](docs/snippets/) and [atlas](docs/snippets/phaser-atlas.js), "
      "[again](docs/snippets/phaser-atlas.js), [godot](docs/snippets/godot.gd)\n"
      "cmake --preset native && cmake --build --preset renderer\n"
      "nice ctest --preset=windows || status=1\n"
      "`ctest --preset NAME` runs a tree's tests\n"
      "./build/cli/torvelin-render --preset presets/campfire.json -o fire.png\n";
  EXPECT_EQ(SnippetLinks(page),
            (std::set<std::string>{"docs/snippets/phaser-atlas.js", "docs/snippets/godot.gd"}));
  EXPECT_EQ(PresetUses(page), (std::vector<PresetUse>{{"configurePresets", "native"},
                                                      {"buildPresets", "renderer"},
                                                      {"testPresets", "windows"}}));
}

// The snippets live in docs/snippets/, where the engine tests run them as
// they stand; the README links each of them and nothing else there.
TEST(DocExamples, ReadmeLinksEverySnippetTheEngineTestsRun) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(source / "docs" / "snippets")) {
    EXPECT_FALSE(ReadText(entry.path()).empty()) << entry.path();
    files.insert("docs/snippets/" + entry.path().filename().string());
  }
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(SnippetLinks(ReadText(source / "README.md")), files);
}

using nlohmann::json;

const json* PresetNamed(const json& presets, const std::string& name) {
  for (const json& preset : presets) {
    if (preset.at("name") == name) return &preset;
  }
  return nullptr;
}

// A field of a preset: its own, else the first one found up what it inherits.
json Field(const json& presets, const json& preset, const json::json_pointer& field) {
  if (preset.contains(field)) return preset.at(field);
  json parents = preset.value("inherits", json::array());
  if (parents.is_string()) parents = json::array({parents});
  for (const json& parent : parents) {
    const json* inherited = PresetNamed(presets, parent.get<std::string>());
    if (inherited == nullptr) continue;
    json value = Field(presets, *inherited, field);
    if (!value.is_null()) return value;
  }
  return nullptr;
}

json BuildPresets() {
  return json::parse(ReadText(fs::path(TORVELIN_SOURCE_DIR) / "CMakePresets.json"));
}

// A renamed preset must not leave a script or a page with a command that
// no longer works.
TEST(BuildPresets, EveryPresetTheDocsAndScriptsNameExists) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  const json presets = BuildPresets();
  std::vector<fs::path> texts = {source / "README.md", source / ".ci" / "run"};
  for (const char* folder : {"docs", "scripts"}) {
    for (const auto& entry : fs::directory_iterator(source / folder)) {
      if (entry.is_regular_file()) texts.push_back(entry.path());
    }
  }
  int uses = 0;
  for (const fs::path& text : texts) {
    for (const PresetUse& use : PresetUses(ReadText(text))) {
      const json* preset = PresetNamed(presets.at(use.kind), use.name);
      EXPECT_TRUE(preset != nullptr && !preset->value("hidden", false))
          << text.filename() << " names " << use.name << ", not one of the " << use.kind;
      ++uses;
    }
  }
  EXPECT_GT(uses, 0);
}

// No tree is configured with two sets of options: each configure preset has
// a folder of its own.
TEST(BuildPresets, EachTreeHasItsOwnFolder) {
  const json presets = BuildPresets().at("configurePresets");
  std::set<std::string> folders;
  for (const json& preset : presets) {
    if (preset.value("hidden", false)) continue;
    const json folder = Field(presets, preset, json::json_pointer("/binaryDir"));
    ASSERT_TRUE(folder.is_string()) << preset.at("name");
    EXPECT_TRUE(folders.insert(folder.get<std::string>()).second)
        << preset.at("name") << " shares " << folder;
  }
  EXPECT_GT(folders.size(), 1u);
}

// A test run that finds no test (a tree configured without them) fails.
TEST(BuildPresets, EveryTestRunFailsWhenItFindsNoTest) {
  const json presets = BuildPresets().at("testPresets");
  int runs = 0;
  for (const json& preset : presets) {
    if (preset.value("hidden", false)) continue;
    EXPECT_EQ(Field(presets, preset, json::json_pointer("/execution/noTestsAction")), json("error"))
        << preset.at("name");
    ++runs;
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace torvelin
