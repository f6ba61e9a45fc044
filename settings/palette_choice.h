#pragma once

#include <optional>
#include <string_view>

namespace torvelin {

// The built-in palettes a user picks from.
enum class PaletteKind { Fire, Electra, GrayScale, Portal };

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

constexpr std::string_view PaletteName(PaletteKind kind) {
  for (const PaletteChoice& choice : kPaletteChoices) {
    if (choice.kind == kind) return choice.name;
  }
  return {};
}

constexpr std::optional<PaletteKind> PaletteFromName(std::string_view name) {
  for (const PaletteChoice& choice : kPaletteChoices) {
    if (choice.name == name) return choice.kind;
  }
  return std::nullopt;
}

}  // namespace torvelin
