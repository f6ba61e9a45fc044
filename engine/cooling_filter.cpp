#include "engine/cooling_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/errors.h"

namespace torvelin {
namespace {

uint8_t ClampToByte(int32_t v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The columns a filter computes and their left and right neighbours. As one
// run of bytes, columns 1..W-1, the right of the last being the first cell of
// the next row; across meeting edges, every column, its neighbours wrapped
// within its row.
template <bool kWraps>
struct FilterColumns {
  int32_t width;
  int32_t First() const { return kWraps ? 0 : 1; }
  int32_t Left(int32_t x) const { return kWraps && x == 0 ? width - 1 : x - 1; }
  int32_t Right(int32_t x) const { return kWraps && x == width - 1 ? 0 : x + 1; }
};

// Five-cell cross, divided by 4 (so it amplifies by 5/4 without decay).
template <bool kWraps>
void SoftBlur(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  const FilterColumns<kWraps> columns{w};
  for (int32_t y = 1; y <= h - 2; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = columns.First(); x <= w - 1; ++x) {
      const int32_t l = columns.Left(x);
      const int32_t r = columns.Right(x);
      const int32_t sum = up[x] + mid[l] + mid[x] + mid[r] + down[x];
      out[x] = ClampToByte((sum - decay) / 4);
    }
  }
}

// Weights 1 at the corners and 2 elsewhere, 14 in all.
template <bool kWraps>
void NineCell(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  const FilterColumns<kWraps> columns{w};
  for (int32_t y = 1; y <= h - 3; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = columns.First(); x <= w - 1; ++x) {
      const int32_t l = columns.Left(x);
      const int32_t r = columns.Right(x);
      const int32_t sum = up[l] + 2 * up[x] + up[r] + 2 * mid[l] + 2 * mid[x] + 2 * mid[r] +
                          down[l] + 2 * down[x] + down[r];
      out[x] = ClampToByte((sum - decay) / 14);
    }
  }
}

template <bool kWraps>
void Filter(const HeatField& field, uint8_t* s, const CoolingOptions& options) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  if (options.softBlur) {
    SoftBlur<kWraps>(field.Data(), s, w, h, options.decay);
  } else {
    NineCell<kWraps>(field.Data(), s, w, h, options.decay);
  }
}

}  // namespace

void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  scratch.assign(field.Size(), 0);
  if (field.WrapsAcross()) {
    Filter<true>(field, scratch.data(), options);
  } else {
    Filter<false>(field, scratch.data(), options);
  }
  if (options.moveUp) {
    if (h < kLiftRows) throw EngineError(LiftProblem(h));
    // Rows H-6..H-1 of the field are left as they are.
    std::memmove(field.Data(), scratch.data() + static_cast<size_t>(kLiftRows) * w,
                 static_cast<size_t>(h - kLiftRows) * static_cast<size_t>(w));
  } else {
    std::memcpy(field.Data(), scratch.data(), field.Size());
  }
}

std::string LiftProblem(int32_t height) {
  if (height >= kLiftRows) return {};
  return "Move Up needs a field at least " + std::to_string(kLiftRows) +
         " rows high; this field has " + std::to_string(height);
}

}  // namespace torvelin
