/*
 * Declares the 256-entry colour tables that turn heat cells into pixels, and the kinds and names
 * that select one.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace torvelin {

// One palette entry in pixel byte order.
struct Bgr {
  // Member order is the byte order: Bgr{255, 0, 0} is pure blue, not red.
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  bool operator==(const Bgr&) const = default;
};

using Palette = std::array<Bgr, 256>;

enum class PaletteKind { Fire, Electra, GrayScale, Portal };
// A kind added to the enum is missing here until it is listed too.
inline constexpr PaletteKind kPaletteKinds[] = {PaletteKind::Fire, PaletteKind::Electra,
                                                PaletteKind::GrayScale, PaletteKind::Portal};

void SetFirePalette(Palette& palette);
void SetElectraPalette(Palette& palette);
void SetGrayScalePalette(Palette& palette);
void SetPortalPalette(Palette& palette);

Palette MakePalette(PaletteKind kind);
// "fire", "electra", "grayscale", "portal".
std::string_view PaletteName(PaletteKind kind);
std::optional<PaletteKind> PaletteFromName(std::string_view name);

}  // namespace torvelin
