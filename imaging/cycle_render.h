#pragma once

#include <cstdint>

#include "image.h"
#include "palette.h"
#include "settings.h"

namespace torvelin {

// Runs a freshly started animation (generator state 0, frame count from
// `settings`) with the save button pressed during cycle `cycle` - 1, and
// returns the strip recorded from cycle `cycle`: its frames side by side.
// `cycle` must be at least 2, since the first cycle starts without a restart.
Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle);

// The first cycle from `from` (>= 2) to `last` that loops without a seam after
// a fresh start, or 0 if there is none in that span.
int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last);

}  // namespace torvelin
