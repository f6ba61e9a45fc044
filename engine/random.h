#pragma once

#include <cstdint>

#include "engine/extended.h"

namespace torvelin {

// The 32-bit linear congruential generator every random choice of the effect
// comes from. Each draw advances the state once, then derives its result from
// the new state; the exact sequence is what makes the cycles repeat.
class RandomGenerator {
 public:
  static constexpr uint32_t kMultiplier = 134775813u;
  static constexpr uint32_t kIncrement = 1u;

  uint32_t RandSeed = 0;

  void Advance() { RandSeed = RandSeed * kMultiplier + kIncrement; }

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

// A number of generator steps taken at once: the state after them is
// multiplier * state + increment (mod 2^32), whatever the state was. This lets
// several draws further along be computed side by side, without the chain of
// the steps between them.
struct GeneratorJump {
  uint32_t multiplier = 1;
  uint32_t increment = 0;

  constexpr uint32_t Apply(uint32_t state) const { return multiplier * state + increment; }

  // This jump taken after `first`.
  constexpr GeneratorJump After(GeneratorJump first) const {
    return {multiplier * first.multiplier, multiplier * first.increment + increment};
  }

  // The jump over `steps` steps, by squaring: log2(steps) compositions.
  static constexpr GeneratorJump Over(uint64_t steps) {
    GeneratorJump result;
    GeneratorJump power{RandomGenerator::kMultiplier, RandomGenerator::kIncrement};
    for (; steps != 0; steps >>= 1) {
      if (steps & 1) result = power.After(result);
      power = power.After(power);
    }
    return result;
  }
};

// Milliseconds since UTC midnight of the current time.
int32_t MillisecondsSinceUtcMidnight();

}  // namespace torvelin
