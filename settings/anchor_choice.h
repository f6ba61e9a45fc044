#pragma once

#include <optional>
#include <string_view>

namespace torvelin {

// The point of the whole (untrimmed) frame that a sprite's position means,
// as --anchor and a preset's "anchor" write it: "X,Y", each a fraction from
// 0 to 1 written as a decimal of at most six places ("0.5,1" is the middle
// of the bottom edge). Each value is the exact quotient of the digits by a
// power of ten, the same on every platform.
struct AnchorPoint {
  double x = 0.5;
  double y = 0.5;
};

std::optional<AnchorPoint> ParseAnchorText(std::string_view text);

// What the text must be, for every message that refuses one.
inline constexpr std::string_view kAnchorExpected =
    "two fractions of the frame from 0 to 1 with at most six decimals, such as 0.5,1 for the "
    "middle of the bottom edge";

}  // namespace torvelin
