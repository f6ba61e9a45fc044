#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/random.h"

namespace torvelin {

// The byte temperatures every stage works on: Width x Height cells, row-major,
// one run of bytes with no gaps, so the right-hand neighbour of the last
// column is the first cell of the next row.
class HeatField {
 public:
  HeatField() = default;
  HeatField(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t Size() const { return cells_.size(); }
  bool Empty() const { return cells_.empty(); }

  uint8_t* Data() { return cells_.data(); }
  const uint8_t* Data() const { return cells_.data(); }
  std::span<const uint8_t> Cells() const { return cells_; }
  std::span<uint8_t> Cells() { return cells_; }

  uint8_t& At(int32_t x, int32_t y) { return cells_[Index(x, y)]; }
  uint8_t At(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }

  // Cells a heat source may write: 0 < x < W - 1 and 0 < y < H - 2.
  bool IsDrawable(int32_t x, int32_t y) const {
    return x > 0 && x < width_ - 1 && y > 0 && y < height_ - 2;
  }

  // Writes 254 or 255 into a drawable cell. A point outside the drawable area
  // changes nothing and draws no random number.
  void PlotHot(int32_t x, int32_t y, RandomGenerator& random) {
    if (!IsDrawable(x, y)) return;
    cells_[Index(x, y)] = static_cast<uint8_t>(254 + random.Random(2));
  }

  void ClearHeat();

  bool operator==(const HeatField&) const = default;

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> cells_;
};

}  // namespace torvelin
