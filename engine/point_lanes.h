#pragma once

// Source points that are known to land before they are drawn. A point of
// the ring or of a spark cloud takes two draws for its place, and a third
// for its heat only where it lands; when every point of a run lands, point k
// takes steps 3k + 1, 3k + 2 and 3k + 3 from the run's start, so all of their
// generator states are known at once, each a jump from the start, and the
// places can be estimated side by side, with no point waiting on the one
// before it.

#include <array>
#include <cstdint>

#include "engine/heat_field.h"
#include "engine/random.h"

namespace torvelin {

// Points estimated in one go: enough to keep a vector unit busy, few enough
// that their states and places stay in the nearest cache.
inline constexpr int32_t kLanePoints = 64;
inline constexpr int32_t kStepsPerLandingPoint = 3;
inline constexpr int32_t kLaneSteps = kLanePoints * kStepsPerLandingPoint;

inline constexpr std::array<GeneratorJump, kLaneSteps> kJumpsOfLaneSteps = [] {
  std::array<GeneratorJump, kLaneSteps> jumps{};
  for (int32_t step = 0; step < kLaneSteps; ++step) jumps[step] = GeneratorJump::Over(step + 1);
  return jumps;
}();

// The states of the generator's next `steps` steps (at most kLaneSteps)
// after `state`: states[j] is the state after j + 1 steps.
inline void StatesOfNextSteps(uint32_t state, int32_t steps, uint32_t* states) {
  for (int32_t j = 0; j < steps; ++j) states[j] = kJumpsOfLaneSteps[j].Apply(state);
}

// The two draws of each point of a run of landing points, each in an array
// of its own so that points side by side read them side by side: point k's
// first draw is the state after 3k + 1 steps from the run's start, its
// second the state after 3k + 2, which its heat's draw follows.
struct RunDraws {
  std::array<uint32_t, kLanePoints> first;
  std::array<uint32_t, kLanePoints> second;
};

// The jumps to one of those draws for every point of a run.
struct RunJumps {
  std::array<uint32_t, kLanePoints> multiplier;
  std::array<uint32_t, kLanePoints> increment;
};

constexpr RunJumps JumpsToDraw(int32_t draw) {
  RunJumps jumps{};
  for (int32_t k = 0; k < kLanePoints; ++k) {
    const GeneratorJump jump = GeneratorJump::Over(kStepsPerLandingPoint * k + draw);
    jumps.multiplier[k] = jump.multiplier;
    jumps.increment[k] = jump.increment;
  }
  return jumps;
}
inline constexpr RunJumps kJumpsToFirstDraw = JumpsToDraw(1);
inline constexpr RunJumps kJumpsToSecondDraw = JumpsToDraw(2);

// The draws of the first `points` points (at most kLanePoints) of a run
// from `state`.
inline void DrawsOfRun(uint32_t state, int32_t points, RunDraws& draws) {
  for (int32_t k = 0; k < points; ++k) {
    draws.first[k] = kJumpsToFirstDraw.multiplier[k] * state + kJumpsToFirstDraw.increment[k];
    draws.second[k] = kJumpsToSecondDraw.multiplier[k] * state + kJumpsToSecondDraw.increment[k];
  }
}

// The state after point k of a run has landed: its heat's draw.
inline uint32_t StateAfterLanding(const RunDraws& draws, int32_t k) {
  RandomGenerator heat;
  heat.RandSeed = draws.second[k];
  heat.Advance();
  return heat.RandSeed;
}

// The places of a run of landing points, with whether their estimates
// decided them (where not, the point is computed again one at a time).
struct LandingPlaces {
  std::array<int32_t, kLanePoints> x;
  std::array<int32_t, kLanePoints> y;
  std::array<int32_t, kLanePoints> decided;  // not a byte: a byte store may alias anything
};

// Plots a point known to land as PlotHot does, `beforeHeat` being the
// generator's state before the heat's draw.
inline void PlotLanded(HeatField& field, int32_t x, int32_t y, uint32_t beforeHeat) {
  RandomGenerator heat;
  heat.RandSeed = beforeHeat;
  field.PlotHot(x, y, heat);
}

}  // namespace torvelin
