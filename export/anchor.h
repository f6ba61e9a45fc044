#pragma once

#include <optional>
#include <string>

#include "formats/sprite_sheet_json.h"

namespace torvelin {

// --anchor's text, "X,Y" as settings/anchor_choice.h reads it, as the frames'
// metadata holds it. Empty: no anchor, the engines' own default.
std::optional<SpriteAnchor> ParseAnchor(const std::string& text);

// Why the text is not an anchor ("--anchor: \"2,0\" ..."), or empty.
std::string AnchorProblem(const std::string& text);

}  // namespace torvelin
