#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/table_lookup.h"
#include "formats/sprite_sheet_json.h"
#include "settings/effect_settings.h"
#include "settings/trim_choice.h"

namespace torvelin {

// The enums with a table end in kCount, which is not a value: how many
// there are (RowsInEnumOrder).
enum class ExportFormat { Bmp, Png, PngFrames, Gif, kCount };
enum class SheetLayout { Strip, Vertical, Grid, kCount };

// What one file of a format holds.
enum class FormatKind {
  Sheet,      // every frame on one picture
  Sequence,   // one picture file per frame
  Animation,  // one file that plays the frames
  kCount
};

struct FormatKindInfo {
  FormatKind kind;
  std::string_view name;  // in the page's table of formats
};

inline constexpr FormatKindInfo kFormatKinds[] = {
    {FormatKind::Sheet, "sheet"},
    {FormatKind::Sequence, "sequence"},
    {FormatKind::Animation, "animation"},
};
static_assert(RowsInEnumOrder(kFormatKinds, &FormatKindInfo::kind));

struct LayoutInfo {
  SheetLayout layout;
  std::string_view name;     // on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr LayoutInfo kSheetLayouts[] = {
    {SheetLayout::Strip, "strip", "Strip"},
    {SheetLayout::Vertical, "vertical", "Column"},
    {SheetLayout::Grid, "grid", "Grid"},
};
static_assert(RowsInEnumOrder(kSheetLayouts, &LayoutInfo::layout));

struct JsonLayoutInfo {
  JsonLayout layout;
  std::string_view name;     // on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr JsonLayoutInfo kJsonLayouts[] = {
    {JsonLayout::Array, "array", "json-array"},
    {JsonLayout::Hash, "hash", "json-hash"},
};
static_assert(RowsInEnumOrder(kJsonLayouts, &JsonLayoutInfo::layout));

struct GodotVersionInfo {
  GodotVersion version;
  std::string_view name;     // on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr GodotVersionInfo kGodotVersions[] = {
    {GodotVersion::Godot3, "3", "Godot 3 (AnimatedSprite)"},
    {GodotVersion::Godot4, "4", "Godot 4 (AnimatedSprite2D)"},
};
static_assert(RowsInEnumOrder(kGodotVersions, &GodotVersionInfo::version));

constexpr const LayoutInfo& InfoOf(SheetLayout layout) {
  return RowOf(kSheetLayouts, layout);
}

constexpr std::optional<SheetLayout> LayoutFromName(std::string_view name) {
  return ValueWhere(kSheetLayouts, &LayoutInfo::name, name, &LayoutInfo::layout);
}

constexpr std::optional<JsonLayout> JsonLayoutFromName(std::string_view name) {
  return ValueWhere(kJsonLayouts, &JsonLayoutInfo::name, name, &JsonLayoutInfo::layout);
}

// Columns of a grid whose column count was not chosen: the most square
// sheet that fits the size limit.
inline constexpr int32_t kMostSquareColumns = -1;

// Sides above this many pixels fail on many mobile GPUs and WebGL
// implementations: the default limit, and sheets above it (with a raised
// limit) are written with a warning.
inline constexpr int32_t kPortableSheetSide = 4096;

// Options that cannot be exported together, such as a sheet too large or a
// transparent BMP: the user's input, not a fault of the program.
class ExportOptionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// How one cycle is written. The frame rate is not here: it is the effect's
// own setting and travels with the rendered cycle. What each member means,
// its range and where it appears (flag, dialog control) is its row in
// kExportOptionRows below; the format's row in kExportFormats says what the
// format can hold.
struct ExportOptions {
  ExportFormat format = ExportFormat::Png;
  SheetLayout layout = SheetLayout::Strip;
  int32_t columns = kMostSquareColumns;
  int32_t spacing = 0;
  int32_t border = 0;
  int32_t scale = 1;
  bool transparent = false;
  bool json = false;
  int32_t extrude = 0;
  bool powerOfTwo = false;
  bool indexed = false;
  int32_t maxSize = kPortableSheetSide;
  JsonLayout jsonLayout = JsonLayout::Array;
  std::string frameNames = "{frame}";
  bool trim = false;
  int32_t trimMargin = 0;
  bool godot = false;
  std::string anchor{};  // "X,Y" (export/anchor.h); empty: none
  GodotVersion godotVersion = GodotVersion::Godot3;
  bool split = false;
  bool optimize = false;
};

// Which formats an option applies to; the format's row says what it can do.
enum class OptionScope {
  EveryFormat,
  Sheets,      // every frame on one picture
  Pictures,    // sheets and frame files, not animations
  Alpha,       // formats with an alpha channel
  Indexed,     // formats that can hold a palette picture
  Metadata,    // formats that sprite-sheet metadata can describe
  Compressed,  // formats whose encoder can work harder for a smaller file
  kCount
};

struct OptionScopeInfo {
  OptionScope scope;
  std::string_view name;  // in the page's table of options
};

inline constexpr OptionScopeInfo kOptionScopes[] = {
    {OptionScope::EveryFormat, "every"},     {OptionScope::Sheets, "sheets"},
    {OptionScope::Pictures, "pictures"},     {OptionScope::Alpha, "alpha"},
    {OptionScope::Indexed, "indexed"},       {OptionScope::Metadata, "metadata"},
    {OptionScope::Compressed, "compressed"},
};
static_assert(RowsInEnumOrder(kOptionScopes, &OptionScopeInfo::scope));

// Another option an option is useless without, such as --columns without
// --layout grid.
struct OptionNeed {
  std::string_view what;  // "--layout grid"
  bool (*met)(const ExportOptions& options) = nullptr;
};

// A choice member (an enum) as numbers, with the names it takes.
struct ChoiceColumn {
  int32_t (*get)(const ExportOptions& options);
  void (*set)(ExportOptions& options, int32_t value);
  // The names on the command line and the captions in the dialog, with
  // their values, in the table's order.
  size_t count;
  std::string_view (*name)(size_t row);
  std::string_view (*caption)(size_t row);
  int32_t (*value)(size_t row);

  // The name of a value, or empty when it has none.
  constexpr std::string_view NameOf(int32_t wanted) const {
    for (size_t row = 0; row < count; ++row) {
      if (value(row) == wanted) return name(row);
    }
    return {};
  }
};

template <class Enum, Enum ExportOptions::*Member, const auto& Table, auto ValueColumn>
inline constexpr ChoiceColumn kChoiceOf{
    [](const ExportOptions& options) { return static_cast<int32_t>(options.*Member); },
    [](ExportOptions& options, int32_t value) { options.*Member = static_cast<Enum>(value); },
    std::size(Table),
    [](size_t row) { return Table[row].name; },
    [](size_t row) { return Table[row].caption; },
    [](size_t row) { return static_cast<int32_t>(Table[row].*ValueColumn); },
};

// One export option: the member that holds it and everything the command
// line, the export dialog and the checks need to know about it.
struct ExportOptionRow {
  // Exactly one of these names the member.
  int32_t ExportOptions::*number = nullptr;
  bool ExportOptions::*toggle = nullptr;
  const ChoiceColumn* choice = nullptr;
  std::string ExportOptions::*text = nullptr;

  SettingRange range{0, 0};    // numbers only
  std::string_view flag;       // on the command line
  std::string_view valueName;  // what the flag's value is called in --help
  std::string_view help;       // --help, and the dialog's tooltip
  std::string_view caption;    // in the export dialog; empty when not there
  std::string_view control;    // the dialog control's object name
  OptionScope scope = OptionScope::EveryFormat;
  OptionNeed needs;              // empty `what`: needs nothing else
  std::string_view defaultText;  // --help's default when the number has a meaning of its own

  constexpr bool IsNumber() const { return number != nullptr; }
  constexpr bool IsToggle() const { return toggle != nullptr; }
  constexpr bool IsChoice() const { return choice != nullptr; }
  constexpr bool IsText() const { return text != nullptr; }
};

namespace export_rows {

using O = ExportOptions;

constexpr ExportOptionRow Row(std::string_view flag, std::string_view valueName,
                              std::string_view help, std::string_view caption,
                              std::string_view control, OptionScope scope, OptionNeed needs) {
  ExportOptionRow row;
  row.flag = flag;
  row.valueName = valueName;
  row.help = help;
  row.caption = caption;
  row.control = control;
  row.scope = scope;
  row.needs = needs;
  return row;
}

constexpr ExportOptionRow Number(int32_t O::*member, SettingRange range, std::string_view flag,
                                 std::string_view help, std::string_view caption,
                                 std::string_view control, OptionScope scope, OptionNeed needs = {},
                                 std::string_view defaultText = {}) {
  ExportOptionRow row = Row(flag, "N", help, caption, control, scope, needs);
  row.number = member;
  row.range = range;
  row.defaultText = defaultText;
  return row;
}

constexpr ExportOptionRow Toggle(bool O::*member, std::string_view flag, std::string_view help,
                                 std::string_view caption, std::string_view control,
                                 OptionScope scope) {
  ExportOptionRow row = Row(flag, {}, help, caption, control, scope, {});
  row.toggle = member;
  return row;
}

constexpr ExportOptionRow Choice(const ChoiceColumn& choice, std::string_view flag,
                                 std::string_view valueName, std::string_view help,
                                 std::string_view caption, std::string_view control,
                                 OptionScope scope, OptionNeed needs = {}) {
  ExportOptionRow row = Row(flag, valueName, help, caption, control, scope, needs);
  row.choice = &choice;
  return row;
}

constexpr ExportOptionRow Text(std::string O::*member, std::string_view flag,
                               std::string_view valueName, std::string_view help,
                               std::string_view caption, std::string_view control,
                               OptionScope scope, OptionNeed needs = {}) {
  ExportOptionRow row = Row(flag, valueName, help, caption, control, scope, needs);
  row.text = member;
  return row;
}

inline constexpr OptionNeed kGrid{
    "--layout grid", [](const O& options) { return options.layout == SheetLayout::Grid; }};
inline constexpr OptionNeed kJson{"--json", [](const O& options) { return options.json; }};
inline constexpr OptionNeed kTrim{"--trim", [](const O& options) { return options.trim; }};
inline constexpr OptionNeed kGodot{"--godot", [](const O& options) { return options.godot; }};

}  // namespace export_rows

// In the export dialog's order. The format itself is chosen from
// kExportFormats.
inline constexpr ExportOptionRow kExportOptionRows[] = {
    export_rows::Choice(
        kChoiceOf<SheetLayout, &ExportOptions::layout, kSheetLayouts, &LayoutInfo::layout>,
        "--layout", "LAYOUT", "frames on a sheet", "Layout", "Layout", OptionScope::Sheets),
    export_rows::Number(&ExportOptions::columns, {1, 128}, "--columns",
                        "columns of the grid layout", "Grid columns", "Columns",
                        OptionScope::Sheets, export_rows::kGrid, "the most square sheet"),
    export_rows::Number(&ExportOptions::spacing, {0, 64}, "--spacing",
                        "pixels between frames on a sheet", "Spacing, px", "Spacing",
                        OptionScope::Sheets),
    export_rows::Number(&ExportOptions::border, {0, 64}, "--border", "pixels around a sheet",
                        "Border, px", "Border", OptionScope::Sheets),
    export_rows::Number(&ExportOptions::scale, {1, 8}, "--scale",
                        "whole-number scale of every frame, nearest neighbour", "Scale", "Scale",
                        OptionScope::EveryFormat),
    export_rows::Number(&ExportOptions::extrude, {0, 32}, "--extrude",
                        "pixels of each frame's edge repeated around it on a sheet",
                        "Extruded edges, px", "Extrude", OptionScope::Sheets),
    export_rows::Toggle(&ExportOptions::powerOfTwo, "--power-of-two",
                        "pad each side of a sheet or frame file to a power of two",
                        "Sides are powers of two", "PowerOfTwo", OptionScope::Pictures),
    export_rows::Toggle(&ExportOptions::transparent, "--transparent",
                        "transparent background instead of black", "Transparent background",
                        "Transparent", OptionScope::Alpha),
    export_rows::Toggle(&ExportOptions::indexed, "--indexed",
                        "palette PNG: the palette's colours, alpha per entry", "Palette PNG",
                        "Indexed", OptionScope::Indexed),
    export_rows::Toggle(&ExportOptions::json, "--json", "sprite-sheet metadata in NAME.json",
                        "JSON metadata beside the file", "Json", OptionScope::Metadata),
    export_rows::Choice(
        kChoiceOf<JsonLayout, &ExportOptions::jsonLayout, kJsonLayouts, &JsonLayoutInfo::layout>,
        "--json-layout", "LAYOUT",
        "frames in the metadata (array: a list of named frames; hash: an "
        "object keyed by name)",
        "JSON layout", "JsonLayout", OptionScope::Metadata, export_rows::kJson),
    export_rows::Text(&ExportOptions::frameNames, "--frame-names", "TEMPLATE",
                      "names of the frames in the metadata: {frame} is the index, {title} the "
                      "output's name without extension",
                      "Frame names", "FrameNames", OptionScope::Metadata, export_rows::kJson),
    export_rows::Number(&ExportOptions::maxSize, {16, 65535}, "--max-size",
                        "largest sheet side in pixels; larger sheets are refused (raise it to "
                        "8192 for desktop WebGL, 16384 for desktop GPUs)",
                        "Largest sheet side, px", "MaxSize", OptionScope::Sheets),
    export_rows::Toggle(&ExportOptions::split, "--split",
                        "a sheet larger than --max-size is written as several sheets NAME_0, "
                        "NAME_1 ... within it, which the metadata lists as textures",
                        "Split a sheet over the limit", "Split", OptionScope::Sheets),
    export_rows::Toggle(&ExportOptions::trim, "--trim",
                        "crop every frame to one rectangle: the lit pixels of the whole cycle; the "
                        "metadata keeps each frame's place in the full frame",
                        "Trim empty frame edges", "Trim", OptionScope::Pictures),
    export_rows::Number(&ExportOptions::trimMargin, kTrimMargins, "--trim-margin",
                        "unlit pixels kept around the trimmed rectangle, within the frame",
                        "Margin around the trim, px", "TrimMargin", OptionScope::Pictures,
                        export_rows::kTrim),
    export_rows::Text(
        &ExportOptions::anchor, "--anchor", "X,Y",
        "the point of the whole frame a sprite's position means, in fractions of "
        "its width and height (0.5,1: the middle of the bottom edge), in every "
        "frame's metadata; without it the preset's anchor if it holds one, else none, "
        "and engines take their own",
        "Anchor x,y", "Anchor", OptionScope::Metadata, export_rows::kJson),
    export_rows::Toggle(
        &ExportOptions::godot, "--godot",
        "Godot SpriteFrames in NAME.tres (3 unless --godot-version says 4): the frames, "
        "speed and loop flag",
        "Godot resource (.tres) beside the file", "Godot", OptionScope::Metadata),
    export_rows::Choice(kChoiceOf<GodotVersion, &ExportOptions::godotVersion, kGodotVersions,
                                  &GodotVersionInfo::version>,
                        "--godot-version", "VERSION",
                        "the Godot the resource is for (3: SpriteFrames for AnimatedSprite; 4: "
                        "SpriteFrames for AnimatedSprite2D, format 3)",
                        "Godot version", "GodotVersion", OptionScope::Metadata,
                        export_rows::kGodot),
    // File size.
    export_rows::Toggle(&ExportOptions::optimize, "--optimize",
                        "smaller files, slower: PNGs of few colours as palette PNGs, the best of "
                        "several compressions, GIF frames cropped to what changed; the same "
                        "pixels",
                        "Smallest files (slower)", "Optimize", OptionScope::Compressed),
};

// The row of a member; in a constant expression a member without a row does
// not compile.
template <class Member>
constexpr const ExportOptionRow& ExportRowOf(Member ExportOptions::*member) {
  for (const ExportOptionRow& row : kExportOptionRows) {
    if constexpr (std::is_same_v<Member, int32_t>) {
      if (row.number == member) return row;
    } else if constexpr (std::is_same_v<Member, bool>) {
      if (row.toggle == member) return row;
    } else if constexpr (std::is_same_v<Member, std::string>) {
      if (row.text == member) return row;
    }
  }
  throw "export option without a row";
}

// The row of a choice member, by its column (kChoiceOf<...>).
constexpr const ExportOptionRow& ExportRowOf(const ChoiceColumn& column) {
  for (const ExportOptionRow& row : kExportOptionRows) {
    if (row.choice == &column) return row;
  }
  throw "export option without a row";
}

constexpr SettingRange RangeOf(int32_t ExportOptions::*member) {
  return ExportRowOf(member).range;
}

// Whether the option's value differs from its default.
bool IsChanged(const ExportOptionRow& row, const ExportOptions& options);
// The option's value set back to its default.
void ResetToDefault(const ExportOptionRow& row, ExportOptions& options);

// The first row (an index into kExportOptionRows) whose number lies outside
// its range, if any.
std::optional<size_t> OutOfRangeRow(const ExportOptions& options);
// A number outside its row's range ("--scale: 9 is outside 1..8"), or empty.
std::string ExportRangeProblem(const ExportOptions& options);

}  // namespace torvelin
