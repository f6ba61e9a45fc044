#include "engine/cooling_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/errors.h"

namespace torvelin {
namespace {

// The filters' shape: how many rows they leave uncomputed at the bottom, the
// weighted sum around a cell and what that sum cools to.
struct SoftBlurShape {
  static constexpr int32_t kRowsLeftBelow = 1;
  // Five-cell cross: cell x of `mid`, its left and right neighbours and the
  // cells above and below.
  static uint16_t Sum(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t l,
                      int32_t x, int32_t r) {
    return static_cast<uint16_t>(up[x] + mid[l] + mid[x] + mid[r] + down[x]);
  }
  static uint8_t Cooled(uint16_t sum, uint16_t decay) { return SoftBlurHeat(sum, decay); }
};

struct NineCellShape {
  static constexpr int32_t kRowsLeftBelow = 2;
  // Weights 1 at the corners and 2 elsewhere.
  static uint16_t Sum(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t l,
                      int32_t x, int32_t r) {
    return static_cast<uint16_t>(up[l] + 2 * up[x] + up[r] + 2 * mid[l] + 2 * mid[x] + 2 * mid[r] +
                                 down[l] + 2 * down[x] + down[r]);
  }
  static uint8_t Cooled(uint16_t sum, uint16_t decay) { return NineCellHeat(sum, decay); }
};

// Cells x..x+15 of one output row, every neighbour the next byte in memory:
// the right of a row's last cell is the first of the next row, as the
// unwrapped filter has it. A loop of known length with no branch and no
// aliasing, which the compiler turns into vector code with 16-bit lanes
// (SSE2, NEON) and no scalar remainder.
constexpr int32_t kBlock = 16;

template <class Shape>
void FilterBlock(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                 const uint8_t* __restrict down, uint8_t* __restrict out, int32_t x,
                 uint16_t decay) {
  for (int32_t i = x; i < x + kBlock; ++i) {
    out[i] = Shape::Cooled(Shape::Sum(up, mid, down, i - 1, i, i + 1), decay);
  }
}

// Cells begin..end-1 in blocks, the last block reaching back over cells
// already computed when the run is not a whole number of blocks.
template <class Shape>
void FilterRun(const uint8_t* __restrict up, const uint8_t* __restrict mid,
               const uint8_t* __restrict down, uint8_t* __restrict out, int32_t begin, int32_t end,
               uint16_t decay) {
  if (end - begin < kBlock) {
    for (int32_t x = begin; x < end; ++x) {
      out[x] = Shape::Cooled(Shape::Sum(up, mid, down, x - 1, x, x + 1), decay);
    }
    return;
  }
  int32_t x = begin;
  for (; x + kBlock <= end; x += kBlock) FilterBlock<Shape>(up, mid, down, out, x, decay);
  if (x < end) FilterBlock<Shape>(up, mid, down, out, end - kBlock, decay);
}

// Output row y (1 <= y <= H - 1 - kRowsLeftBelow) into `out`; column 0 is 0
// unless the edges meet, when the first and last columns take their
// neighbours from the other side of the row.
template <class Shape>
void FilterRow(const uint8_t* field, int32_t w, int32_t y, bool wraps, uint16_t decay,
               uint8_t* out) {
  const uint8_t* up = field + static_cast<size_t>(y - 1) * w;
  const uint8_t* mid = up + w;
  const uint8_t* down = mid + w;
  if (!wraps) {
    out[0] = 0;
    FilterRun<Shape>(up, mid, down, out, 1, w, decay);
    return;
  }
  FilterRun<Shape>(up, mid, down, out, 1, w - 1, decay);
  for (const int32_t x : {int32_t{0}, w - 1}) {
    const int32_t l = x == 0 ? w - 1 : x - 1;
    const int32_t r = x == w - 1 ? 0 : x + 1;
    out[x] = Shape::Cooled(Shape::Sum(up, mid, down, l, x, r), decay);
  }
}

// Output row y is computed for 1 <= y <= last and is 0 elsewhere. Without
// the lift, row y of the field becomes output row y: each is held back in
// one of two rows of `scratch` until the field's row is no longer read. With
// the lift, row y - 6 of the field becomes output row y, written straight
// into place as the rows it replaces have all been read; rows H-6..H-1 stay.
template <class Shape>
void CoolWith(HeatField& field, uint16_t decay, bool moveUp, std::vector<uint8_t>& scratch) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  const bool wraps = field.WrapsAcross();
  const int32_t last = h - 1 - Shape::kRowsLeftBelow;
  uint8_t* cells = field.Data();
  const auto row = [cells, w](int32_t y) { return cells + static_cast<size_t>(y) * w; };
  const size_t rowBytes = static_cast<size_t>(w);

  if (moveUp) {
    for (int32_t y = kLiftRows; y <= last; ++y) {
      FilterRow<Shape>(cells, w, y, wraps, decay, row(y - kLiftRows));
    }
    for (int32_t y = std::max(kLiftRows, last + 1); y < h; ++y) {
      std::memset(row(y - kLiftRows), 0, rowBytes);
    }
    return;
  }
  scratch.resize(2 * rowBytes);
  const auto held = [&scratch, rowBytes](int32_t y) { return scratch.data() + (y & 1) * rowBytes; };
  for (int32_t y = 1; y <= last; ++y) {
    FilterRow<Shape>(cells, w, y, wraps, decay, held(y));
    // Row y - 1 is not read again.
    if (y == 1) {
      std::memset(row(0), 0, rowBytes);
    } else {
      std::memcpy(row(y - 1), held(y - 1), rowBytes);
    }
  }
  if (last >= 1) std::memcpy(row(last), held(last), rowBytes);
  const int32_t firstZero = last >= 1 ? last + 1 : 0;
  std::memset(row(firstZero), 0, static_cast<size_t>(h - firstZero) * rowBytes);
}

}  // namespace

void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch) {
  const int32_t h = field.Height();
  if (options.moveUp && h < kLiftRows) throw EngineError(LiftProblem(h));
  constexpr SettingRange kDecays = RangeOf(&EffectSettings::decay);
  static_assert(kDecays.min >= 0 && kDecays.max <= UINT16_MAX);
  if (!kDecays.Contains(options.decay)) {
    throw EngineError("decay " + std::to_string(options.decay) + " is outside " +
                      RangeText(kDecays));
  }
  const uint16_t decay = static_cast<uint16_t>(options.decay);
  if (field.Empty()) return;
  if (options.softBlur) {
    CoolWith<SoftBlurShape>(field, decay, options.moveUp, scratch);
  } else {
    CoolWith<NineCellShape>(field, decay, options.moveUp, scratch);
  }
}

std::string LiftProblem(int32_t height) {
  if (height >= kLiftRows) return {};
  return "Move Up needs a field at least " + std::to_string(kLiftRows) +
         " rows high; this field has " + std::to_string(height);
}

}  // namespace torvelin
