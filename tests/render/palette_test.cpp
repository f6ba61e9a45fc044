#include "render/palette.h"

#include <gtest/gtest.h>

namespace torvelin {
namespace {

struct PaletteRow {
  PaletteKind kind;
  int index;
  int red;
  int green;
  int blue;
};

std::ostream& operator<<(std::ostream& out, const PaletteRow& row) {
  return out << PaletteName(row.kind) << "[" << row.index << "]";
}

class PaletteRowTest : public ::testing::TestWithParam<PaletteRow> {};

TEST_P(PaletteRowTest, EntryHasExpectedColour) {
  const PaletteRow& row = GetParam();
  const Palette palette = MakePalette(row.kind);
  const Bgr expected{static_cast<uint8_t>(row.blue), static_cast<uint8_t>(row.green),
                     static_cast<uint8_t>(row.red)};
  EXPECT_EQ(palette[static_cast<size_t>(row.index)], expected)
      << "got R=" << int{palette[static_cast<size_t>(row.index)].red}
      << " G=" << int{palette[static_cast<size_t>(row.index)].green}
      << " B=" << int{palette[static_cast<size_t>(row.index)].blue};
}

INSTANTIATE_TEST_SUITE_P(Fire, PaletteRowTest,
                         ::testing::Values(PaletteRow{PaletteKind::Fire, 0, 0, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 31, 0, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 32, 64, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 127, 254, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 128, 255, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 191, 255, 252, 0},
                                           PaletteRow{PaletteKind::Fire, 192, 255, 255, 0},
                                           PaletteRow{PaletteKind::Fire, 255, 255, 255, 252}));

INSTANTIATE_TEST_SUITE_P(Electra, PaletteRowTest,
                         ::testing::Values(PaletteRow{PaletteKind::Electra, 0, 0, 0, 0},
                                           PaletteRow{PaletteKind::Electra, 15, 0, 0, 0},
                                           PaletteRow{PaletteKind::Electra, 16, 0, 0, 111},
                                           PaletteRow{PaletteKind::Electra, 127, 0, 0, 0},
                                           PaletteRow{PaletteKind::Electra, 128, 0, 0, 255},
                                           PaletteRow{PaletteKind::Electra, 140, 0, 24, 255},
                                           PaletteRow{PaletteKind::Electra, 141, 0, 52, 255},
                                           PaletteRow{PaletteKind::Electra, 191, 0, 252, 255},
                                           PaletteRow{PaletteKind::Electra, 192, 0, 255, 255},
                                           PaletteRow{PaletteKind::Electra, 255, 252, 255, 255}));

INSTANTIATE_TEST_SUITE_P(GrayScale, PaletteRowTest,
                         ::testing::Values(PaletteRow{PaletteKind::GrayScale, 0, 0, 0, 0},
                                           PaletteRow{PaletteKind::GrayScale, 77, 77, 77, 77},
                                           PaletteRow{PaletteKind::GrayScale, 255, 255, 255, 255}));

INSTANTIATE_TEST_SUITE_P(Portal, PaletteRowTest,
                         ::testing::Values(PaletteRow{PaletteKind::Portal, 0, 0, 0, 0},
                                           PaletteRow{PaletteKind::Portal, 2, 1, 0, 0},
                                           PaletteRow{PaletteKind::Portal, 16, 15, 4, 0},
                                           PaletteRow{PaletteKind::Portal, 32, 49, 21, 1},
                                           PaletteRow{PaletteKind::Portal, 48, 104, 57, 14},
                                           PaletteRow{PaletteKind::Portal, 63, 173, 111, 43},
                                           PaletteRow{PaletteKind::Portal, 64, 178, 116, 46},
                                           PaletteRow{PaletteKind::Portal, 96, 238, 194, 121},
                                           PaletteRow{PaletteKind::Portal, 122, 255, 240, 185},
                                           PaletteRow{PaletteKind::Portal, 128, 255, 246, 199},
                                           PaletteRow{PaletteKind::Portal, 147, 240, 255, 233},
                                           PaletteRow{PaletteKind::Portal, 160, 220, 251, 248},
                                           PaletteRow{PaletteKind::Portal, 177, 186, 233, 255},
                                           PaletteRow{PaletteKind::Portal, 192, 149, 207, 250},
                                           PaletteRow{PaletteKind::Portal, 224, 70, 132, 203},
                                           PaletteRow{PaletteKind::Portal, 255, 14, 57, 129}));

TEST(PaletteNames, EveryKindRoundTripsAndUnknownNamesAreRejected) {
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    EXPECT_EQ(PaletteFromName(PaletteName(kind)), kind) << PaletteName(kind);
  }
  EXPECT_EQ(PaletteName(PaletteKind::GrayScale), "grayscale");
  for (const char* name : {"", "Fire", "gray", "fire "}) {
    EXPECT_FALSE(PaletteFromName(name).has_value()) << '"' << name << '"';
  }
}

TEST(PaletteSetters, OverwriteEveryEntry) {
  // Start from a palette full of a colour none of them produces everywhere.
  for (auto setter : {SetFirePalette, SetElectraPalette, SetGrayScalePalette, SetPortalPalette}) {
    Palette palette;
    palette.fill(Bgr{1, 2, 3});
    setter(palette);
    Palette fresh;
    fresh.fill(Bgr{200, 100, 50});
    setter(fresh);
    EXPECT_EQ(palette, fresh);
  }
}

}  // namespace
}  // namespace torvelin
