#pragma once

#include <string>

#include "formats/sprite_sheet_json.h"

namespace torvelin {

// A Godot 4 SpriteFrames resource (text .tres, format 3) for
// AnimatedSprite2D: the same animations, regions, margins, speeds and loop
// flags as the Godot 3 resource, each frame with duration 1.0 (the
// animation's speed times it), in Godot 4's syntax: string ids, Texture2D
// pictures named by their bare file names (resolved beside the resource),
// and animation names as StringNames.
std::string EncodeGodot4SpriteFrames(const SpriteSheetInfo& info);

}  // namespace torvelin
