#pragma once

#include <cstdint>
#include <optional>

#include "export/cycle_render.h"
#include "settings/loop_mode.h"

namespace torvelin {

// How an exported cycle ends, measured once for every front end, which only
// words it: the renderer's last line, the window's dialog and note, the
// page's line.
struct LoopMeasure {
  LoopChoice loop;  // as asked; the crossfade's length means nothing otherwise
  int32_t frames = 0;
  // A one-shot: the hottest cell of its last frame, 0 when it ends black.
  int32_t lastFrameHeat = 0;
  // A loop: how much the step from the last frame back to the first stands
  // out (LoopJump), and whether that shows. Where most steps change nothing
  // the median step is 0, and the jump is held against the mean step
  // instead, so it is always finite: were every step 0, the frames would
  // all be alike, and the jump 0 too.
  double jump = 0;
  bool jumpShows = false;
  // The steps it was measured from, kept for further questions about the
  // cycle (the renderer's seam advice).
  LoopSteps steps;
  bool jumpAgainstMean = false;
  // The cycle starts from the field it leaves behind.
  bool seamless = false;
  // Frames made to tile side by side (wrap x): how much their join shows
  // (EdgeJump), held against the mean step between columns where most
  // columns match their neighbours; always finite, like the loop jump.
  std::optional<double> edgeJump;
  bool edgeShows = false;
  bool edgeAgainstMean = false;

  bool OneShot() const { return loop.mode == LoopMode::OneShot; }
  bool EndsBlack() const { return lastFrameHeat == 0; }
  // A loop of one or two frames has no jump back worth a number: one frame
  // never changes, and two step back exactly as they step forward (the
  // jump is always 1).
  bool JumpMeansNothing() const { return !OneShot() && frames < 3; }
};

// `tiles`: the frames are made to tile side by side.
LoopMeasure MeasureLoop(const CycleFrames& cycle, const LoopChoice& loop, bool tiles);

}  // namespace torvelin
