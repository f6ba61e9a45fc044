/*
 * Resizes and composes packed 24-bit images by copying whole row segments, three bytes a pixel,
 * after clipping them to what both sides share.
 */
#include "render/image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace torvelin {

namespace {

constexpr uint8_t kWhite = 255;

void CheckSize(int32_t width, int32_t height) {
  // A negative size would become a huge count when cast to size_t below.
  if (width < 0 || height < 0) {
    throw std::invalid_argument("Image24: negative size " + std::to_string(width) + " x " +
                                std::to_string(height));
  }
}

}  // namespace

Image24::Image24(int32_t width, int32_t height) {
  Resize(width, height);
}

void Image24::Resize(int32_t width, int32_t height) {
  CheckSize(width, height);
  if (width == width_ && height == height_) return;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height), kWhite);
  const size_t keepBytes = static_cast<size_t>(std::min(width, width_)) * 3;
  const int32_t keepRows = std::min(height, height_);
  const size_t newRowBytes = static_cast<size_t>(width) * 3;
  // With no shared columns there is nothing to copy, and an empty image may have no buffer to
  // point at.
  for (int32_t y = 0; y < keepRows && keepBytes > 0; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * newRowBytes, Row(y), keepBytes);
  }
  // Row() works from width_, so the old size must stay in place until the copying is done.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

void Image24::Draw(const Image24& source, int32_t left, int32_t top) {
  // 64-bit bounds so that positions near the int32 limits cannot overflow.
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{left} + source.width_, width_);
  const int64_t y1 = std::min<int64_t>(int64_t{top} + source.height_, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
  for (int64_t y = y0; y < y1; ++y) {
    // With left at -2, x0 is 0 and copying starts 6 bytes in, at the source's third pixel.
    const uint8_t* from = source.Row(static_cast<int32_t>(y - top)) + (x0 - left) * 3;
    std::memcpy(Row(static_cast<int32_t>(y)) + x0 * 3, from, bytes);
  }
}

}  // namespace torvelin
