#include "engine/diffusion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/wider_vectors.h"

namespace torvelin {

void ThrowNeighbourOutOfRange(int32_t n) {
  throw EngineError("GetAddr: " + std::to_string(n) + " is out of range");
}

namespace {

constexpr int32_t kNeighbours = 9;

// Where each neighbour n of a cell lies, as a distance from the cell: the
// same for every cell of a run, so the addresses come from a table.
using NeighbourOffsets = std::array<ptrdiff_t, kNeighbours>;

NeighbourOffsets OffsetsAround(int32_t width) {
  NeighbourOffsets offsets{};
  for (int32_t n = 0; n < kNeighbours; ++n)
    offsets[n] = static_cast<ptrdiff_t>(GetAddr(n, 0, width));
  return offsets;
}

// The offsets around column x when the edges meet: wrapped ones for the
// first and last columns, the plain ones in between.
NeighbourOffsets WrappedOffsetsAround(int32_t x, const HeatField& field) {
  const int64_t center = int64_t{field.Width()} + x;  // (x, 1)
  NeighbourOffsets offsets{};
  for (int32_t n = 0; n < kNeighbours; ++n)
    offsets[n] = static_cast<ptrdiff_t>(GetWrappedAddr(n, x, 1, field) - center);
  return offsets;
}

// The generator states a run's draws come from are computed in this many
// lanes: lane j starts j + 1 steps on and every lane jumps this many steps at
// once, so no state waits on the one before it. Enough lanes that a vector
// unit's multiply is busy every cycle rather than waiting for its result.
constexpr int32_t kLanes = 64;
// Cells whose draws are computed in one go: little enough to stay in the
// nearest cache, enough for a 256-wide row.
constexpr int32_t kChunkCells = 256;
static_assert((2 * kChunkCells) % kLanes == 0);

constexpr std::array<GeneratorJump, kLanes> LaneStarts() {
  std::array<GeneratorJump, kLanes> starts{};
  for (int32_t lane = 0; lane < kLanes; ++lane) starts[lane] = GeneratorJump::Over(lane + 1);
  return starts;
}
constexpr std::array<GeneratorJump, kLanes> kLaneStarts = LaneStarts();
constexpr GeneratorJump kLaneStride = GeneratorJump::Over(kLanes);

// Writes the states the generator passes through in its next `count` steps
// after `state` into states[0..count), and on to the next multiple of kLanes.
void StatesAfter(uint32_t state, int32_t count, uint32_t* states) {
  for (int32_t lane = 0; lane < kLanes; ++lane) states[lane] = kLaneStarts[lane].Apply(state);
  for (int32_t block = kLanes; block < count; block += kLanes) {
    for (int32_t lane = 0; lane < kLanes; ++lane) {
      states[block + lane] = kLaneStride.Apply(states[block - kLanes + lane]);
    }
  }
}

// Random(9) of the generator once it has reached `state`.
inline uint32_t NeighbourAt(uint32_t state) {
  return static_cast<uint32_t>((uint64_t{state} * kNeighbours) >> 32);
}

// Diffuses `cells` consecutive cells from `first` on, which all share the same
// neighbour offsets, in order; `state` is the generator's and moves on by two
// draws per cell.
TORVELIN_WIDER_VECTORS
void DiffuseRun(uint8_t* first, int32_t cells, const NeighbourOffsets& offsets, uint32_t& state) {
  uint32_t states[2 * kChunkCells];
  for (int32_t done = 0; done < cells;) {
    const int32_t count = std::min(kChunkCells, cells - done);
    StatesAfter(state, 2 * count, states);
    state = states[2 * count - 1];
    // Neighbour n of the chunk's cell i is neighbours[n][i]: one load of a
    // pointer and one indexed byte access.
    uint8_t* neighbours[kNeighbours];
    for (int32_t n = 0; n < kNeighbours; ++n) neighbours[n] = first + done + offsets[n];
    for (ptrdiff_t i = 0; i < count; ++i) {
      std::swap(neighbours[NeighbourAt(states[2 * i])][i],
                neighbours[NeighbourAt(states[2 * i + 1])][i]);
    }
    done += count;
  }
}

// One cell on its own, its two draws one after the other: cheaper than
// starting the lanes for a run of one.
void DiffuseCell(uint8_t* center, const NeighbourOffsets& offsets, RandomGenerator& random) {
  const ptrdiff_t a = offsets[random.Random(kNeighbours)];
  const ptrdiff_t b = offsets[random.Random(kNeighbours)];
  std::swap(center[a], center[b]);
}

void DiffuseAcrossEdges(HeatField& field, RandomGenerator& random) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  if (w < 1 || h < 3) return;  // no cell takes a turn
  const NeighbourOffsets firstColumn = WrappedOffsetsAround(0, field);
  const NeighbourOffsets lastColumn = WrappedOffsetsAround(w - 1, field);
  const NeighbourOffsets between = OffsetsAround(w);
  RandomGenerator local = random;
  for (int32_t y = 1; y <= h - 2; ++y) {
    uint8_t* row = field.Data() + static_cast<ptrdiff_t>(y) * w;
    DiffuseCell(row, firstColumn, local);
    if (w < 2) continue;
    DiffuseRun(row + 1, w - 2, between, local.RandSeed);
    DiffuseCell(row + w - 1, lastColumn, local);
  }
  random = local;
}

void DiffuseAcrossEdgesReference(HeatField& field, RandomGenerator& random) {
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
  if (w < 2 || h < 3) return;  // no cell takes a turn
  const NeighbourOffsets around = OffsetsAround(w);
  uint32_t state = random.RandSeed;
  for (int32_t y = 1; y <= h - 2; ++y) {
    // Neighbour 8 of the very last cell lies one past the field: that cell
    // is left to the checked step below.
    const int32_t cells = y < h - 2 ? w - 1 : w - 2;
    DiffuseRun(field.Data() + static_cast<ptrdiff_t>(y) * w + 1, cells, around, state);
  }
  RandomGenerator last;
  last.RandSeed = state;
  const int64_t size = static_cast<int64_t>(field.Size());
  const int64_t center = size - w - 1;
  const int64_t a = GetAddr(last.Random(9), center, w);
  const int64_t b = GetAddr(last.Random(9), center, w);
  // That swap is skipped, the draws are still made.
  if (a < size && b < size) std::swap(field.Data()[a], field.Data()[b]);
  random = last;
}

uint64_t DiffusionDraws(int32_t width, int32_t height, bool wrapsAcross) {
  // Rows 1..H-2; columns 0..W-1 when the edges meet, else 1..W-1.
  const int64_t columns = wrapsAcross ? width : width - 1;
  if (columns < 1 || height < 3) return 0;
  return 2 * static_cast<uint64_t>(height - 2) * static_cast<uint64_t>(columns);
}

void DiffuseReference(HeatField& field, RandomGenerator& random) {
  if (field.WrapsAcross()) {
    DiffuseAcrossEdgesReference(field, random);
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
