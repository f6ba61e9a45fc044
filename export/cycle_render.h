#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/heat_field.h"
#include "player/player.h"
#include "render/image.h"
#include "render/palette.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"

namespace torvelin {

// Told how far long work has come (`done` of `total` steps of `what`);
// returns false to stop the work, which then throws WorkCancelled.
using ProgressReport = std::function<bool(std::string_view what, int64_t done, int64_t total)>;

class WorkCancelled : public std::runtime_error {
 public:
  WorkCancelled() : std::runtime_error("cancelled") {}
};

// Tells `progress`, if any, and throws WorkCancelled when it says to stop.
void ReportProgress(const ProgressReport& progress, std::string_view what, int64_t done,
                    int64_t total);

// The frames of one loop, in order, and the rate they play at. A frame is
// kept as its heat, a byte a cell, and coloured by the palette only when it
// is written or shown.
struct CycleFrames {
  std::vector<HeatField> fields;
  Palette palette{};
  int32_t framesPerSecond = EffectSettings{}.framesPerSecond;
  // Played in a loop it shows no seam: the cycle starts from the field it
  // leaves behind (always so with the full clear). Without the clear the
  // first cycles carry heat left by earlier, different ones.
  bool seamless = false;
  LoopMode mode = LoopMode::Restart;

  size_t Count() const { return fields.size(); }
  // The hottest cell of the last frame: 0 when the cycle ends black.
  int32_t LastFrameHeat() const;
  // Frame k in colour, as the window shows it.
  Image24 Frame(size_t k) const;
};

// The cycle `live` would show next: runs a copy of it to its next restart and
// records that whole cycle, as a recording requested now would. `live` is
// not changed.
//
// With `loop`, in heat before the palette:
// - Restart: that cycle as it plays (n frames, the engine's frame count);
// - Crossfade N (1 <= N <= n): every cycle runs n + N frames, its sources
//   going on as in a longer cycle; frame k < N of the result is
//   (N - k) / (N + 1) of frame n + k blended with (k + 1) / (N + 1) of frame
//   k, rounded half up, so the last frame leads into the first like any other
//   step. n frames, marked seamless;
// - OneShot: the cycle, then frames run on without a restart until the field
//   is all zero, at most kOneShotLongestTail more (LastFrameHeat() says whether
//   it got there).
// Throws ExportOptionError for a crossfade longer than the cycle.
CycleFrames RenderNextCycle(const Player& live, LoopChoice loop = {},
                            const ProgressReport& progress = {});
// A freshly started animation (generator state 0), recording cycle `cycle`
// (>= 2, since the first cycle starts without a restart), ending as `loop`
// says.
CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              LoopChoice loop = {}, const ProgressReport& progress = {});
// The frames of RenderCycleFrames side by side, as a recording holds them.
Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle);

// How much the jump from the last frame back to the first stands out: the
// mean absolute difference over every colour channel between the last frame
// and the first, divided by the median of that difference between
// consecutive frames. 1 is a typical step; 0 for fewer than two frames or
// when nothing changes; infinity when only the jump back changes anything.
double LoopJump(const CycleFrames& cycle);
// Above this the jump back is seen as a seam; a loop meant to run without
// one stays at or below it.
inline constexpr double kVisibleLoopJump = 1.3;
// How much the join shows when each frame is tiled side by side with itself:
// the mean absolute difference over every colour channel between the last
// column and the first, over all frames, divided by the median of that
// difference between neighbouring columns. Read like LoopJump: 1 is a
// typical step, 0 for frames under two columns wide or when no column
// differs, infinity when only the join differs.
double EdgeJump(const CycleFrames& cycle);
inline constexpr double kVisibleEdgeJump = kVisibleLoopJump;
// The mean absolute difference over every colour channel of two frames of
// one size, coloured by `palette`.
double MeanAbsoluteDifference(const HeatField& a, const HeatField& b, const Palette& palette);

// The first cycle from `from` (>= 2) to `last` that loops without a seam after
// a fresh start, or 0 if there is none in that span.
int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last);

}  // namespace torvelin
