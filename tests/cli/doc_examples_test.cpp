// Every renderer command the README and the pages in docs/ show runs as
// written, from the top of the source tree, and says nothing to warn about:
// no note on a seam or an unfinished one-shot, no warning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

TEST(DocExamples, EveryCommandRunsWithoutANote) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  std::vector<fs::path> pages = {source / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(source / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  int commands = 0;
  for (const fs::path& page : pages) {
    for (const std::string& command : ExampleCommands(ReadText(page))) {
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

// The snippets live in docs/snippets/, where the engine tests run them; a
// page shows one as "<!-- snippet: docs/snippets/NAME -->" followed by a
// fenced block that must hold exactly the file. Every snippet is shown in
// the README.
TEST(DocExamples, SnippetsShownAreTheFilesTheEngineTestsRun) {
  const fs::path source = TORVELIN_SOURCE_DIR;
  const std::string readme = ReadText(source / "README.md");
  const std::string marker = "<!-- snippet: ";
  std::vector<std::string> shown;
  for (size_t at = readme.find(marker); at != std::string::npos; at = readme.find(marker, at + 1)) {
    const size_t nameStart = at + marker.size();
    const std::string name = readme.substr(nameStart, readme.find(" -->", nameStart) - nameStart);
    SCOPED_TRACE(name);
    const size_t fence = readme.find("```", nameStart);
    const size_t body = readme.find('\n', fence) + 1;
    const size_t close = readme.find("\n```", body - 1);
    ASSERT_NE(close, std::string::npos);
    const std::string file = ReadText(source / name);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(readme.substr(body, close + 1 - body), file);
    shown.push_back(name);
  }
  for (const auto& entry : fs::directory_iterator(source / "docs" / "snippets")) {
    const std::string name = "docs/snippets/" + entry.path().filename().string();
    EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name << " is not shown";
  }
}

}  // namespace
}  // namespace torvelin
