#pragma once

#include <optional>
#include <string>

#include "formats/sprite_sheet_json.h"

namespace torvelin {

// What the Godot 3 and Godot 4 SpriteFrames resources write alike.

// A string as Godot's text resources quote it.
std::string GodotQuoted(const std::string& text);

// The margin of a trimmed frame's AtlasTexture (the frame's own crop, else
// the sheet's): the region's offset in the whole frame, and how much wider
// and taller the whole frame is. None for an untrimmed frame.
std::optional<PixelRect> GodotMargin(const SpriteSheetInfo& info, const SpriteFrame& frame);

}  // namespace torvelin
