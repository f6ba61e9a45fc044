#pragma once

#include <array>
#include <cstdint>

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

}  // namespace torvelin
