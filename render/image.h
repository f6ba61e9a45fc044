#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace torvelin {

// A 24-bit true-colour image: rows top to bottom, each pixel three bytes in
// blue, green, red order, rows packed without padding.
class Image24 {
 public:
  Image24() = default;
  // All pixels white, as if resized from an empty image.
  Image24(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t RowBytes() const { return static_cast<size_t>(width_) * 3; }

  uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * RowBytes();
  }
  std::span<const uint8_t> Pixels() const { return pixels_; }

  // Changes the size; pixels where the old and new sizes overlap keep their
  // colour, new pixels are white.
  void Resize(int32_t width, int32_t height);
  // Draws `source` unscaled with its top-left corner at (left, top), clipped.
  void Draw(const Image24& source, int32_t left, int32_t top);

  bool operator==(const Image24&) const = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> pixels_;
};

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
  int32_t x, y, w, h;
  bool operator==(const PixelRect&) const = default;
};

// Pixels as image files store them, rows top to bottom: red, green, blue, and
// alpha when `channels` is 4.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;
  std::vector<uint8_t> bytes;
};

}  // namespace torvelin
