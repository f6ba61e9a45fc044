#include "settings_binding.h"

#include <array>

namespace torvelin::ui {

namespace {

using S = EffectSettings;

constexpr SettingBinding Number(std::string_view control, int32_t S::*member, SettingRange range,
                                int32_t increment = 1) {
  return {control, member, nullptr, range, increment};
}

constexpr SettingBinding Flag(std::string_view control, bool S::*member) {
  return {control, nullptr, member, {0, 0}, 1};
}

constexpr std::array kBindings = {
    Number("XSize", &S::fieldWidth, ranges::kFieldSize),
    Number("YSize", &S::fieldHeight, ranges::kFieldSize),
    Number("SpinEdit5", &S::seed, {0, 0}),
    Number("SpinEdit2", &S::frames, ranges::kFrames),
    Number("SpinEdit9", &S::framesPerSecond, ranges::kFramesPerSecond),
    Number("Zatuh", &S::decay, ranges::kDecay, 20),
    Flag("SoftBlur", &S::softBlur),
    Flag("MoveUp", &S::moveUp),
    Flag("Diffusion", &S::diffusion),
    Flag("ClearBitm", &S::clearField),
    Flag("UseParticle", &S::sparksOn),
    Number("SpinEdit1", &S::sparkAttempts, ranges::kSparkAttempts),
    Number("SpinEdit3", &S::sparkSpread, ranges::kSparkSpread),
    Number("SpinEdit4", &S::sparkMinRadius, ranges::kSparkMinRadius),
    Flag("UseLines", &S::linesOn),
    Number("SpinEdit6", &S::lineAttempts, ranges::kLineAttempts),
    Number("SpinEdit7", &S::lineSize, ranges::kLineSize),
    Number("SpinEdit8", &S::lineLife, ranges::kLineLife),
    Flag("UseRing", &S::ringOn),
    Number("SpinEdit10", &S::ringOuterRadius, ranges::kRingRadius),
    Number("SpinEdit11", &S::ringInnerRadius, ranges::kRingRadius),
    Number("SpinEdit12", &S::ringOuterSpeed, ranges::kRingSpeed),
    Number("SpinEdit13", &S::ringInnerSpeed, ranges::kRingSpeed),
    Number("SpinEdit14", &S::ringDensity, ranges::kRingDensity),
};

}  // namespace

std::span<const SettingBinding> SettingBindings() {
  return kBindings;
}

const SettingBinding* FindBinding(std::string_view control) {
  for (const SettingBinding& binding : kBindings) {
    if (binding.control == control) return &binding;
  }
  return nullptr;
}

}  // namespace torvelin::ui
