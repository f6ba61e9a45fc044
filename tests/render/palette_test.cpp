/*
 * Pins the colours of the built-in palettes, the names they are looked up by, and the blending of
 * palettes made from colour stops. Built-in palettes are sampled at chosen heats, while stop
 * palettes are compared with hand-worked colours or a fully built table. The last test ties the
 * two together by checking that a selection yields the same palette as the direct call for its
 * kind or its stops.
 */
#include "render/palette.h"

#include <gtest/gtest.h>

namespace torvelin {
namespace {

// Channels are listed red, green, blue for reading, the reverse of the order in which Bgr is
// filled. They are ints, so a failure prints numbers rather than characters.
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

// The rows sit on both sides of each change of slope. Red is 2 * index from 32, so 127 gives 254.
// Green then climbs by 4 from 128, giving 4 * 63 = 252 at 191, and blue does the same from 192.
INSTANTIATE_TEST_SUITE_P(Fire, PaletteRowTest,
                         ::testing::Values(PaletteRow{PaletteKind::Fire, 0, 0, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 31, 0, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 32, 64, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 127, 254, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 128, 255, 0, 0},
                                           PaletteRow{PaletteKind::Fire, 191, 255, 252, 0},
                                           PaletteRow{PaletteKind::Fire, 192, 255, 255, 0},
                                           PaletteRow{PaletteKind::Fire, 255, 255, 255, 252}));

// Blue jumps to 111 at 16 and falls to 0 at 127, which fits 127 - index. Green changes slope
// between 140 and 141: 2 * 12 = 24, then 4 * 13 = 52. Both rows are needed to hold that step in
// place.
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

// The channels peak at different heats: among these rows red is 255 at 122 and 128, green at 147
// and blue at 177. A swapped channel or a shifted index therefore shows in several rows.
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
    // Going to the name and back proves that no two kinds share a name, since a shared one could
    // return only one of them.
    EXPECT_EQ(PaletteFromName(PaletteName(kind)), kind) << PaletteName(kind);
  }
  EXPECT_EQ(PaletteName(PaletteKind::GrayScale), "grayscale");
  // Lookup is exact: an empty name, another letter case, a shortened name and a trailing space all
  // yield no value.
  for (const char* name : {"", "Fire", "gray", "fire "}) {
    EXPECT_FALSE(PaletteFromName(name).has_value()) << '"' << name << '"';
  }
}

TEST(PaletteSetters, OverwriteEveryEntry) {
  // Start from a palette full of a colour none of them produces everywhere.
  for (auto setter : {SetFirePalette, SetElectraPalette, SetGrayScalePalette, SetPortalPalette}) {
    // Two palettes with different fills go through the same setter. An entry it skipped would stay
    // 1, 2, 3 in one and 200, 100, 50 in the other, so the comparison would fail.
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

namespace torvelin {
namespace {

// Takes red first, as the stops do, and returns the bytes in Bgr's blue, green, red order. Each
// argument must lie in 0 to 255, or the cast wraps it.
Bgr Color(int red, int green, int blue) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

struct StopCase {
  const char* label;
  // Each stop is heat, red, green, blue, with the heats rising in every case below.
  std::vector<ColorStop> stops;
  // Heat and the colour it must have.
  std::vector<std::pair<int, Bgr>> expected;
};

TEST(PaletteFromStops, EndsHoldAndHeatsBetweenBlendRoundedHalfUp) {
  // Each channel blends on its own by distance between the two nearest stops. In "two ends", blue
  // at 128 is 51 * 128 / 255 = 25.6, so 26. In the last case, green at 127 is 64 * 127 / 128 =
  // 63.5, so 64, and at 129 it is 64 + 191 / 127 = 65.5, so 66.
  const StopCase cases[] = {
      {"single stop fills every heat",
       {{40, 10, 20, 30}},
       {{0, Color(10, 20, 30)}, {255, Color(10, 20, 30)}}},
      {"two ends",
       {{0, 0, 0, 0}, {255, 255, 0, 51}},
       {{0, Color(0, 0, 0)},
        {1, Color(1, 0, 0)},
        {128, Color(128, 0, 26)},
        {254, Color(254, 0, 51)},
        {255, Color(255, 0, 51)}}},
      // 0..100 over 3 heats: 33.3 -> 33, 66.7 -> 67; falling 100..0 the same.
      {"thirds both ways",
       {{10, 0, 100, 0}, {13, 100, 0, 0}},
       {{11, Color(33, 67, 0)}, {12, Color(67, 33, 0)}}},
      // 1 over 2 heats: 0.5 rounds up to 1.
      {"half rounds up", {{0, 0, 0, 0}, {2, 1, 1, 1}}, {{1, Color(1, 1, 1)}}},
      {"before the first and after the last stop",
       {{100, 50, 60, 70}, {200, 150, 160, 170}},
       {{0, Color(50, 60, 70)},
        {99, Color(50, 60, 70)},
        {100, Color(50, 60, 70)},
        {150, Color(100, 110, 120)},
        {200, Color(150, 160, 170)},
        {255, Color(150, 160, 170)}}},
      {"a stop is met exactly",
       {{0, 0, 0, 0}, {128, 255, 64, 0}, {255, 255, 255, 192}},
       {{128, Color(255, 64, 0)}, {127, Color(253, 64, 0)}, {129, Color(255, 66, 2)}}},
  };
  for (const StopCase& c : cases) {
    const Palette palette = PaletteFromStops(c.stops);
    for (const auto& [heat, color] : c.expected) {
      const Bgr& got = palette[static_cast<size_t>(heat)];
      EXPECT_EQ(got, color) << c.label << " at heat " << heat << ": got R=" << int{got.red}
                            << " G=" << int{got.green} << " B=" << int{got.blue};
    }
  }
  // An empty stop list is accepted and gives a value-initialised palette instead of an error.
  EXPECT_EQ(PaletteFromStops({}), Palette{});
}

TEST(PaletteFromStops, OneStopPerHeatIsCopiedExactly) {
  std::vector<ColorStop> stops;
  Palette expected{};
  for (int heat = 0; heat < 256; ++heat) {
    const auto h = static_cast<uint8_t>(heat);
    // Three different functions of the heat keep the channels apart: heat 0 gives red 0, green 90
    // and blue 255. With a stop on each heat nothing is left to blend, so any difference is a
    // copying or rounding error.
    stops.push_back({heat, h, static_cast<uint8_t>(h ^ 0x5A), static_cast<uint8_t>(255 - h)});
    expected[static_cast<size_t>(heat)] = Color(h, h ^ 0x5A, 255 - h);
  }
  EXPECT_EQ(PaletteFromStops(stops), expected);
}

TEST(MakePaletteOfSelection, BuiltInKindsAreTheSameAsBeforeAndCustomUsesItsStops) {
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    // The selection overload must agree with the plain one for each built-in kind, so callers may
    // use either.
    EXPECT_EQ(MakePalette(PaletteSelection(kind)), MakePalette(kind));
  }
  const CustomPalette custom{{{0, 9, 8, 7}, {255, 1, 2, 3}}, "two"};
  // The label "two" has no effect on the colours; only the stops do.
  EXPECT_EQ(MakePalette(PaletteSelection(custom)), PaletteFromStops(custom.stops));
  EXPECT_NE(PaletteSelection(custom), PaletteSelection(PaletteKind::Fire));
  // A selection can be compared directly with a bare kind, without wrapping the kind first.
  EXPECT_EQ(PaletteSelection(PaletteKind::Portal), PaletteKind::Portal);
}

}  // namespace
}  // namespace torvelin
