/*
 * Builds 256-entry colour tables indexed by heat, either from a built-in formula or by blending a
 * user's colour stops. MakePalette picks the source: a selection's custom stops take precedence
 * over its built-in kind. Both paths start from an all-black table and build entries through Rgb,
 * which puts the channels into pixel byte order.
 */
#include "render/palette.h"

#include "engine/extended.h"

namespace torvelin {

namespace {

// Each channel is cut to its low 8 bits, not clamped, so callers keep their values within 0 to
// 255.
Bgr Rgb(int red, int green, int blue) {
  return Bgr{static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

// (1 - cos(t + phase)) * 128, truncated; evaluated in extended precision.
int CosineWave(Extended t, Extended phase) {
  return static_cast<int>(((1 - Cos(t + phase)) * 128).Trunc().ToDouble());
}

}  // namespace

void SetFirePalette(Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    if (i < 32) {
      palette[i] = Rgb(0, 0, 0);
    } else if (i < 128) {
      // Red starts at 64 for heat 32, a step up from black, and reaches 254 at heat 127.
      palette[i] = Rgb(2 * i, 0, 0);
    } else if (i < 192) {
      palette[i] = Rgb(255, 4 * (i - 128), 0);
    } else {
      palette[i] = Rgb(255, 255, 4 * (i - 192));
    }
  }
}

void SetElectraPalette(Palette& palette) {
  for (int i = 0; i < 16; ++i) palette[i] = Rgb(0, 0, 0);
  // Blue falls as heat rises here, from 111 at heat 16 to 0 at heat 127.
  for (int i = 16; i < 128; ++i) palette[i] = Rgb(0, 0, 127 - i);
  // Must run before the next loop, which overwrites heats 128 to 140: green ends up 24 at heat 140
  // and 52 at 141.
  for (int i = 128; i < 192; ++i) palette[i] = Rgb(0, 4 * (i - 128), 255);
  // The start of the blue-to-cyan ramp rises at half speed, then jumps.
  for (int i = 128; i <= 140; ++i) palette[i] = Rgb(0, 2 * (i - 128), 255);
  for (int i = 192; i < 256; ++i) palette[i] = Rgb(4 * (i - 192), 255, 255);
}

void SetGrayScalePalette(Palette& palette) {
  for (int i = 0; i < 256; ++i) palette[i] = Rgb(i, i, i);
}

void SetPortalPalette(Palette& palette) {
  // 0.7, 0.2 and -0.4, each rounded once to extended precision.
  const Extended kPhaseRed = Extended(7) / 10;
  const Extended kPhaseGreen = Extended(2) / 10;
  const Extended kPhaseBlue = -(Extended(4) / 10);
  for (int i = 0; i < 256; ++i) {
    const Extended t = Extended(i) / 50;
    palette[i] =
        Rgb(CosineWave(t, kPhaseRed), CosineWave(t, kPhaseGreen), CosineWave(t, kPhaseBlue));
  }
  // Fades the coldest quarter in from black: heat 0 is black, heat 32 has half its colour and heat
  // 63 keeps 63/64, so it meets the untouched heat 64 smoothly.
  for (int i = 0; i < 64; ++i) {
    Bgr& entry = palette[i];
    entry =
        Bgr{static_cast<uint8_t>(entry.blue * i / 64), static_cast<uint8_t>(entry.green * i / 64),
            static_cast<uint8_t>(entry.red * i / 64)};
  }
}

Palette MakePalette(PaletteKind kind) {
  Palette palette{};
  switch (kind) {
    case PaletteKind::Fire:
      SetFirePalette(palette);
      break;
    case PaletteKind::Electra:
      SetElectraPalette(palette);
      break;
    case PaletteKind::GrayScale:
      SetGrayScalePalette(palette);
      break;
    case PaletteKind::Portal:
      SetPortalPalette(palette);
      break;
    case PaletteKind::kCount:  // not a palette
      break;
  }
  return palette;
}

Palette PaletteFromStops(const std::vector<ColorStop>& stops) {
  Palette palette{};
  if (stops.empty()) return palette;
  const auto colorOf = [](const ColorStop& stop) { return Rgb(stop.red, stop.green, stop.blue); };
  // Moves forward only, which is why the stops must be sorted. Of several stops with the same
  // heat, the last one applies from that heat on.
  size_t next = 0;  // the first stop above the heat
  for (int heat = 0; heat < 256; ++heat) {
    while (next < stops.size() && stops[next].heat <= heat) ++next;
    if (next == 0) {
      palette[heat] = colorOf(stops.front());
    } else if (next == stops.size()) {
      palette[heat] = colorOf(stops.back());
    } else {
      const ColorStop& low = stops[next - 1];
      const ColorStop& high = stops[next];
      // Never zero: low.heat is at most the current heat, and high.heat is above it.
      const int span = high.heat - low.heat;
      const int up = heat - low.heat;
      // Whole numbers only: the same bytes on every machine.
      const auto blend = [span, up](int from, int to) {
        // Adding span before dividing by twice the span rounds halves up: from 0 to 255, halfway
        // across a span of 2, gives (2 * 255 + 2) / 4 = 128.
        return (2 * (from * (span - up) + to * up) + span) / (2 * span);
      };
      palette[heat] =
          Rgb(blend(low.red, high.red), blend(low.green, high.green), blend(low.blue, high.blue));
    }
  }
  return palette;
}

Palette MakePalette(const PaletteSelection& selection) {
  if (selection.custom) return PaletteFromStops(selection.custom->stops);
  return MakePalette(selection.kind);
}

}  // namespace torvelin
