/*
 * Binds window control names to the effect settings they hold, in one table built at compile time.
 * The row helpers differ in which member pointer they fill and what limits they give.
 * SettingBindings hands the table out whole and FindBinding searches it by name.
 */
#include "settings_binding.h"

#include <array>

namespace torvelin::ui {

namespace {

using S = EffectSettings;

constexpr SettingBinding Number(std::string_view control, int32_t S::*member,
                                int32_t increment = 1) {
  return {control, member, nullptr, RangeOf(member), increment};
}

// A box whose minimum equals its maximum takes any integer.
constexpr SettingBinding Unlimited(std::string_view control, int32_t S::*member) {
  return {control, member, nullptr, {0, 0}, 1};
}

constexpr SettingBinding Flag(std::string_view control, bool S::*member) {
  return {control, nullptr, member, {0, 0}, 1};
}

// Names are unique here and must stay so: FindBinding returns the first match, so a second row
// with the same name would never be found.
constexpr std::array kBindings = {
    Number("XSize", &S::fieldWidth),
    Number("YSize", &S::fieldHeight),
    Unlimited("SpinEdit5", &S::seed),
    Number("SpinEdit2", &S::frames),
    Number("SpinEdit9", &S::framesPerSecond),
    Number("Zatuh", &S::decay, 20),
    Flag("SoftBlur", &S::softBlur),
    Flag("MoveUp", &S::moveUp),
    Flag("Diffusion", &S::diffusion),
    Flag("ClearBitm", &S::clearField),
    Flag("UseParticle", &S::sparksOn),
    Number("SpinEdit1", &S::sparkAttempts),
    Number("SpinEdit3", &S::sparkSpread),
    Number("SpinEdit4", &S::sparkMinRadius),
    Flag("UseLines", &S::linesOn),
    Number("SpinEdit6", &S::lineAttempts),
    Number("SpinEdit7", &S::lineSize),
    Number("SpinEdit8", &S::lineLife),
    Flag("UseRing", &S::ringOn),
    Number("SpinEdit10", &S::ringOuterRadius),
    Number("SpinEdit11", &S::ringInnerRadius),
    Number("SpinEdit12", &S::ringOuterSpeed),
    Number("SpinEdit13", &S::ringInnerSpeed),
    Number("SpinEdit14", &S::ringDensity),
};

}  // namespace

std::span<const SettingBinding> SettingBindings() {
  return kBindings;
}

const SettingBinding* FindBinding(std::string_view control) {
  // The match is exact, case included. The pointer leads into the static table, so it stays valid
  // after the call.
  for (const SettingBinding& binding : kBindings) {
    if (binding.control == control) return &binding;
  }
  return nullptr;
}

}  // namespace torvelin::ui
