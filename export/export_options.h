#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/effect_settings.h"
#include "settings/table_lookup.h"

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

// Every layout has a row, so the row is always found.
constexpr const LayoutInfo& InfoOf(SheetLayout layout) {
  return *RowWhere(kSheetLayouts, &LayoutInfo::layout, layout);
}

constexpr std::optional<SheetLayout> LayoutFromName(std::string_view name) {
  return ValueWhere(kSheetLayouts, &LayoutInfo::name, name, &LayoutInfo::layout);
}

// Sprite-sheet metadata: `frames` as an array of named entries, or as an
// object keyed by name.
enum class JsonLayout { Array, Hash };

struct JsonLayoutInfo {
  JsonLayout layout;
  std::string_view name;     // on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr JsonLayoutInfo kJsonLayouts[] = {
    {JsonLayout::Array, "array", "json-array"},
    {JsonLayout::Hash, "hash", "json-hash"},
};

constexpr std::optional<JsonLayout> JsonLayoutFromName(std::string_view name) {
  return ValueWhere(kJsonLayouts, &JsonLayoutInfo::name, name, &JsonLayoutInfo::layout);
}

// Columns of a grid whose column count was not chosen: the most square
// sheet that fits the size limit.
inline constexpr int32_t kMostSquareColumns = -1;

// Sides above this many pixels fail on many mobile GPUs and WebGL
// implementations: such sheets are written with a warning.
inline constexpr int32_t kPortableSheetSide = 4096;

namespace export_ranges {
inline constexpr SettingRange kColumns{1, 128};
inline constexpr SettingRange kExtrude{0, 32};
inline constexpr SettingRange kMaxSize{16, 65535};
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
  int32_t columns = kMostSquareColumns;  // grid only
  int32_t spacing = 0;                   // pixels between frames
  int32_t border = 0;                    // pixels around the sheet
  int32_t scale = 1;                     // nearest neighbour
  bool transparent = false;
  bool json = false;  // sprite-sheet metadata beside the sheet
  // Pixels of each frame's edge copied outward on a sheet, so texture
  // filtering never samples a neighbour or the background.
  int32_t extrude = 0;
  // Each side of a sheet (or frame file) padded up to a power of two; the
  // frames keep their size and place.
  bool powerOfTwo = false;
  // A palette PNG: the palette's colours, alpha per entry.
  bool indexed = false;
  // Sheets with a side above this are refused.
  int32_t maxSize = 16384;
  JsonLayout jsonLayout = JsonLayout::Array;
  // Frame names in the metadata: {frame} is the index, {title} the file's
  // name without extension.
  std::string frameNames = "{frame}";
};

}  // namespace torvelin
