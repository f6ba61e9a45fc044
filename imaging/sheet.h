#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "export.h"
#include "image.h"

namespace torvelin {

// Pixels of an exported picture, rows top to bottom: red, green, blue, and
// alpha when `channels` is 4.
struct SheetPixels {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;
  std::vector<uint8_t> bytes;
};

// The frames scaled and placed at the geometry's rectangles on a black (or,
// with `transparent`, fully transparent) background.
SheetPixels ComposeSheet(std::span<const Image24> frames, const SheetGeometry& geometry,
                         int32_t scale, bool transparent);

// The same opaque sheet kept in blue, green, red order, as a BMP file and the
// strip recorder hold it.
Image24 ComposeBgrSheet(std::span<const Image24> frames, const SheetGeometry& geometry,
                        int32_t scale);

}  // namespace torvelin
