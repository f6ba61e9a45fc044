// The export-option table is the one place each export option is described:
// the docs' table follows it, and whatever the dialog hands over (the
// options that do not apply set back) is always accepted.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_formats.h"

namespace torvelin {
namespace {

// Only spaces are stripped, so a tab or a carriage return stays in the cell and makes it differ
// from the table. A blank cell returns early because substr throws when its start is npos.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The docs' line for a row: flag, meaning, allowed, default, formats.
std::vector<std::string> ExpectedCells(const ExportOptionRow& row) {
  // The default column is read from a freshly built ExportOptions, so changing a member's default
  // there also calls for a change in the docs.
  const ExportOptions defaults;
  std::string flag = "`";
  flag.append(row.flag);
  if (!row.IsToggle()) flag.append(" ").append(row.valueName);
  flag.append("`");
  std::string allowed;
  std::string byDefault;
  if (row.IsNumber()) {
    allowed = std::to_string(row.range.min) + ".." + std::to_string(row.range.max);
    // A row's own wording for its default wins over the number. That lets the docs show words
    // where the plain value would tell a reader little.
    byDefault = row.defaultText.empty() ? std::to_string(defaults.*row.number)
                                        : std::string(row.defaultText);
  } else if (row.IsToggle()) {
    // The allowed text stays empty for a toggle, so the docs must leave that cell blank.
    byDefault = "off";
  } else if (row.IsChoice()) {
    std::vector<std::string_view> names;
    for (size_t i = 0; i < row.choice->count; ++i) names.push_back(row.choice->name(i));
    allowed = ChoiceList(names);
    byDefault = row.choice->NameOf(row.choice->get(defaults));
  } else {
    byDefault = defaults.*row.text;
  }
  const std::string formats =
      row.scope == OptionScope::EveryFormat ? "every" : FormatsWhere(row.scope);
  return {flag, std::string(row.help), allowed, byDefault, formats};
}

TEST(ExportOptionTable, CommandLineDocListsEveryOptionAsTheTableHasIt) {
  std::ifstream page(std::string(TORVELIN_SOURCE_DIR) + "/docs/command-line.md");
  ASSERT_TRUE(page.is_open());
  std::map<std::string, std::vector<std::string>> lines;
  bool inTable = false;
  for (std::string line; std::getline(page, line);) {
    if (line == "<!-- export-options:start -->") inTable = true;
    if (line == "<!-- export-options:end -->") inTable = false;
    // rfind with position 0 matches only at the start of the line. This skips the heading and the
    // separator row, which lie between the markers but carry no flag.
    if (!inTable || line.rfind("| `--", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the flag the first cell. The closing bar adds no empty cell,
    // since getline finds nothing after it: "| a | b |" gives two cells.
    std::istringstream cellStream(line.substr(1));
    for (std::string cell; std::getline(cellStream, cell, '|');) cells.push_back(Trimmed(cell));
    lines[cells[0]] = cells;
  }
  // This check does not stop the test, so the loop below still names each row the docs lack.
  EXPECT_EQ(lines.size(), std::size(kExportOptionRows)) << "a line without a row";
  for (const ExportOptionRow& row : kExportOptionRows) {
    const std::vector<std::string> expected = ExpectedCells(row);
    std::string expectedLine = "|";
    for (const std::string& cell : expected) expectedLine.append(" ").append(cell).append(" |");
    const auto found = lines.find(expected[0]);
    if (found == lines.end()) {
      ADD_FAILURE() << "docs/command-line.md lacks\n" << expectedLine;
      continue;
    }
    EXPECT_EQ(found->second, expected) << "docs/command-line.md should have\n" << expectedLine;
  }
}

// Every option set away from its default, once per format: refused exactly
// where it does not apply, and accepted once the dialog's rule has set the
// inapplicable ones back.
TEST(ExportOptionTable, AnOptionIsRefusedExactlyWhereItDoesNotApply) {
  for (const FormatInfo& format : kExportFormats) {
    for (const ExportOptionRow& row : kExportOptionRows) {
      ExportOptions options;
      options.format = format.format;
      // What the option needs, so that only the format decides.
      options.layout = SheetLayout::Grid;
      if (row.needs.met != nullptr && !row.needs.met(options)) {
        options.json = true;
        options.godot = true;
        options.trim = Applies(OptionScope::Pictures, format);
      }
      if (!Applies(OptionScope::Sheets, format)) options.layout = SheetLayout::Strip;
      if (!Applies(OptionScope::Metadata, format)) options.json = options.godot = false;
      if (row.IsNumber()) {
        options.*row.number = row.range.max;
      } else if (row.IsToggle()) {
        options.*row.toggle = true;
      } else if (row.IsChoice()) {
        row.choice->set(options, row.choice->value(row.choice->count - 1));
      } else if (row.text == &ExportOptions::anchor) {
        options.anchor = "0.5,1";
      } else {
        options.*row.text = "f{frame}";
      }
      const std::string label = std::string(row.flag) + " with " + std::string(format.name);
      ASSERT_TRUE(IsChanged(row, options)) << label;
      const bool applies = Applies(row.scope, format);
      const std::string problem = ExportOptionsProblem(options);
      EXPECT_EQ(problem.empty(), applies) << label << ": " << problem;
      if (!applies) {
        EXPECT_EQ(problem.rfind(std::string(row.flag) + " is not allowed with format", 0), 0u)
            << problem;
      }
      EXPECT_EQ(ExportOptionsProblem(WithoutInapplicable(options)), "") << label;
    }
  }
}

TEST(ExportOptionTable, AnOptionIsRefusedWithoutWhatItNeeds) {
  const struct {
    // Members not named keep their defaults, so each case breaks one dependency at most. An empty
    // problem text means the combination is accepted.
    ExportOptions options;
    const char* problem;
  } cases[] = {
      {{.columns = 3}, "--columns is not allowed without --layout grid"},
      {{.jsonLayout = JsonLayout::Hash}, "--json-layout is not allowed without --json"},
      {{.frameNames = "f{frame}"}, "--frame-names is not allowed without --json"},
      {{.trimMargin = 2}, "--trim-margin is not allowed without --trim"},
      {{.trim = true, .trimMargin = 2}, ""},
      {{.layout = SheetLayout::Grid, .columns = 3}, ""},
      {{.json = true, .jsonLayout = JsonLayout::Hash, .frameNames = "f{frame}"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportOptionsProblem(c.options), c.problem);
}

}  // namespace
}  // namespace torvelin
