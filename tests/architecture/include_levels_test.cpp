// The folders include one another in one direction only, as the level table
// of docs/architecture.md allows, and no files include each other in a
// circle. The page holds the table (and the few exceptions, each with what
// ends it); this test reads it from there and every `#include "..."` of the
// source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace torvelin {
namespace {

namespace fs = std::filesystem;

// One `#include "target"` in `file`, both relative to the source root.
struct Include {
  std::string file;    // "export/sheet.cpp"
  std::string target;  // "export/export_formats.h"
  bool operator<(const Include& other) const {
    return std::tie(file, target) < std::tie(other.file, other.target);
  }
};

// Each folder with the folders its files may include.
using Levels = std::map<std::string, std::set<std::string>>;

struct Rules {
  Levels levels;
  std::set<Include> exceptions;
};

std::string FolderOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// A file and its header are one piece: "export/sheet" for sheet.h and sheet.cpp.
std::string PieceOf(const std::string& path) {
  return fs::path(path).replace_extension().generic_string();
}

// The cells of a Markdown table's line, trimmed.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream stream(line.substr(1));
  for (std::string cell; std::getline(stream, cell, '|');) {
    const size_t first = cell.find_first_not_of(' ');
    const size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// Every `quoted` word of a cell, without a trailing slash.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> words;
  const std::regex quoted("`([^`]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted);
       it != std::sregex_iterator(); ++it) {
    std::string word = (*it)[1];
    if (word.ends_with('/')) word.pop_back();
    words.push_back(word);
  }
  return words;
}

// The lines of a table between <!-- name:start --> and <!-- name:end -->,
// without its heading and rule.
std::vector<std::vector<std::string>> TableRows(const std::string& page, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(page);
  bool inTable = false;
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "<!-- " + name + ":start -->") inTable = true;
    if (line == "<!-- " + name + ":end -->") inTable = false;
    if (inTable && line.starts_with("|") && ++seen > 2) rows.push_back(Cells(line));
  }
  return rows;
}

// The level table: | `folder/` | what it holds | `a`, `b` (or "any folder") |.
Rules ReadRules(const std::string& page) {
  Rules rules;
  std::vector<std::string> anywhere;  // folders that may include any folder
  for (const auto& row : TableRows(page, "levels")) {
    if (row.size() < 3 || Quoted(row[0]).size() != 1) {
      ADD_FAILURE() << "a line of the level table that names no folder";
      continue;
    }
    const std::vector<std::string> allowed = Quoted(row[2]);
    const std::string folder = Quoted(row[0]).front();
    rules.levels[folder] = {allowed.begin(), allowed.end()};
    if (row[2] == "any folder") anywhere.push_back(folder);
  }
  for (const std::string& folder : anywhere) {
    for (const auto& [other, unused] : rules.levels) rules.levels[folder].insert(other);
  }
  for (const auto& row : TableRows(page, "include-exceptions")) {
    if (row.size() < 2 || Quoted(row[0]).size() != 1 || Quoted(row[1]).size() != 1) {
      ADD_FAILURE() << "a line of the exceptions that names no file and include";
      continue;
    }
    rules.exceptions.insert({Quoted(row[0]).front(), Quoted(row[1]).front()});
  }
  return rules;
}

// "settings/preset.cpp includes export/sheet.h: settings may not include
// export" for each include the levels do not allow.
std::vector<std::string> ForbiddenIncludes(const std::vector<Include>& includes,
                                           const Rules& rules) {
  std::vector<std::string> forbidden;
  for (const Include& include : includes) {
    if (rules.exceptions.contains(include)) continue;
    const std::string from = FolderOf(include.file);
    const std::string to = FolderOf(include.target);
    const auto level = rules.levels.find(from);
    if (level == rules.levels.end() || !level->second.contains(to)) {
      forbidden.push_back(include.file + " includes " + include.target + ": " + from +
                          "/ may not include " + to + "/");
    }
  }
  return forbidden;
}

// A circle of pieces ("export/sheet -> export/export_formats ->
// export/sheet"), or empty when there is none.
std::string FindCircle(const std::vector<Include>& includes, const Rules& rules) {
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& include : includes) {
    if (rules.exceptions.contains(include)) continue;
    const std::string from = PieceOf(include.file);
    const std::string to = PieceOf(include.target);
    if (from != to) edges[from].insert(to);
  }
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::string circle;
  const std::function<bool(const std::string&)> visit = [&](const std::string& piece) {
    marks[piece] = Mark::OnPath;
    path.push_back(piece);
    for (const std::string& next : edges[piece]) {
      if (marks[next] == Mark::OnPath) {
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) {
          circle += *it + " -> ";
        }
        circle += next;
        return true;
      }
      if (marks[next] == Mark::Unseen && visit(next)) return true;
    }
    path.pop_back();
    marks[piece] = Mark::Done;
    return false;
  };
  for (const auto& [piece, unused] : edges) {
    if (marks[piece] == Mark::Unseen && visit(piece)) break;
  }
  return circle;
}

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".h" || extension == ".cpp" || extension == ".inc";
}

// Every `#include "..."` of the sources in the source tree's folders whose
// first part is a folder of the table (generated headers, Qt's moc files
// and the system's are not).
std::vector<Include> ReadIncludes(const fs::path& root, const Levels& levels) {
  std::vector<Include> includes;
  const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const auto& [folder, unused] : levels) {
    if (!fs::exists(root / folder)) continue;  // a level the code has yet to fill
    for (auto it = fs::recursive_directory_iterator(root / folder);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "node_modules") {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !IsSource(it->path())) continue;
      const std::string file = fs::relative(it->path(), root).generic_string();
      std::ifstream source(it->path());
      std::smatch match;
      for (std::string line; std::getline(source, line);) {
        if (std::regex_search(line, match, directive) && levels.contains(FolderOf(match[1]))) {
          includes.push_back({file, match[1]});
        }
      }
    }
  }
  return includes;
}

std::string ReadPage() {
  std::ifstream page(std::string(TORVELIN_SOURCE_DIR) + "/docs/architecture.md");
  std::ostringstream text;
  text << page.rdbuf();
  return text.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// A page of three levels and a front end, to try the checks on.
const char kSmallPage[] = R"(
<!-- levels:start -->
| folder | holds | may include |
|---|---|---|
| `low/` | helpers | `low` |
| `high/` | the work | `low`, `high` |
| `front/` | a window | `low`, `high`, `front` |
| `tests/` | tests | any folder |
<!-- levels:end -->
<!-- include-exceptions:start -->
| file | includes | why |
|---|---|---|
| `low/old.cpp` | `high/work.h` | to go |
<!-- include-exceptions:end -->
)";

TEST(IncludeLevels, ThePageReadsAsLevelsAndExceptions) {
  const Rules rules = ReadRules(kSmallPage);
  EXPECT_EQ(rules.levels.at("low"), (std::set<std::string>{"low"}));
  EXPECT_EQ(rules.levels.at("front"), (std::set<std::string>{"low", "high", "front"}));
  EXPECT_EQ(rules.levels.at("tests"), (std::set<std::string>{"low", "high", "front", "tests"}));
  EXPECT_EQ(rules.exceptions.size(), 1U);
  EXPECT_TRUE(rules.exceptions.contains({"low/old.cpp", "high/work.h"}));
}

TEST(IncludeLevels, AnIncludeUpwardOrIntoAnUnlistedFolderIsReported) {
  const Rules rules = ReadRules(kSmallPage);
  const std::vector<Include> includes = {
      {"high/work.cpp", "low/util.h"},      // down: allowed
      {"front/window.cpp", "high/work.h"},  // down: allowed
      {"low/util.cpp", "front/window.h"},   // up
      {"low/old.cpp", "high/work.h"},       // up, but an exception
      {"tests/work_test.cpp", "front/window.h"},
      {"other/tool.cpp", "low/util.h"},  // a folder without a level
  };
  EXPECT_EQ(ForbiddenIncludes(includes, rules),
            (std::vector<std::string>{
                "low/util.cpp includes front/window.h: low/ may not include front/",
                "other/tool.cpp includes low/util.h: other/ may not include low/"}));
}

TEST(IncludeLevels, ACircleThroughAHeaderAndItsSourceIsFound) {
  const Rules rules = ReadRules(kSmallPage);
  // No header includes another, yet each piece needs the other: the sheet
  // and the format table were once so.
  std::vector<Include> includes = {
      {"high/sheet.cpp", "high/formats.h"},
      {"high/formats.h", "high/sheet.h"},
      {"high/render.cpp", "high/sheet.h"},
      {"high/sheet.cpp", "high/sheet.h"},
  };
  EXPECT_EQ(FindCircle(includes, rules), "high/formats -> high/sheet -> high/formats");
  includes.erase(includes.begin());
  EXPECT_EQ(FindCircle(includes, rules), "");
}

TEST(IncludeLevels, TheSourceTreeKeepsToThePage) {
  const Rules rules = ReadRules(ReadPage());
  ASSERT_FALSE(rules.levels.empty()) << "docs/architecture.md has no level table";
  const fs::path root = TORVELIN_SOURCE_DIR;
  // Every folder with sources has its level.
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build")) continue;
    const bool hasSources = std::any_of(
        fs::recursive_directory_iterator(entry.path()), fs::recursive_directory_iterator(),
        [](const fs::directory_entry& file) { return IsSource(file.path()); });
    EXPECT_TRUE(!hasSources || rules.levels.contains(name))
        << name << "/ has sources but no line in the level table of docs/architecture.md";
  }
  const std::vector<Include> includes = ReadIncludes(root, rules.levels);
  EXPECT_GT(includes.size(), 100U);
  const std::vector<std::string> forbidden = ForbiddenIncludes(includes, rules);
  EXPECT_TRUE(forbidden.empty()) << "includes the level table of docs/architecture.md does not "
                                    "allow:"
                                 << Joined(forbidden);
  const std::string circle = FindCircle(includes, rules);
  EXPECT_EQ(circle, "") << "files that include each other in a circle";
  // An exception that no longer occurs is taken off the page.
  for (const Include& exception : rules.exceptions) {
    const bool occurs = std::any_of(includes.begin(), includes.end(), [&](const Include& include) {
      return !(include < exception) && !(exception < include);
    });
    EXPECT_TRUE(occurs) << exception.file << " no longer includes " << exception.target
                        << ": take the exception off docs/architecture.md";
  }
}

}  // namespace
}  // namespace torvelin
