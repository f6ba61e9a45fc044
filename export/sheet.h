#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "export/export_options.h"
#include "render/image.h"
#include "render/palette.h"

namespace torvelin {

// Where frame k (0-based) of n lands on a sheet, and the sheet's size.
struct SheetGeometry {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<PixelRect> frames;
};
// Throws std::invalid_argument for options out of range or a sheet too large.
SheetGeometry ComputeSheetGeometry(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                                   const ExportOptions& options);
// One frame alone, scaled, without spacing or border.
SheetGeometry SingleFrameGeometry(int32_t frameWidth, int32_t frameHeight, int32_t scale);

// The frames scaled and placed at the geometry's rectangles on a black (or,
// with `transparent`, fully transparent) background.
RgbImage ComposeSheet(std::span<const Image24> frames, const SheetGeometry& geometry, int32_t scale,
                      bool transparent);

// The same opaque sheet kept in blue, green, red order, as a BMP file and the
// strip recorder hold it.
Image24 ComposeBgrSheet(std::span<const Image24> frames, const SheetGeometry& geometry,
                        int32_t scale);

// Straight (not premultiplied) alpha for a colour on a transparent
// background: black is fully transparent; composited over black the result
// gives back the opaque colour within one level per channel.
struct Rgba {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba&) const = default;
};
Rgba TransparentPixel(Bgr opaque);

}  // namespace torvelin
