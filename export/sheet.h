#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/heat_field.h"
#include "export/export_options.h"
#include "formats/png.h"
#include "formats/row_source.h"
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
// The most pixels one picture of an export holds, whatever the side limit:
// larger sheets (a gigabyte of RGBA) are refused rather than left to fail
// somewhere inside an encoder.
inline constexpr int64_t kMaxSheetPixels = int64_t{1} << 28;

// A sheet the options refuse for its size: a side above options.maxSize, or
// more pixels than an export holds.
struct SheetExcess {
  int64_t width = 0;
  int64_t height = 0;
  bool sideAboveLimit = true;  // else too many pixels in all
};
// The sheet's excess, if any, for options within their ranges.
std::optional<SheetExcess> FindSheetExcess(int32_t frameWidth, int32_t frameHeight,
                                           int32_t frameCount, const ExportOptions& options);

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

// How a sheet's pixels are laid out for the encoder that takes them.
enum class SheetPixels {
  Bgr,   // blue, green, red: BMP files and the strip recorder
  Rgb,   // red, green, blue
  Rgba,  // red, green, blue and straight alpha (TransparentPixel)
};

// The frames, coloured by the palette, scaled and placed at the geometry's
// rectangles on a black (or, with Rgba, fully transparent) background, their
// edges extruded as the geometry says: composed one row at a time as an
// encoder asks for it, so the whole sheet is never in memory. The rows refer
// to `frames` and `geometry`, which must outlive them. Throws
// std::invalid_argument for frames that do not fit the geometry.
RowSource SheetRows(std::span<const HeatField> frames, const Palette& palette,
                    const SheetGeometry& geometry, int32_t scale, SheetPixels pixels);

// The frames of one effect on a sheet of several, and the palette that
// colours them.
struct SheetEffect {
  std::span<const HeatField> frames;
  const Palette* palette;
};
// SheetRows of a sheet that holds several effects' frames, each coloured by
// its own palette: the geometry's rectangles take every effect's frames in
// order. The rows refer to the frames, which must outlive them.
RowSource SheetRowsOfEffects(std::span<const SheetEffect> effects, const SheetGeometry& geometry,
                             int32_t scale, SheetPixels pixels);

// The whole opaque sheet in blue, green, red order, as the strip recorder
// holds it.
Image24 ComposeBgrSheet(std::span<const HeatField> frames, const Palette& palette,
                        const SheetGeometry& geometry, int32_t scale);

// A sheet as indices into the palette, for a palette PNG: each entry keeps
// its place and colour (with alpha, the TransparentPixel of it). A colour the
// palette lacks, such as the black background of a palette without black,
// takes the first entry no pixel uses.
struct IndexedSheet {
  RowSource indices;  // one byte a pixel, composed from the sheet's rows
  PngPalette palette;
};
// The frames' indices as a palette PNG of SheetRows (Rgb, or Rgba when
// `alpha`) takes them, straight from the frames' heats through a table of
// each heat's entry: the frames are read once and every row composed once.
// The indices refer to the frames. Throws ExportOptionError when the
// palette has no unused entry for a background it lacks.
IndexedSheet IndexedSheetRows(std::span<const HeatField> frames, const Palette& palette,
                              const SheetGeometry& geometry, int32_t scale, bool alpha);

// Straight (not premultiplied) alpha for a colour on a transparent
// background: black is fully transparent; composited over black the result
// gives back the opaque colour within one level per channel.
struct Rgba {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba&) const = default;
};
Rgba TransparentPixel(Bgr opaque);

}  // namespace torvelin
