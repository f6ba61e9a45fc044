#pragma once

#include <cstdint>

#include "engine/extended.h"

namespace torvelin {

// The 32-bit linear congruential generator every random choice of the effect
// comes from. Each draw advances the state once, then derives its result from
// the new state; the exact sequence is what makes the cycles repeat.
class RandomGenerator {
 public:
  uint32_t RandSeed = 0;

  void Advance() { RandSeed = RandSeed * 134775813u + 1u; }

  // Integer draw: high word of state * n, both unsigned. In 0..n-1 for n >= 1.
  int32_t Random(int32_t n) {
    Advance();
    const uint64_t product = uint64_t{RandSeed} * uint64_t{static_cast<uint32_t>(n)};
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
  }

  // Real draw in [0, 1), exact in extended precision.
  Extended Random() {
    Advance();
    return Extended(RandSeed).ScaledBy2ToThe(-32);
  }

  // Milliseconds since UTC midnight, taken from the system clock.
  void Randomize();
};

// Milliseconds since UTC midnight of the current time.
int32_t MillisecondsSinceUtcMidnight();

}  // namespace torvelin
