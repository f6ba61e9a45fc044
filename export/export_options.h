#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "settings/effect_settings.h"

namespace torvelin {

enum class ExportFormat { Bmp, Png, PngFrames, Gif };
enum class SheetLayout { Strip, Vertical, Grid };

struct LayoutInfo {
  SheetLayout layout;
  std::string_view name;     // on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr LayoutInfo kSheetLayouts[] = {
    {SheetLayout::Strip, "strip", "Полоса"},
    {SheetLayout::Vertical, "vertical", "Столбец"},
    {SheetLayout::Grid, "grid", "Сетка"},
};

constexpr const LayoutInfo& InfoOf(SheetLayout layout) {
  for (const LayoutInfo& info : kSheetLayouts) {
    if (info.layout == layout) return info;
  }
  throw "layout without a row";
}

constexpr std::optional<SheetLayout> LayoutFromName(std::string_view name) {
  for (const LayoutInfo& info : kSheetLayouts) {
    if (info.name == name) return info.layout;
  }
  return std::nullopt;
}

namespace export_ranges {
inline constexpr SettingRange kColumns{1, 128};
inline constexpr SettingRange kSpacing{0, 64};
inline constexpr SettingRange kBorder{0, 64};
inline constexpr SettingRange kScale{1, 8};
}  // namespace export_ranges

// Options that cannot be exported together, such as a sheet too large or a
// transparent BMP: the user's input, not a fault of the program.
class ExportOptionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// How one cycle is written. The frame rate is not here: it is the effect's
// own setting and travels with the rendered cycle.
struct ExportOptions {
  ExportFormat format = ExportFormat::Png;
  SheetLayout layout = SheetLayout::Strip;
  int32_t columns = 4;  // grid only
  int32_t spacing = 0;  // pixels between frames
  int32_t border = 0;   // pixels around the sheet
  int32_t scale = 1;    // nearest neighbour
  bool transparent = false;
  bool json = false;  // sprite-sheet metadata beside the sheet
};

}  // namespace torvelin
