#include "formats/godot_text.h"

namespace torvelin {

std::string GodotQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::optional<PixelRect> GodotMargin(const SpriteSheetInfo& info, const SpriteFrame& frame) {
  const std::optional<SpriteTrim>& cut = frame.trim ? frame.trim : info.trim;
  if (!cut) return std::nullopt;
  return PixelRect{cut->placed.x, cut->placed.y, cut->sourceWidth - cut->placed.w,
                   cut->sourceHeight - cut->placed.h};
}

}  // namespace torvelin
