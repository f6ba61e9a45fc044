#pragma once

#include <cstdint>
#include <functional>

namespace torvelin {

// A picture an encoder pulls one row at a time, so that only the finished
// file, never the whole picture, has to be in memory. What a pixel's bytes
// mean (blue, green, red; red, green, blue, alpha; a palette index) is up to
// the encoder that takes it.
struct RowSource {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;  // bytes per pixel
  // Writes row y (0 is the top) into `row`, width * channels bytes. Rows may
  // be asked for in any order, and more than once.
  std::function<void(int32_t y, uint8_t* row)> fillRow;

  size_t RowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(channels); }
};

}  // namespace torvelin
