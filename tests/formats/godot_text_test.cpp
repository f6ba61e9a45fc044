// What both Godot resources write alike: quoted strings and the margins of
// trimmed frames, which put a region back in place in its whole frame.
#include "formats/godot_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace torvelin {
namespace {

TEST(GodotText, QuotesEscapeQuotesAndBackslashes) {
  EXPECT_EQ(GodotQuoted("fire"), "\"fire\"");
  EXPECT_EQ(GodotQuoted("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
  EXPECT_EQ(GodotQuoted(""), "\"\"");
}

TEST(GodotText, MarginOfTheFramesOwnCropElseTheSheets) {
  const SpriteTrim sheet{{3, 5, 20, 30}, 64, 48};
  const SpriteTrim own{{1, 2, 10, 8}, 32, 16};
  struct Case {
    const char* what;
    std::optional<SpriteTrim> sheet;
    std::optional<SpriteTrim> frame;
    std::optional<PixelRect> margin;
  };
  const Case cases[] = {
      {"untrimmed", std::nullopt, std::nullopt, std::nullopt},
      {"the sheet's crop", sheet, std::nullopt, PixelRect{3, 5, 44, 18}},
      {"the frame's own crop wins", sheet, own, PixelRect{1, 2, 22, 8}},
      {"a frame's crop on an untrimmed sheet", std::nullopt, own, PixelRect{1, 2, 22, 8}},
  };
  for (const Case& c : cases) {
    SpriteSheetInfo info;
    info.trim = c.sheet;
    SpriteFrame frame;
    frame.trim = c.frame;
    const std::optional<PixelRect> margin = GodotMargin(info, frame);
    ASSERT_EQ(margin.has_value(), c.margin.has_value()) << c.what;
    if (!margin) continue;
    EXPECT_EQ(margin->x, c.margin->x) << c.what;
    EXPECT_EQ(margin->y, c.margin->y) << c.what;
    EXPECT_EQ(margin->w, c.margin->w) << c.what;
    EXPECT_EQ(margin->h, c.margin->h) << c.what;
  }
}

}  // namespace
}  // namespace torvelin
