#pragma once

#include <string>

#include "formats/sprite_sheet_json.h"

namespace torvelin {

// A Godot 3 SpriteFrames resource (text .tres) with one animation named
// info.animation: one AtlasTexture a frame, its region on its picture (and,
// for trimmed frames, the margin that puts it back in place in the whole
// frame), speed info.framesPerSecond and loop info.loops. Pictures are named
// by their bare file names, which Godot resolves beside the resource. For
// info.godotVersion Godot4, EncodeGodot4SpriteFrames's resource instead.
std::string EncodeGodotSpriteFrames(const SpriteSheetInfo& info);

}  // namespace torvelin
