/*
 * Checks the text forms of palette colours: single RRGGBB values, comma-separated lists of
 * HEAT:RRGGBB stops, and the spreading of plain colours over the heats 0 to 255. A parsed list is
 * written back and parsed again, so reader and writer must agree on one form, lower case and
 * without '#'. Failure shows in two ways: the single-colour parser returns nullopt, while the list
 * parser and the spreader throw PaletteError.
 */
#include "settings/palette_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvelin {
namespace {

TEST(HexColor, ReadsSixDigitsWithOrWithoutHashInEitherCase) {
  // A bare colour carries no heat, so the first field stays 0; ff, 40 and 00 become 255, 64 and 0.
  EXPECT_EQ(ParseHexColor("#ff4000"), (ColorStop{0, 255, 64, 0}));
  EXPECT_EQ(ParseHexColor("FfC0a1"), (ColorStop{0, 255, 192, 161}));
  for (const char* bad : {"", "#", "fff", "#ff40000", "ff40 0", "gg0000", "##ff4000", " ff4000"}) {
    EXPECT_EQ(ParseHexColor(bad), std::nullopt) << bad;
  }
  // Each byte keeps two digits: 1 is written "01". The heat is not part of the text.
  EXPECT_EQ(HexColor({0, 1, 171, 255}), "01abff");
}

TEST(StopList, ReadsHeatsAndColoursAndWritesThemBack) {
  // Blanks around a comma and the '#' are accepted on reading and gone after writing.
  const std::vector<ColorStop> stops = ParseStopList("0:000000, 128:#ff4000 ,255:FFFFC0");
  EXPECT_EQ(stops, (std::vector<ColorStop>{{0, 0, 0, 0}, {128, 255, 64, 0}, {255, 255, 255, 192}}));
  EXPECT_EQ(StopListText(stops), "0:000000,128:ff4000,255:ffffc0");
  EXPECT_EQ(ParseStopList(StopListText(stops)), stops);
}

TEST(StopList, RefusalsNameTheStopAndWhatIsAllowed) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "stop 1 \"\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"0:000000,", "stop 2 \"\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"0:000000,256:ffffff",
       "stop 2 \"256:ffffff\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"-1:000000",
       "stop 1 \"-1:000000\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"+1:000000",
       "stop 1 \"+1:000000\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"ff0000", "stop 1 \"ff0000\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"0:ff00", "stop 1 \"0:ff00\" is not allowed; expected HEAT:RRGGBB with HEAT in 0..255"},
      {"10:000000,10:ffffff",
       "stop 2 \"10:ffffff\": heat 10 is not allowed; expected above 10 (heats rise from stop to "
       "stop)"},
      {"200:000000,100:ffffff",
       "stop 2 \"100:ffffff\": heat 100 is not allowed; expected above 200 (heats rise from stop "
       "to stop)"},
  };
  // Stops count from 1, and a trailing comma opens an empty stop: "0:000000," fails at stop 2.
  for (const auto& [text, message] : cases) {
    try {
      ParseStopList(text);
      ADD_FAILURE() << text << " accepted";
    } catch (const PaletteError& e) {
      EXPECT_STREQ(e.what(), message) << text;
    }
  }
}

TEST(SpreadColors, FirstAtZeroLastAt255AndEvenlyBetween) {
  const auto heats = [](size_t count) {
    std::vector<int32_t> result;
    for (const ColorStop& stop : SpreadColors(std::vector<ColorStop>(count))) {
      result.push_back(stop.heat);
    }
    return result;
  };
  EXPECT_EQ(heats(1), std::vector<int32_t>{0});
  EXPECT_EQ(heats(2), (std::vector<int32_t>{0, 255}));
  // 255 / 3 = 85 exactly; 255 / 4 = 63.75 rounds to 64, 127.5 up to 128.
  EXPECT_EQ(heats(4), (std::vector<int32_t>{0, 85, 170, 255}));
  EXPECT_EQ(heats(5), (std::vector<int32_t>{0, 64, 128, 191, 255}));
  // With 256 colours the step is 255 / 255 = 1, so each index is its own heat.
  const std::vector<int32_t> all = heats(256);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int32_t>(i));
  // Up to 256 colours the step is at least 1, so rounding cannot give two neighbours the same
  // heat.
  for (size_t count : {3u, 16u, 100u, 255u})
    EXPECT_NO_THROW(CheckStops(SpreadColors(std::vector<ColorStop>(count))));
  EXPECT_THROW(SpreadColors({}), PaletteError);
  EXPECT_THROW(SpreadColors(std::vector<ColorStop>(257)), PaletteError);
}

TEST(SpreadColors, OnlyAFull256ListIsOneColourPerHeat) {
  EXPECT_TRUE(IsOneColorPerHeat(SpreadColors(std::vector<ColorStop>(256))));
  // 255 stops cannot cover 256 heats, so one heat is left without its own colour.
  EXPECT_FALSE(IsOneColorPerHeat(SpreadColors(std::vector<ColorStop>(255))));
  EXPECT_FALSE(IsOneColorPerHeat({}));
}

}  // namespace
}  // namespace torvelin
