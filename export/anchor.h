#pragma once

#include <optional>
#include <string>

#include "formats/sprite_sheet_json.h"

namespace torvelin {

// --anchor's text, "X,Y": the point of the whole (untrimmed) frame that a
// sprite's position means, each a fraction from 0 to 1 written as a decimal
// of at most six places ("0.5,1" is the middle of the bottom edge). Empty:
// no anchor, the engines' own default. The value is the exact quotient of
// the digits by a power of ten, the same on every platform.
std::optional<SpriteAnchor> ParseAnchor(const std::string& text);

// Why the text is not an anchor ("--anchor: \"2,0\" ..."), or empty.
std::string AnchorProblem(const std::string& text);

}  // namespace torvelin
