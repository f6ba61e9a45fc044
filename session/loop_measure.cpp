#include "session/loop_measure.h"

#include <cmath>
#include <cstdlib>

namespace torvelin {

namespace {

// The mean over every channel of two heats' colours, as the jumps measure it.
int32_t ColourStep(const Palette& palette, uint8_t a, uint8_t b) {
  const Bgr& p = palette[a];
  const Bgr& q = palette[b];
  return std::abs(p.blue - q.blue) + std::abs(p.green - q.green) + std::abs(p.red - q.red);
}

// The mean step between columns a and b, over every row of every frame.
double MeanColumnStep(const CycleFrames& cycle, int32_t a, int32_t b) {
  uint64_t sum = 0;
  uint64_t cells = 0;
  for (const HeatField& frame : cycle.fields) {
    for (int32_t y = 0; y < frame.Height(); ++y) {
      sum += static_cast<uint64_t>(ColourStep(cycle.palette, frame.At(a, y), frame.At(b, y)));
    }
    cells += static_cast<uint64_t>(frame.Height());
  }
  return cells == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(cells * 3);
}

// A jump that is infinite against the median step (most steps change
// nothing), held against the mean step instead. Some step changes
// something: were every step 0, the jump would be 0 too, not infinite.
double AgainstTheMeanStep(double jump, double stepSum, size_t steps) {
  return jump / (stepSum / static_cast<double>(steps));
}

double LoopJumpOf(const LoopSteps& steps, bool& againstMean) {
  const double jump = LoopJump(steps);
  if (!std::isinf(jump)) return jump;
  againstMean = true;
  double sum = 0.0;
  for (const double step : steps.forward) sum += step;
  return AgainstTheMeanStep(steps.back, sum, steps.forward.size());
}

double EdgeJumpOf(const CycleFrames& cycle, bool& againstMean) {
  const double jump = EdgeJump(cycle);
  if (!std::isinf(jump)) return jump;
  againstMean = true;
  const int32_t width = cycle.fields.front().Width();
  double sum = 0.0;
  for (int32_t x = 1; x < width; ++x) sum += MeanColumnStep(cycle, x - 1, x);
  return AgainstTheMeanStep(MeanColumnStep(cycle, width - 1, 0), sum,
                            static_cast<size_t>(width - 1));
}

}  // namespace

LoopMeasure MeasureLoop(const CycleFrames& cycle, const LoopChoice& loop, bool tiles) {
  LoopMeasure measure;
  measure.loop = loop;
  measure.loop.mode = cycle.mode;
  measure.frames = static_cast<int32_t>(cycle.Count());
  measure.seamless = cycle.seamless;
  if (cycle.mode == LoopMode::OneShot) {
    measure.lastFrameHeat = cycle.LastFrameHeat();
  } else {
    measure.steps = MeasureLoopSteps(cycle);
    measure.jump = LoopJumpOf(measure.steps, measure.jumpAgainstMean);
    measure.jumpShows = !measure.JumpMeansNothing() && measure.jump > kVisibleLoopJump;
  }
  if (tiles) {
    measure.edgeJump = EdgeJumpOf(cycle, measure.edgeAgainstMean);
    measure.edgeShows = *measure.edgeJump > kVisibleEdgeJump;
  }
  return measure;
}

}  // namespace torvelin
