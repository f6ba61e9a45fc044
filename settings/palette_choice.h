#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/table_lookup.h"

namespace torvelin {

// The built-in palettes a user picks from.
enum class PaletteKind {
  Fire,
  Electra,
  GrayScale,
  Portal,
  kCount,  // not a palette: how many there are
};

struct PaletteChoice {
  PaletteKind kind;
  std::string_view name;     // in preset files and on the command line
  std::string_view control;  // object name of the window button that picks it
};

inline constexpr PaletteChoice kPaletteChoices[] = {
    {PaletteKind::Fire, "fire", "Button1"},
    {PaletteKind::Electra, "electra", "Button2"},
    {PaletteKind::GrayScale, "grayscale", "Button3"},
    {PaletteKind::Portal, "portal", "Button5"},
};
static_assert(RowsInEnumOrder(kPaletteChoices, &PaletteChoice::kind));

constexpr std::string_view PaletteName(PaletteKind kind) {
  return RowOf(kPaletteChoices, kind).name;
}

constexpr std::optional<PaletteKind> PaletteFromName(std::string_view name) {
  return ValueWhere(kPaletteChoices, &PaletteChoice::name, name, &PaletteChoice::kind);
}

// One colour of a palette of the user's own: at `heat`, this colour; heats
// between two stops blend them linearly, heats outside the stops take the
// nearest one's colour.
struct ColorStop {
  int32_t heat = 0;  // 0..255
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const ColorStop&) const = default;
};

// The stops of a palette of the user's own, heats strictly rising. A palette
// of 256 colours is 256 stops at heats 0..255.
struct CustomPalette {
  std::vector<ColorStop> stops;
  std::string name;  // shown in palette files; may be empty
  bool operator==(const CustomPalette&) const = default;
};

// The palette in use: a built-in kind, or the user's own colours.
struct PaletteSelection {
  // Implicit, so a built-in kind reads as a selection wherever one is asked.
  PaletteSelection(PaletteKind builtInKind = PaletteKind::Fire) : kind(builtInKind) {}
  PaletteSelection(CustomPalette own) : custom(std::move(own)) {}

  bool IsCustom() const { return custom.has_value(); }
  // Meaningful only when not custom.
  PaletteKind kind = PaletteKind::Fire;
  std::optional<CustomPalette> custom;

  friend bool operator==(const PaletteSelection& a, const PaletteSelection& b) {
    return a.custom == b.custom && (a.custom.has_value() || a.kind == b.kind);
  }
};

}  // namespace torvelin
