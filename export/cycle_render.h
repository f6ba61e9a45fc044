#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "player/player.h"
#include "render/image.h"
#include "render/palette.h"
#include "settings/effect_settings.h"

namespace torvelin {

// Told how far long work has come (`done` of `total` steps of `what`);
// returns false to stop the work, which then throws WorkCancelled.
using ProgressReport = std::function<bool(std::string_view what, int64_t done, int64_t total)>;

class WorkCancelled : public std::runtime_error {
 public:
  WorkCancelled() : std::runtime_error("cancelled") {}
};

// The frames of one loop, in order, and the rate they play at.
struct CycleFrames {
  std::vector<Image24> frames;
  int32_t framesPerSecond = EffectSettings{}.framesPerSecond;
  // Played in a loop it shows no seam: the cycle starts from the field it
  // leaves behind (always so with the full clear). Without the clear the
  // first cycles carry heat left by earlier, different ones.
  bool seamless = false;
};

// The cycle `live` would show next: runs a copy of it to its next restart and
// records that whole cycle, as a recording requested now would. `live` is
// not changed.
CycleFrames RenderNextCycle(const Player& live, const ProgressReport& progress = {});
// A freshly started animation (generator state 0), recording cycle `cycle`
// (>= 2, since the first cycle starts without a restart).
CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              const ProgressReport& progress = {});
// The frames of RenderCycleFrames side by side, as a recording holds them.
Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle);

// The earliest cycle of a fresh start that has the same frames as `cycle`:
// cycles repeat once the field a cycle starts from repeats, so a far cycle is
// rendered as its near twin (byte for byte the same).
int32_t EquivalentCycle(const EffectSettings& settings, int32_t cycle,
                        const ProgressReport& progress = {});

// The first cycle from `from` (>= 2) to `last` that loops without a seam after
// a fresh start, or 0 if there is none in that span.
int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last);

}  // namespace torvelin
