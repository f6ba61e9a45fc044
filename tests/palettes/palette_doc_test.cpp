// The file table of docs/palettes.md follows kPaletteFileFormats: a line per
// row, in the table's order, each naming the extension and its caption.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "palettes/palette_files.h"

namespace torvelin {
namespace {

// The first cell of each line of the page's file table.
std::vector<std::string> FileCells(std::istream& page) {
  std::vector<std::string> cells;
  bool inTable = false;
  for (std::string line; std::getline(page, line);) {
    if (line == "<!-- palette-files:start -->") inTable = true;
    if (line == "<!-- palette-files:end -->") inTable = false;
    if (!inTable || line.rfind("| `.", 0) != 0) continue;
    const size_t end = line.find(" |", 2);
    cells.push_back(line.substr(2, end - 2));
  }
  return cells;
}

TEST(PaletteFileDoc, TheFileTableHasARowPerFormatWithExtensionAndCaption) {
  std::ifstream page(std::string(TORVELIN_SOURCE_DIR) + "/docs/palettes.md");
  ASSERT_TRUE(page.is_open());
  const std::vector<std::string> cells = FileCells(page);
  std::vector<std::string> expected;
  for (const PaletteFileInfo& row : kPaletteFileFormats) {
    std::string cell = "`";
    cell.append(row.extension).append("` (").append(row.caption).append(")");
    expected.push_back(cell);
  }
  EXPECT_EQ(cells, expected) << "docs/palettes.md's file table should start its lines with the "
                                "extensions and captions of kPaletteFileFormats, in order";
}

}  // namespace
}  // namespace torvelin
