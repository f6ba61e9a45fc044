#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "settings/palette_choice.h"

namespace torvelin {

// One palette entry in pixel byte order.
struct Bgr {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  bool operator==(const Bgr&) const = default;
};

using Palette = std::array<Bgr, 256>;

void SetFirePalette(Palette& palette);
void SetElectraPalette(Palette& palette);
void SetGrayScalePalette(Palette& palette);
void SetPortalPalette(Palette& palette);

// The colours of a built-in palette.
Palette MakePalette(PaletteKind kind);
// The 256 colours of stops with heats rising: each heat between two stops
// blends them linearly, rounded to the nearest level (halves up); heats
// before the first stop or after the last take its colour. No stops give
// black.
Palette PaletteFromStops(const std::vector<ColorStop>& stops);
// The colours of the palette in use, built-in or the user's own.
Palette MakePalette(const PaletteSelection& selection);

}  // namespace torvelin
