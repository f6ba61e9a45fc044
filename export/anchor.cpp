#include "export/anchor.h"

#include "settings/anchor_choice.h"

namespace torvelin {

std::optional<SpriteAnchor> ParseAnchor(const std::string& text) {
  const std::optional<AnchorPoint> point = ParseAnchorText(text);
  if (!point) return std::nullopt;
  return SpriteAnchor{point->x, point->y};
}

std::string AnchorProblem(const std::string& text) {
  if (text.empty() || ParseAnchor(text)) return {};
  return "--anchor: \"" + text + "\" is not X,Y; expected " + std::string(kAnchorExpected);
}

}  // namespace torvelin
