#pragma once

#include <cstdint>

#include "settings/effect_settings.h"

namespace torvelin::testing {

// A small field that renders fast; what a test does not name keeps its
// default.
struct SmallEffect {
  int32_t width = 12;
  int32_t height = 10;
  int32_t frames = 4;
  int32_t seed = EffectSettings{}.seed;
  bool clear = false;
  int32_t sparks = EffectSettings{}.sparkAttempts;
  // The ring starts with radii 3 and 1, so that it fits the field.
  bool smallRing = false;
};

inline EffectSettings SmallSettings(const SmallEffect& small) {
  EffectSettings settings;
  settings.fieldWidth = small.width;
  settings.fieldHeight = small.height;
  settings.frames = small.frames;
  settings.seed = small.seed;
  settings.clearField = small.clear;
  settings.sparkAttempts = small.sparks;
  if (small.smallRing) {
    settings.ringOuterRadius = 3;
    settings.ringInnerRadius = 1;
  }
  return settings;
}

}  // namespace torvelin::testing
