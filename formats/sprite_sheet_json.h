#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace torvelin {

// One frame as the metadata lists it: its name and where it lies in `image`.
struct SpriteFrame {
  std::string filename;
  PixelRect rect;
};

struct SpriteSheetInfo {
  std::vector<SpriteFrame> frames;
  std::string image;  // bare file name of the picture the rectangles refer to
  int32_t width = 0;  // that picture's size
  int32_t height = 0;
  bool alpha = false;
  int32_t scale = 1;
  int32_t framesPerSecond = 15;
};

// Sprite-sheet metadata in the json-array layout: a `frames` array and a
// `meta` object with one tag covering the whole loop.
std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info);

// round(1000 / fps), the duration of one frame in milliseconds.
int32_t FrameDurationMs(int32_t framesPerSecond);

}  // namespace torvelin
