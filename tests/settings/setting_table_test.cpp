// The table of settings is the one place each setting is described; these
// tests hold the table to its own rules and keep the command-line page of the
// docs and the renderer's help in step with it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cli/command_line.h"
#include "settings/effect_settings.h"

namespace torvelin {
namespace {

// These tests walk kSettingRows and check each row against the defaults in EffectSettings, then
// against two texts meant for people. The doc test parses the Markdown table into cells keyed by
// flag and compares them with the strings built by the helpers here. The help test looks for the
// same facts in the text that parsing --help returns. Both loops run from the rows to the text, so
// a documented flag that has no row goes unnoticed.
std::string Allowed(const SettingRow& row) {
  if (!row.IsNumber()) return {};
  if (row.range.min == std::numeric_limits<int32_t>::min() &&
      row.range.max == std::numeric_limits<int32_t>::max()) {
    return "any 32-bit integer";
  }
  return std::to_string(row.range.min) + ".." + std::to_string(row.range.max);
}

std::string Default(const SettingRow& row) {
  return row.IsNumber() ? std::to_string(EffectSettings{}.*row.number) : "off";
}

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  // A blank cell has no first character to start from, and substr at npos would throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(SettingTable, EveryRowIsWholeAndNamesAreUnique) {
  std::set<std::string_view> flags, controls;
  std::set<std::pair<std::string_view, std::string_view>> keys;
  const EffectSettings defaults;
  for (const SettingRow& row : kSettingRows) {
    // Passes when exactly one of the two holds: a number row has no toggle, and any other row must
    // have one.
    EXPECT_NE(row.IsNumber(), row.toggle != nullptr) << row.flag;
    EXPECT_TRUE(flags.insert(row.flag).second) << row.flag;
    // The group is part of the key, so two groups may use the same key name.
    EXPECT_TRUE(keys.insert({row.presetGroup, row.presetKey}).second) << row.presetKey;
    EXPECT_TRUE(controls.insert(row.control).second) << row.control;
    EXPECT_FALSE(row.help.empty()) << row.flag;
    EXPECT_EQ(row.flag.substr(0, 2), "--");
    if (row.IsNumber()) {
      EXPECT_TRUE(row.range.Contains(defaults.*row.number)) << row.flag;
      EXPECT_GE(row.step, 1) << row.flag;
    }
  }
}

TEST(SettingTable, ClampingBringsEveryNumberIntoItsRowsRange) {
  EffectSettings wild;
  for (const SettingRow& row : kSettingRows) {
    // A row whose maximum is the largest int32_t is left at its default, because adding 1 would
    // overflow.
    if (row.IsNumber() && row.range.max < std::numeric_limits<int32_t>::max()) {
      wild.*row.number = row.range.max + 1;
    }
  }
  const EffectSettings clamped = ClampToRanges(wild);
  for (const SettingRow& row : kSettingRows) {
    if (row.IsNumber()) {
      EXPECT_TRUE(row.range.Contains(clamped.*row.number)) << row.flag;
    }
  }
  EXPECT_EQ(ClampToRanges(EffectSettings{}), EffectSettings{});
}

// The flag table of docs/command-line.md: one line per row,
// `| `--flag N` | help | allowed | default |`.
TEST(SettingTable, CommandLineDocListsEveryFlagWithItsRangeAndDefault) {
  std::ifstream page(std::string(TORVELIN_SOURCE_DIR) + "/docs/command-line.md");
  ASSERT_TRUE(page.is_open());
  std::map<std::string, std::vector<std::string>> lines;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("| `--", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the flag cell number 0 instead of an empty one.
    std::istringstream cellStream(line.substr(1));
    for (std::string cell; std::getline(cellStream, cell, '|');) cells.push_back(Trimmed(cell));
    // Takes the text between the opening backtick and the next space or backtick: in `--flag N`
    // the space is at 7, so 6 characters from 1 give --flag.
    const std::string flag = cells[0].substr(1, cells[0].find_first_of(" `", 1) - 1);
    lines[flag] = cells;
  }
  for (const SettingRow& row : kSettingRows) {
    const auto found = lines.find(std::string(row.flag));
    ASSERT_NE(found, lines.end()) << row.flag << " is missing from docs/command-line.md";
    const std::vector<std::string>& cells = found->second;
    ASSERT_GE(cells.size(), 4u) << row.flag;
    EXPECT_EQ(cells[1], row.help) << row.flag;
    EXPECT_EQ(cells[2], Allowed(row)) << row.flag;
    EXPECT_EQ(cells[3], Default(row)) << row.flag;
  }
}

TEST(SettingTable, HelpListsEveryFlagWithItsRangeAndDefault) {
  const CommandLine help = ParseCommandLine({"--help"}, "test");
  for (const SettingRow& row : kSettingRows) {
    // The added space keeps a flag from matching the start of a longer one.
    const size_t at = help.out.find(std::string(row.flag) + " ");
    ASSERT_NE(at, std::string::npos) << row.flag;
    const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
    EXPECT_NE(line.find(row.help), std::string::npos) << line;
    if (row.IsNumber()) {
      // Unlike Allowed, this spells out the full 32-bit range in digits. A row of 1 to 9 with
      // default 5 gives (1..9, default 5).
      std::string rangeText = "(";
      rangeText += std::to_string(row.range.min);
      rangeText += "..";
      rangeText += std::to_string(row.range.max);
      rangeText += ", default " + Default(row) + ")";
      EXPECT_NE(line.find(rangeText), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace torvelin
