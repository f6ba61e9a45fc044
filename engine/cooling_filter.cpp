#include "engine/cooling_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/errors.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace torvelin {
namespace {

#if defined(__wasm_simd128__)
// Eight cells side by side in 16-bit lanes. The compiler's own vector code
// for the blocks below widens bytes with two-input shuffles, which cost
// WebAssembly engines several instructions each; loads that widen as they
// read (v128.load8x8_u) do it in one.
struct CellLanes {
  v128_t lanes;
  friend CellLanes operator+(CellLanes a, CellLanes b) {
    return {wasm_i16x8_add(a.lanes, b.lanes)};
  }
  friend CellLanes operator*(int32_t weight, CellLanes a) {
    return {wasm_i16x8_mul(wasm_i16x8_splat(static_cast<int16_t>(weight)), a.lanes)};
  }
};
constexpr auto kEightCells = [](const uint8_t* row, int32_t i) {
  return CellLanes{wasm_u16x8_load8x8(row + i)};
};
#endif

// The filters' shape: how many rows they leave uncomputed at the bottom, the
// weighted sum around a cell and what that sum cools to.
struct SoftBlurShape {
  static constexpr int32_t kRowsLeftBelow = 1;
  // Five-cell cross: cell x of `mid`, its left and right neighbours and the
  // cells above and below; `cell(row, i)` reads one cell (or a run of them).
  template <class Cell>
  static auto WeightedSum(Cell cell, const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                          int32_t l, int32_t x, int32_t r) {
    return cell(up, x) + cell(mid, l) + cell(mid, x) + cell(mid, r) + cell(down, x);
  }
  static uint8_t Cooled(uint16_t sum, uint16_t decay) { return SoftBlurHeat(sum, decay); }
#if defined(__wasm_simd128__)
  // SoftBlurHeat's steps in lanes: the saturating narrowing clamps to 0..255.
  static v128_t CooledLanes(v128_t low, v128_t high, v128_t decay) {
    const v128_t cooledLow = wasm_i16x8_shr(wasm_i16x8_sub(low, decay), 2);
    const v128_t cooledHigh = wasm_i16x8_shr(wasm_i16x8_sub(high, decay), 2);
    return wasm_u8x16_narrow_i16x8(cooledLow, cooledHigh);
  }
#endif
};

struct NineCellShape {
  static constexpr int32_t kRowsLeftBelow = 2;
  // Weights 1 at the corners and 2 elsewhere.
  template <class Cell>
  static auto WeightedSum(Cell cell, const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                          int32_t l, int32_t x, int32_t r) {
    return cell(up, l) + 2 * cell(up, x) + cell(up, r) + 2 * cell(mid, l) + 2 * cell(mid, x) +
           2 * cell(mid, r) + cell(down, l) + 2 * cell(down, x) + cell(down, r);
  }
  static uint8_t Cooled(uint16_t sum, uint16_t decay) { return NineCellHeat(sum, decay); }
#if defined(__wasm_simd128__)
  // NineCellHeat's steps in lanes: the high halves of the 32-bit products,
  // from -72 to 255, narrow to 16 bits unchanged, and the saturating
  // narrowing to bytes takes what is below 0 to 0.
  static v128_t CooledLanes(v128_t low, v128_t high, v128_t decay) {
    return wasm_u8x16_narrow_i16x8(Quotients(wasm_i16x8_sub(low, decay)),
                                   Quotients(wasm_i16x8_sub(high, decay)));
  }
  static v128_t Quotients(v128_t cooled) {
    const v128_t factor = wasm_i16x8_splat(4682);
    return wasm_i16x8_narrow_i32x4(
        wasm_i32x4_shr(wasm_i32x4_extmul_low_i16x8(cooled, factor), 16),
        wasm_i32x4_shr(wasm_i32x4_extmul_high_i16x8(cooled, factor), 16));
  }
#endif
};

// One cell, widened as C++ does.
constexpr auto kOneCell = [](const uint8_t* row, int32_t i) { return int32_t{row[i]}; };

template <class Shape>
uint16_t Sum(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t l, int32_t x,
             int32_t r) {
  return static_cast<uint16_t>(Shape::WeightedSum(kOneCell, up, mid, down, l, x, r));
}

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
#if defined(__wasm_simd128__)
  const auto eight = [&](int32_t i) {
    return Shape::WeightedSum(kEightCells, up, mid, down, i - 1, i, i + 1).lanes;
  };
  const v128_t decays = wasm_i16x8_splat(static_cast<int16_t>(decay));
  wasm_v128_store(out + x, Shape::CooledLanes(eight(x), eight(x + kBlock / 2), decays));
#else
  for (int32_t i = x; i < x + kBlock; ++i) {
    out[i] = Shape::Cooled(Sum<Shape>(up, mid, down, i - 1, i, i + 1), decay);
  }
#endif
}

// Cells begin..end-1 in blocks, the last block reaching back over cells
// already computed when the run is not a whole number of blocks.
template <class Shape>
void FilterRun(const uint8_t* __restrict up, const uint8_t* __restrict mid,
               const uint8_t* __restrict down, uint8_t* __restrict out, int32_t begin, int32_t end,
               uint16_t decay) {
  if (end - begin < kBlock) {
    for (int32_t x = begin; x < end; ++x) {
      out[x] = Shape::Cooled(Sum<Shape>(up, mid, down, x - 1, x, x + 1), decay);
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
    out[x] = Shape::Cooled(Sum<Shape>(up, mid, down, l, x, r), decay);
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
