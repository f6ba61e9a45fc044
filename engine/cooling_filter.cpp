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

// Five-cell cross, divided by 4 (so it amplifies by 5/4 without decay).
void SoftBlur(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  for (int32_t y = 1; y <= h - 2; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = 1; x <= w - 1; ++x) {
      // mid[x + 1] at x = w - 1 is the first cell of the next row.
      const int32_t sum = up[x] + mid[x - 1] + mid[x] + mid[x + 1] + down[x];
      out[x] = ClampToByte((sum - decay) / 4);
    }
  }
}

// Weights 1 at the corners and 2 elsewhere, 14 in all.
void NineCell(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  for (int32_t y = 1; y <= h - 3; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = 1; x <= w - 1; ++x) {
      const int32_t sum = up[x - 1] + 2 * up[x] + up[x + 1] + 2 * mid[x - 1] + 2 * mid[x] +
                          2 * mid[x + 1] + down[x - 1] + 2 * down[x] + down[x + 1];
      out[x] = ClampToByte((sum - decay) / 14);
    }
  }
}

}  // namespace

void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  scratch.assign(field.Size(), 0);
  if (options.softBlur) {
    SoftBlur(field.Data(), scratch.data(), w, h, options.decay);
  } else {
    NineCell(field.Data(), scratch.data(), w, h, options.decay);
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
