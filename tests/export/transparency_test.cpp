#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "export/sheet.h"
#include "render/palette.h"

namespace torvelin {
namespace {

// Straight alpha composited over black, rounded to the nearest level.
int OverBlack(uint8_t channel, uint8_t alpha) {
  return (channel * alpha + 127) / 255;
}

TEST(TransparentPixel, CompositedOverBlackGivesBackEveryPaletteColour) {
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    const Palette palette = MakePalette(kind);
    for (size_t i = 0; i < palette.size(); ++i) {
      const Bgr c = palette[i];
      const Rgba p = TransparentPixel(c);
      SCOPED_TRACE(std::string(PaletteName(kind)) + " entry " + std::to_string(i));
      EXPECT_LE(std::abs(OverBlack(p.red, p.alpha) - c.red), 1);
      EXPECT_LE(std::abs(OverBlack(p.green, p.alpha) - c.green), 1);
      EXPECT_LE(std::abs(OverBlack(p.blue, p.alpha) - c.blue), 1);
      // The brightest channel carries the alpha, so it is always full.
      EXPECT_EQ(p.alpha, std::max({c.red, c.green, c.blue}));
      if (p.alpha > 0) {
        EXPECT_EQ(std::max({p.red, p.green, p.blue}), 255);
      }
    }
  }
}

TEST(TransparentPixel, KnownColours) {
  const struct {
    Bgr in;
    Rgba out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0, 0}},  // black vanishes
      {{255, 255, 255}, {255, 255, 255, 255}},
      {{0, 0, 128}, {255, 0, 0, 128}},     // a pure dark red is full red, half covered
      {{0, 64, 128}, {255, 128, 0, 128}},  // 64 * 255 / 128 = 127.5 rounds up
      {{1, 0, 3}, {255, 0, 85, 3}},        // 1 * 255 / 3 = 85
  };
  for (const auto& c : cases) EXPECT_EQ(TransparentPixel(c.in), c.out);
}

}  // namespace
}  // namespace torvelin
