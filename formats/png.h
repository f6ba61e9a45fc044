#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/image.h"

namespace torvelin {

// A complete PNG file, 8 bits per channel: RGB for a three-channel sheet,
// RGBA with straight alpha for a four-channel one. Throws std::runtime_error
// if libpng fails.
std::vector<uint8_t> EncodePng(const RgbImage& sheet);

// A picture of palette indices, rows top to bottom, one byte per pixel.
struct IndexedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indices;
  // Red, green, blue, alpha (straight) of each index; at most 256.
  std::vector<std::array<uint8_t, 4>> colours;
  bool alpha = false;  // write the alphas (tRNS) too
};

// A palette PNG: PLTE holds the colours in order, tRNS their alphas when
// `alpha` is set. Throws std::runtime_error if libpng fails.
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& picture);

}  // namespace torvelin
