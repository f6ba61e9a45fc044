#pragma once

#include <cstdint>

#include "settings/effect_settings.h"

namespace torvelin {

// The most work a frame can take at a field size: every source at its
// largest count, the widest ring, diffusion and the soft blur. The native
// benchmarks and the browser's benchmark page both time it.
inline EffectSettings HeaviestSettings(int32_t size) {
  EffectSettings settings;
  settings.fieldWidth = size;
  settings.fieldHeight = size;
  settings.sparkAttempts = RangeOf(&EffectSettings::sparkAttempts).max;
  settings.lineAttempts = RangeOf(&EffectSettings::lineAttempts).max;
  settings.ringDensity = RangeOf(&EffectSettings::ringDensity).max;
  settings.ringInnerRadius = 0;
  settings.ringOuterRadius = RangeOf(&EffectSettings::ringOuterRadius).max;
  settings.diffusion = true;
  settings.softBlur = true;
  return settings;
}

}  // namespace torvelin
