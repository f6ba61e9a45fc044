// Tables of an enum's values hold themselves to the enum: the guard beside
// each refuses a missing row, a row too many and rows out of order, and the
// lookups go both ways through the rows.
#include "base/table_lookup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/loop_mode.h"
#include "settings/palette_choice.h"

namespace torvelin {
namespace {

enum class Shade { Dark, Light, kCount };
struct ShadeRow {
  Shade shade;
  std::string_view name;
  std::string_view extension;
};

constexpr ShadeRow kInOrder[] = {{Shade::Dark, "dark", ".sh"}, {Shade::Light, "light", ".sh"}};
constexpr ShadeRow kSwapped[] = {{Shade::Light, "light", ".sh"}, {Shade::Dark, "dark", ".sh"}};
constexpr ShadeRow kMissing[] = {{Shade::Dark, "dark", ".sh"}};
constexpr ShadeRow kTwice[] = {{Shade::Dark, "dark", ".sh"}, {Shade::Dark, "dark", ".sh"}};
constexpr ShadeRow kOneTooMany[] = {
    {Shade::Dark, "dark", ".sh"}, {Shade::Light, "light", ".sh"}, {Shade::Light, "lit", ".sh"}};

// Checked while compiling, as the guards beside the real tables are.
static_assert(RowsInEnumOrder(kInOrder, &ShadeRow::shade));
static_assert(!RowsInEnumOrder(kSwapped, &ShadeRow::shade));
static_assert(!RowsInEnumOrder(kMissing, &ShadeRow::shade));
static_assert(!RowsInEnumOrder(kTwice, &ShadeRow::shade));
static_assert(!RowsInEnumOrder(kOneTooMany, &ShadeRow::shade));
static_assert(RowOf(kInOrder, Shade::Light).name == "light");

TEST(EnumTable, RowOfIndexesTheTableAndRefusesTheCount) {
  EXPECT_EQ(RowOf(kInOrder, Shade::Dark).name, "dark");
  EXPECT_EQ(RowOf(kInOrder, Shade::Light).name, "light");
  EXPECT_THROW(RowOf(kInOrder, Shade::kCount), std::logic_error);
  EXPECT_THROW(RowOf(kLoopModes, LoopMode::kCount), std::logic_error);
}

TEST(EnumTable, NamesTextListsAColumnOnceForEachValueInTableOrder) {
  EXPECT_EQ(NamesText(kInOrder), "dark or light");
  EXPECT_EQ(NamesText(kInOrder, ListEnd::Comma), "dark, light");
  EXPECT_EQ(NamesText(kInOrder, &ShadeRow::extension), ".sh");
  EXPECT_EQ(NamesText(kOneTooMany), "dark, light or lit");
  EXPECT_EQ(NamesText(kOneTooMany, ListEnd::Comma), "dark, light, lit");
}

// Presets and command lines hold these by name: every value's name leads
// back to it, and no two values share one.
template <class Enum, class Row, size_t N>
void ExpectNamesLeadBack(const Row (&table)[N], std::string_view (*nameOf)(Enum),
                         std::optional<Enum> (*fromName)(std::string_view)) {
  for (size_t i = 0; i < static_cast<size_t>(Enum::kCount); ++i) {
    const auto value = static_cast<Enum>(i);
    const std::string_view name = nameOf(value);
    SCOPED_TRACE(std::string(name));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(fromName(name), value);
    EXPECT_EQ(name, table[i].name);
  }
}

TEST(EnumTable, LoopModesAndPalettesAreFoundByTheNamesTheyAreWrittenWith) {
  ExpectNamesLeadBack<LoopMode>(kLoopModes, &LoopModeName, &LoopModeFromName);
  ExpectNamesLeadBack<PaletteKind>(kPaletteChoices, &PaletteName, &PaletteFromName);
  EXPECT_EQ(LoopModeFromName("ping-pong"), std::nullopt);
  EXPECT_EQ(PaletteFromName(""), std::nullopt);
  // What messages and help show of them.
  EXPECT_EQ(NamesText(kLoopModes), "restart, crossfade or one-shot");
  EXPECT_EQ(NamesText(kLoopModes, ListEnd::Comma), "restart, crossfade, one-shot");
}

}  // namespace
}  // namespace torvelin
