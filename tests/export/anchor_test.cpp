// --anchor's text: what is an anchor, and that its value is the decimal
// exactly as written.
#include "export/anchor.h"

#include <gtest/gtest.h>

#include <string>

namespace torvelin {
namespace {

TEST(Anchor, ReadsTwoFractionsOfTheFrame) {
  const struct {
    const char* text;
    double x, y;
  } cases[] = {
      {"0.5,1", 0.5, 1.0},      {"0,0", 0.0, 0.0},     {"1,1.0", 1.0, 1.0},
      {".25,0.75", 0.25, 0.75}, {"0.1,0.9", 0.1, 0.9}, {"0.333333,1", 0.333333, 1.0},
      {"1.000000,0", 1.0, 0.0},
  };
  for (const auto& c : cases) {
    const std::optional<SpriteAnchor> anchor = ParseAnchor(c.text);
    ASSERT_TRUE(anchor) << c.text;
    EXPECT_EQ(anchor->x, c.x) << c.text;
    EXPECT_EQ(anchor->y, c.y) << c.text;
    EXPECT_EQ(AnchorProblem(c.text), "") << c.text;
  }
}

TEST(Anchor, RefusesWhatIsNoPointOfTheFrame) {
  for (const char* text :
       {"0.5", "0.5,", ",1", "0.5,1,0", "1.5,0", "0,1.000001", "2,0", "-0.5,0", "0.5, 1", "0.5,1 ",
        "1.,0", ".,0", "00.5,0", "0.1234567,0", "0x1,0", "0.5;1", "a,b", "1e-1,0", "0.5,\xff"}) {
    EXPECT_FALSE(ParseAnchor(text)) << text;
    const std::string problem = AnchorProblem(text);
    EXPECT_EQ(problem.rfind("--anchor: \"" + std::string(text) + "\" is not X,Y", 0), 0u)
        << problem;
  }
  // No anchor at all is no problem: none is written.
  EXPECT_FALSE(ParseAnchor(""));
  EXPECT_EQ(AnchorProblem(""), "");
}

}  // namespace
}  // namespace torvelin
