#pragma once

#include <cstdint>

#include "settings/effect_settings.h"

namespace torvelin {

// How long one frame stands at a frame rate, in 1/unitsPerSecond of a second:
// unitsPerSecond / fps rounded half to even (62 ms at 16 fps), the rate first
// brought into its range. The window's pause, sheet metadata durations and
// GIF delays all come from here, so an export plays at the window's pace.
constexpr int32_t FrameTime(int32_t unitsPerSecond, int32_t framesPerSecond) {
  const int32_t fps = RangeOf(&EffectSettings::framesPerSecond).Clamp(framesPerSecond);
  const int32_t quotient = unitsPerSecond / fps;
  const int32_t twiceRemainder = 2 * (unitsPerSecond % fps);
  const bool up = twiceRemainder > fps || (twiceRemainder == fps && quotient % 2 != 0);
  return up ? quotient + 1 : quotient;
}

// One frame's duration in milliseconds, as sheet metadata and the window's
// pause count it.
constexpr int32_t FrameDurationMs(int32_t framesPerSecond) {
  return FrameTime(1000, framesPerSecond);
}

// The frame delay a GIF can hold for a frame rate, in hundredths of a second
// (15 fps gives 7), and whether it is exact.
constexpr int32_t GifDelayCentiseconds(int32_t framesPerSecond) {
  return FrameTime(100, framesPerSecond);
}
constexpr bool GifDelayIsExact(int32_t framesPerSecond) {
  return 100 % RangeOf(&EffectSettings::framesPerSecond).Clamp(framesPerSecond) == 0;
}

}  // namespace torvelin
