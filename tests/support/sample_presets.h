#pragma once

#include "settings/preset.h"

namespace torvelin::testing {

// Every setting away from its default, and no two numbers alike where a
// range allows it, so a key read into the wrong setting changes the result.
inline Preset EverySettingChanged() {
  Preset preset;
  EffectSettings& s = preset.settings;
  s.fieldWidth = 96;
  s.fieldHeight = 48;
  s.seed = -123456789;
  s.frames = 40;
  s.framesPerSecond = 24;
  s.decay = 260;
  s.softBlur = true;
  s.moveUp = true;
  s.diffusion = true;
  s.clearField = true;
  s.sparksOn = false;
  s.sparkAttempts = 1500;
  s.sparkSpread = 4;
  s.sparkMinRadius = 9;
  s.linesOn = false;
  s.lineAttempts = 2999;
  s.lineSize = 27;
  s.lineLife = 33;
  s.ringOn = false;
  s.ringOuterRadius = -44;
  s.ringInnerRadius = 51;
  s.ringOuterSpeed = -17;
  s.ringInnerSpeed = 13;
  s.ringDensity = 88;
  s.sourceCenterX = 17;
  s.sourceCenterY = 83;
  preset.palette = PaletteKind::Portal;
  preset.loop = {LoopMode::Crossfade, 12};
  preset.trim = {true, 3};
  return preset;
}

}  // namespace torvelin::testing
