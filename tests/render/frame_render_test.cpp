#include "render/frame_render.h"

#include <gtest/gtest.h>

namespace torvelin {
namespace {

// New images are white, so this also shows that every pixel is written.
TEST(RenderFrame, ZeroFieldIsBlackInEveryPalette) {
  const HeatField field(5, 3);
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    Image24 frame(5, 3);
    RenderFrame(field, MakePalette(kind), frame);
    for (uint8_t byte : frame.Pixels()) ASSERT_EQ(byte, 0) << PaletteName(kind);
  }
}

TEST(RenderFrame, HotCellLandsInItsPixelInBlueGreenRedOrder) {
  HeatField field(4, 3);
  field.At(2, 1) = 255;
  field.At(3, 2) = 140;
  Image24 frame(4, 3);
  RenderFrame(field, MakePalette(PaletteKind::Fire), frame);
  EXPECT_EQ(frame.Row(1)[2 * 3 + 0], 252);
  EXPECT_EQ(frame.Row(1)[2 * 3 + 1], 255);
  EXPECT_EQ(frame.Row(1)[2 * 3 + 2], 255);
  // Fire 140: red 255, green 4 * 12.
  EXPECT_EQ(frame.Row(2)[3 * 3 + 0], 0);
  EXPECT_EQ(frame.Row(2)[3 * 3 + 1], 48);
  EXPECT_EQ(frame.Row(2)[3 * 3 + 2], 255);
  int lit = 0;
  for (uint8_t byte : frame.Pixels()) lit += byte != 0;
  EXPECT_EQ(lit, 5);
}

TEST(RenderFrame, RejectsAFrameOfAnotherSize) {
  const HeatField field(3, 2);
  Image24 frame(2, 3);
  EXPECT_THROW(RenderFrame(field, MakePalette(PaletteKind::Fire), frame), std::invalid_argument);
}

}  // namespace
}  // namespace torvelin

namespace torvelin {
namespace {

// Every pixel is its cell's heat looked up in the palette, for a palette of
// the user's own as for the built-in ones.
TEST(RenderFrame, CustomPaletteColoursEachCellByItsHeat) {
  const Palette palette =
      PaletteFromStops({{0, 20, 0, 40}, {100, 255, 64, 0}, {200, 0, 255, 128}, {255, 9, 9, 9}});
  HeatField field(16, 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) field.At(x, y) = static_cast<uint8_t>(y * 16 + x);
  }
  Image24 frame(16, 16);
  RenderFrame(field, palette, frame);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const Bgr& expected = palette[field.At(x, y)];
      const uint8_t* pixel = frame.Row(y) + 3 * x;
      ASSERT_EQ((Bgr{pixel[0], pixel[1], pixel[2]}), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace torvelin
