#pragma once

#include <cstdint>
#include <limits>

namespace torvelin {

// A closed integer range of a numeric setting.
struct SettingRange {
  int32_t min;
  int32_t max;
  constexpr int32_t Clamp(int32_t value) const {
    return value < min ? min : (value > max ? max : value);
  }
};

// Ranges of the numeric settings. The window and the renderer accept exactly
// these; the engine clamps into them whenever it reads a value, so a value the
// user is still typing can never take the engine outside what it supports.
namespace ranges {
inline constexpr SettingRange kSeed{std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()};
inline constexpr SettingRange kFieldSize{1, 256};
inline constexpr SettingRange kFrames{1, 128};
inline constexpr SettingRange kFramesPerSecond{1, 60};
inline constexpr SettingRange kDecay{0, 1000};
inline constexpr SettingRange kSparkAttempts{1, 3000};
inline constexpr SettingRange kSparkSpread{0, 4};
inline constexpr SettingRange kSparkMinRadius{1, 12};
inline constexpr SettingRange kLineAttempts{1, 3000};
inline constexpr SettingRange kLineSize{0, 30};
inline constexpr SettingRange kLineLife{1, 40};
inline constexpr SettingRange kRingRadius{-60, 60};
inline constexpr SettingRange kRingSpeed{-20, 20};
inline constexpr SettingRange kRingDensity{1, 100};
}  // namespace ranges

// Every effect setting, as the controls of the window hold it (the values may
// lie outside their ranges for a moment while the user types). The window
// control behind each field is listed in ui/settings_binding.cpp.
struct EffectSettings {
  int32_t fieldWidth = 64;
  int32_t fieldHeight = 64;
  int32_t seed = 345635;
  int32_t frames = 16;
  int32_t framesPerSecond = 15;
  int32_t decay = 420;
  bool softBlur = false;
  bool moveUp = false;
  bool diffusion = false;
  bool clearField = false;

  bool sparksOn = true;
  int32_t sparkAttempts = 2;
  int32_t sparkSpread = 2;
  int32_t sparkMinRadius = 1;

  bool linesOn = true;
  int32_t lineAttempts = 2;
  int32_t lineSize = 12;
  int32_t lineLife = 3;

  bool ringOn = true;
  int32_t ringOuterRadius = 15;
  int32_t ringInnerRadius = 10;
  int32_t ringOuterSpeed = 5;
  int32_t ringInnerSpeed = 5;
  int32_t ringDensity = 30;

  bool operator==(const EffectSettings&) const = default;
};

// How long one frame stands at a frame rate, in 1/unitsPerSecond of a second:
// unitsPerSecond / fps rounded half to even (62 ms at 16 fps), the rate first
// brought into its range. The window's pause, sheet metadata durations and
// GIF delays all come from here, so an export plays at the window's pace.
constexpr int32_t FrameTime(int32_t unitsPerSecond, int32_t framesPerSecond) {
  const int32_t fps = ranges::kFramesPerSecond.Clamp(framesPerSecond);
  const int32_t quotient = unitsPerSecond / fps;
  const int32_t twiceRemainder = 2 * (unitsPerSecond % fps);
  const bool up = twiceRemainder > fps || (twiceRemainder == fps && quotient % 2 != 0);
  return up ? quotient + 1 : quotient;
}

// The range of every numeric setting, by member: the window, the command line
// and preset files all take their limits from here.
constexpr SettingRange RangeOf(int32_t EffectSettings::*member) {
  using S = EffectSettings;
  struct Entry {
    int32_t S::*member;
    SettingRange range;
  };
  constexpr Entry kTable[] = {
      {&S::fieldWidth, ranges::kFieldSize},
      {&S::fieldHeight, ranges::kFieldSize},
      {&S::seed, ranges::kSeed},
      {&S::frames, ranges::kFrames},
      {&S::framesPerSecond, ranges::kFramesPerSecond},
      {&S::decay, ranges::kDecay},
      {&S::sparkAttempts, ranges::kSparkAttempts},
      {&S::sparkSpread, ranges::kSparkSpread},
      {&S::sparkMinRadius, ranges::kSparkMinRadius},
      {&S::lineAttempts, ranges::kLineAttempts},
      {&S::lineSize, ranges::kLineSize},
      {&S::lineLife, ranges::kLineLife},
      {&S::ringOuterRadius, ranges::kRingRadius},
      {&S::ringInnerRadius, ranges::kRingRadius},
      {&S::ringOuterSpeed, ranges::kRingSpeed},
      {&S::ringInnerSpeed, ranges::kRingSpeed},
      {&S::ringDensity, ranges::kRingDensity},
  };
  for (const Entry& entry : kTable) {
    if (entry.member == member) return entry.range;
  }
  // Only reached for a member missing above; in a constant expression this
  // does not compile.
  return {0, -1};
}

}  // namespace torvelin
