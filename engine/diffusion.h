#pragma once

#include <cstdint>

#include "engine/heat_field.h"
#include "engine/random.h"

namespace torvelin {

[[noreturn]] void ThrowNeighbourOutOfRange(int32_t n);

// Index of neighbour n (0..8, row by row) of cell `center` in a field of the
// given width; throws EngineError "GetAddr: N is out of range" otherwise.
inline int64_t GetAddr(int32_t n, int64_t center, int32_t width) {
  if (n < 0 || n > 8) ThrowNeighbourOutOfRange(n);
  return center + (n / 3 - 1) * int64_t{width} + (n % 3 - 1);
}

// Index of neighbour n (0..8, row by row) of cell (x, y) in a field whose
// left and right edges meet; throws as GetAddr does.
inline int64_t GetWrappedAddr(int32_t n, int32_t x, int32_t y, const HeatField& field) {
  if (n < 0 || n > 8) ThrowNeighbourOutOfRange(n);
  const int64_t row = int64_t{y} + n / 3 - 1;
  return row * field.Width() + field.WrappedColumn(x + n % 3 - 1);
}

// For every cell of rows 1..H-2 and columns 1..W-1, swaps two randomly chosen
// cells of its 3 x 3 neighbourhood, in place. When the field's edges meet,
// column 0 takes its turn too, first in its row, and neighbourhoods wrap
// across the edges. The draws of a row are computed side by side, several
// generator steps apart, and used in their order.
void Diffuse(HeatField& field, RandomGenerator& random);

// The draws Diffuse makes on a field of this size: two for every cell that
// takes its turn, whatever the heat.
uint64_t DiffusionDraws(int32_t width, int32_t height, bool wrapsAcross);

// The same pass one draw and one swap at a time: what Diffuse must match,
// cell for cell and in the generator state it leaves.
void DiffuseReference(HeatField& field, RandomGenerator& random);

}  // namespace torvelin
