#include "engine/diffusion.h"

#include <string>
#include <utility>

#include "engine/errors.h"

namespace torvelin {

void ThrowNeighbourOutOfRange(int32_t n) {
  throw EngineError("GetAddr: " + std::to_string(n) + " is out of range");
}

namespace {

void DiffuseAcrossEdges(HeatField& field, RandomGenerator& random) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  uint8_t* cells = field.Data();
  RandomGenerator local = random;
  for (int32_t y = 1; y <= h - 2; ++y) {
    for (int32_t x = 0; x <= w - 1; ++x) {
      const int64_t a = GetWrappedAddr(local.Random(9), x, y, field);
      const int64_t b = GetWrappedAddr(local.Random(9), x, y, field);
      std::swap(cells[a], cells[b]);
    }
  }
  random = local;
}

}  // namespace

void Diffuse(HeatField& field, RandomGenerator& random) {
  if (field.WrapsAcross()) {
    DiffuseAcrossEdges(field, random);
    return;
  }
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  const int64_t size = static_cast<int64_t>(field.Size());
  uint8_t* cells = field.Data();
  RandomGenerator local = random;  // kept in a register across the byte swaps
  for (int32_t y = 1; y <= h - 2; ++y) {
    for (int32_t x = 1; x <= w - 1; ++x) {
      const int64_t center = int64_t{y} * w + x;
      const int64_t a = GetAddr(local.Random(9), center, w);
      const int64_t b = GetAddr(local.Random(9), center, w);
      // Neighbour 8 of the very last cell lies one past the field: that swap
      // is skipped, the draws are still made.
      if (a >= size || b >= size) continue;
      std::swap(cells[a], cells[b]);
    }
  }
  random = local;
}

}  // namespace torvelin
