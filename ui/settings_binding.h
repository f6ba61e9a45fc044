#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "settings.h"

namespace torvelin::ui {

// Which window control holds which effect setting. A numeric control names
// `number`, an on/off control names `flag`; the other member stays null.
// Each numeric control takes its range from the engine's RangeOf and its
// start value from EffectSettings' defaults, so the window and the engine
// can never disagree about them.
struct SettingBinding {
  std::string_view control;
  int32_t EffectSettings::*number = nullptr;
  bool EffectSettings::*flag = nullptr;
  // {0, 0}: no limits (the seed box).
  SettingRange range{0, 0};
  int32_t increment = 1;
};

std::span<const SettingBinding> SettingBindings();

// The binding of `control`, or null when the control holds no setting.
const SettingBinding* FindBinding(std::string_view control);

}  // namespace torvelin::ui
