#include "export/sheet.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace torvelin {

namespace {

// Sheets beyond this many pixels (a gigabyte of RGBA) are refused rather than
// left to fail somewhere inside an encoder.
constexpr int64_t kMaxSheetPixels = int64_t{1} << 28;

void CheckRange(const char* what, int32_t value, SettingRange range) {
  if (value < range.min || value > range.max) {
    throw ExportOptionError(std::string(what) + " " + std::to_string(value) + " is outside " +
                            std::to_string(range.min) + ".." + std::to_string(range.max));
  }
}

}  // namespace

SheetGeometry ComputeSheetGeometry(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                                   const ExportOptions& options) {
  if (frameWidth < 1 || frameHeight < 1 || frameCount < 1) {
    throw ExportOptionError("sheet of " + std::to_string(frameCount) + " frames of " +
                            std::to_string(frameWidth) + " x " + std::to_string(frameHeight));
  }
  CheckRange("scale", options.scale, export_ranges::kScale);
  CheckRange("spacing", options.spacing, export_ranges::kSpacing);
  CheckRange("border", options.border, export_ranges::kBorder);

  int64_t columns = frameCount;
  switch (options.layout) {
    case SheetLayout::Strip:
      break;
    case SheetLayout::Vertical:
      columns = 1;
      break;
    case SheetLayout::Grid:
      CheckRange("columns", options.columns, export_ranges::kColumns);
      // The grid keeps the columns asked for, even when fewer frames fill it.
      columns = options.columns;
      break;
  }
  const int64_t rows = (frameCount + columns - 1) / columns;
  const int64_t cellWidth = int64_t{frameWidth} * options.scale;
  const int64_t cellHeight = int64_t{frameHeight} * options.scale;
  const int64_t width =
      2 * int64_t{options.border} + columns * cellWidth + (columns - 1) * options.spacing;
  const int64_t height =
      2 * int64_t{options.border} + rows * cellHeight + (rows - 1) * options.spacing;
  if (width * height > kMaxSheetPixels) {
    throw ExportOptionError("a sheet of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is larger than " + std::to_string(kMaxSheetPixels) +
                            " pixels");
  }

  SheetGeometry geometry;
  geometry.width = static_cast<int32_t>(width);
  geometry.height = static_cast<int32_t>(height);
  geometry.frames.reserve(static_cast<size_t>(frameCount));
  for (int64_t k = 0; k < frameCount; ++k) {
    const int64_t x = options.border + (k % columns) * (cellWidth + options.spacing);
    const int64_t y = options.border + (k / columns) * (cellHeight + options.spacing);
    geometry.frames.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y),
                               static_cast<int32_t>(cellWidth), static_cast<int32_t>(cellHeight)});
  }
  return geometry;
}

SheetGeometry SingleFrameGeometry(int32_t frameWidth, int32_t frameHeight, int32_t scale) {
  return ComputeSheetGeometry(frameWidth, frameHeight, 1, ExportOptions{.scale = scale});
}

Rgba TransparentPixel(Bgr opaque) {
  const int alpha = std::max({opaque.red, opaque.green, opaque.blue});
  if (alpha == 0) return {0, 0, 0, 0};
  // Straight colour that, scaled by alpha over black, rounds back to `opaque`.
  const auto unpremultiply = [alpha](uint8_t c) {
    return static_cast<uint8_t>((c * 255 + alpha / 2) / alpha);
  };
  return {unpremultiply(opaque.red), unpremultiply(opaque.green), unpremultiply(opaque.blue),
          static_cast<uint8_t>(alpha)};
}

namespace {

// Places every frame, scaled by `scale`, at its rectangle of `geometry`.
// `rowAt(y)` is the first byte of sheet row y; `put(out, bgr)` writes one
// sheet pixel of `channels` bytes from a frame pixel.
template <class RowAt, class Put>
void PlaceFrames(std::span<const Image24> frames, const SheetGeometry& geometry, int32_t scale,
                 size_t channels, RowAt rowAt, Put put) {
  if (frames.size() != geometry.frames.size()) {
    throw std::invalid_argument("ComposeSheet: frame count differs from the geometry");
  }
  for (size_t k = 0; k < frames.size(); ++k) {
    const Image24& frame = frames[k];
    const PixelRect& rect = geometry.frames[k];
    if (frame.Width() * scale != rect.w || frame.Height() * scale != rect.h) {
      throw std::invalid_argument("ComposeSheet: frame " + std::to_string(k) +
                                  " does not fit its rectangle");
    }
    for (int32_t y = 0; y < rect.h; ++y) {
      const uint8_t* source = frame.Row(y / scale);
      uint8_t* out = rowAt(rect.y + y) + static_cast<size_t>(rect.x) * channels;
      for (int32_t x = 0; x < rect.w; ++x, out += channels) {
        put(out, source + static_cast<size_t>(x / scale) * 3);
      }
    }
  }
}

}  // namespace

RgbImage ComposeSheet(std::span<const Image24> frames, const SheetGeometry& geometry, int32_t scale,
                      bool transparent) {
  RgbImage sheet;
  sheet.width = geometry.width;
  sheet.height = geometry.height;
  sheet.channels = transparent ? 4 : 3;
  const size_t channels = static_cast<size_t>(sheet.channels);
  const size_t rowBytes = static_cast<size_t>(sheet.width) * channels;
  // Zero is black, and with alpha fully transparent black.
  sheet.bytes.assign(rowBytes * static_cast<size_t>(sheet.height), 0);
  const auto rowAt = [&sheet, rowBytes](int32_t y) {
    return sheet.bytes.data() + static_cast<size_t>(y) * rowBytes;
  };
  if (transparent) {
    PlaceFrames(frames, geometry, scale, channels, rowAt, [](uint8_t* out, const uint8_t* bgr) {
      const Rgba pixel = TransparentPixel(Bgr{bgr[0], bgr[1], bgr[2]});
      out[0] = pixel.red;
      out[1] = pixel.green;
      out[2] = pixel.blue;
      out[3] = pixel.alpha;
    });
  } else {
    PlaceFrames(frames, geometry, scale, channels, rowAt, [](uint8_t* out, const uint8_t* bgr) {
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    });
  }
  return sheet;
}

Image24 ComposeBgrSheet(std::span<const Image24> frames, const SheetGeometry& geometry,
                        int32_t scale) {
  Image24 sheet(geometry.width, geometry.height);
  for (int32_t y = 0; y < sheet.Height(); ++y) std::memset(sheet.Row(y), 0, sheet.RowBytes());
  PlaceFrames(
      frames, geometry, scale, 3, [&sheet](int32_t y) { return sheet.Row(y); },
      [](uint8_t* out, const uint8_t* bgr) { std::memcpy(out, bgr, 3); });
  return sheet;
}

}  // namespace torvelin
