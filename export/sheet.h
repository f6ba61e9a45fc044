#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "formats/png.h"
#include "render/image.h"
#include "render/palette.h"

namespace torvelin {

// Where frame k (0-based) of n lands on a sheet, and the sheet's size.
struct SheetGeometry {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<PixelRect> frames;
  int32_t columns = 1;
  int32_t extrude = 0;  // edge pixels copied outward around every frame
};
// Throws ExportOptionError for options out of range or a sheet larger than
// options.maxSize, naming the limit and a layout that fits. A grid with
// kMostSquareColumns takes the most square sheet within the limit.
SheetGeometry ComputeSheetGeometry(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                                   const ExportOptions& options);
// One frame alone, scaled, without spacing or border; padded to powers of
// two if asked.
SheetGeometry SingleFrameGeometry(int32_t frameWidth, int32_t frameHeight, int32_t scale,
                                  bool powerOfTwo = false);

// The guard's warning for a picture with a side above kPortableSheetSide,
// else empty.
std::string SheetSizeWarning(int32_t width, int32_t height);

// The frames scaled and placed at the geometry's rectangles on a black (or,
// with `transparent`, fully transparent) background, their edges extruded as
// the geometry says.
RgbImage ComposeSheet(std::span<const Image24> frames, const SheetGeometry& geometry, int32_t scale,
                      bool transparent);

// The same opaque sheet kept in blue, green, red order, as a BMP file and the
// strip recorder hold it.
Image24 ComposeBgrSheet(std::span<const Image24> frames, const SheetGeometry& geometry,
                        int32_t scale);

// The sheet as indices into the palette, for a palette PNG: each entry keeps
// its place and colour (with alpha, the TransparentPixel of it). A colour the
// palette lacks, such as the black background of a palette without black,
// takes the first entry no pixel uses. Throws ExportOptionError when there
// are not enough such entries.
IndexedImage IndexSheet(const RgbImage& sheet, const Palette& palette);

// Straight (not premultiplied) alpha for a colour on a transparent
// background: black is fully transparent; composited over black the result
// gives back the opaque colour within one level per channel.
struct Rgba {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba&) const = default;
};
Rgba TransparentPixel(Bgr opaque);

}  // namespace torvelin
