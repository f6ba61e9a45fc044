#pragma once

#include <cstdint>

#include "engine/random.h"

namespace torvelin::testing {

// The generator state after `draws` more draws from `start`.
inline uint32_t StateAfter(uint32_t start, uint64_t draws) {
  RandomGenerator g;
  g.RandSeed = start;
  for (uint64_t i = 0; i < draws; ++i) g.Advance();
  return g.RandSeed;
}

// Number of draws that took the generator from `from` to `to` (searching up to `limit`).
inline int64_t DrawsBetween(uint32_t from, uint32_t to, int64_t limit = 10'000'000) {
  RandomGenerator g;
  g.RandSeed = from;
  for (int64_t n = 0; n <= limit; ++n) {
    if (g.RandSeed == to) return n;
    g.Advance();
  }
  return -1;
}

}  // namespace torvelin::testing
