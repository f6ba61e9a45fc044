#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace torvelin {

// How the metadata lists frames: an array of named entries, or an object
// keyed by name.
enum class JsonLayout { Array, Hash };

// One frame as the metadata lists it: its name and where it lies in its
// picture.
struct SpriteFrame {
  std::string name;
  PixelRect rect;
};

// One picture file and the frames on it.
struct SpritePicture {
  std::string image;  // bare file name
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SpriteFrame> frames;
};

struct SpriteSheetInfo {
  // One sheet, or one picture per frame for a sequence of frame files.
  std::vector<SpritePicture> pictures;
  bool alpha = false;
  int32_t framesPerSecond = 15;
  int32_t frameDurationMs = 67;  // each frame's `duration`
  JsonLayout layout = JsonLayout::Array;
};

// Sprite-sheet metadata. For one sheet: `frames` (an array of entries named
// by `filename`, or an object keyed by name), `animations` with the "loop"
// listing every frame name in order, and `meta` (image, size, scale 1: the
// rectangles are in the picture's own pixels, frame rate, one "loop" tag).
// For several pictures, `textures` holds one such image/size/frames entry per
// file instead of `frames` and the image fields of `meta`.
std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info);

}  // namespace torvelin
