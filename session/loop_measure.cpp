#include "session/loop_measure.h"

namespace torvelin {

LoopMeasure MeasureLoop(const CycleFrames& cycle, const LoopChoice& loop, bool tiles) {
  LoopMeasure measure;
  measure.loop = loop;
  measure.loop.mode = cycle.mode;
  measure.frames = static_cast<int32_t>(cycle.Count());
  measure.seamless = cycle.seamless;
  if (cycle.mode == LoopMode::OneShot) {
    measure.lastFrameHeat = cycle.LastFrameHeat();
  } else {
    measure.jump = LoopJump(cycle);
    measure.jumpShows = measure.jump > kVisibleLoopJump;
  }
  if (tiles) {
    measure.edgeJump = EdgeJump(cycle);
    measure.edgeShows = *measure.edgeJump > kVisibleEdgeJump;
  }
  return measure;
}

}  // namespace torvelin
