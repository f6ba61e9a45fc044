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

  // Whether the left and right edges meet, as on a cylinder: then the column
  // past one edge is the first on the other side, and every column is
  // drawable.
  bool WrapsAcross() const { return wrapsAcross_; }
  void SetWrapsAcross(bool wraps) { wrapsAcross_ = wraps; }
  // Column x brought into 0..W-1 the way the edges meet.
  int32_t WrappedColumn(int32_t x) const {
    const int32_t column = x % width_;
    return column < 0 ? column + width_ : column;
  }

  // Cells a heat source may write: 0 < x < W - 1 and 0 < y < H - 2; every
  // column when the edges meet.
  bool IsDrawable(int32_t x, int32_t y) const {
    const bool column = wrapsAcross_ ? x >= 0 && x < width_ : x > 0 && x < width_ - 1;
    return column && y > 0 && y < height_ - 2;
  }

  // Writes 254 or 255 into a drawable cell; when the edges meet, a column
  // beyond them is wrapped first. A point outside the drawable area changes
  // nothing and draws no random number.
  void PlotHot(int32_t x, int32_t y, RandomGenerator& random) {
    if (wrapsAcross_) x = WrappedColumn(x);
    if (!IsDrawable(x, y)) return;
    const size_t index = Index(x, y);
    cells_[index] = static_cast<uint8_t>(254 + random.Random(2));
    if (plotted_) plotted_->push_back(static_cast<uint32_t>(index << 8 | cells_[index]));
  }

  // Lists every point PlotHot writes from now on in `points`, each as
  // index * 256 + heat, until called with none: how sources run on a second
  // core hand their points over.
  void ListPlottedPoints(std::vector<uint32_t>* points) { plotted_ = points; }

  void ClearHeat();

  // The cells and their layout; a list being kept is no part of the field.
  bool operator==(const HeatField& other) const {
    return width_ == other.width_ && height_ == other.height_ &&
           wrapsAcross_ == other.wrapsAcross_ && cells_ == other.cells_;
  }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  bool wrapsAcross_ = false;
  std::vector<uint8_t> cells_;
  std::vector<uint32_t>* plotted_ = nullptr;
};

}  // namespace torvelin
