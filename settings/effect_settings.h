#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "base/table_lookup.h"

namespace torvelin {

// A closed integer range of a numeric setting.
struct SettingRange {
  int32_t min;
  int32_t max;
  constexpr int32_t Clamp(int32_t value) const {
    return value < min ? min : (value > max ? max : value);
  }
  constexpr bool Contains(int64_t value) const { return value >= min && value <= max; }
};

// "1..128": a range as messages and help show it.
inline std::string RangeText(SettingRange range) {
  return std::to_string(range.min) + ".." + std::to_string(range.max);
}

// Every effect setting with its default. The values may lie outside their
// ranges for a moment (a number still being typed); whoever runs the effect
// brings them into range with ClampToRanges. What each member means, its
// range and where it appears (preset key, command-line flag, window control)
// is its row in kSettingRows below.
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

  // Where sparks, lines and the ring start, in percent of the field's width
  // and height; 50 is the middle cell (half the size, rounded down).
  int32_t sourceCenterX = 50;
  int32_t sourceCenterY = 50;
  // How wide a segment, centred on the sources' centre, sparks are born and
  // new lines start along, in percent of the field's width; 0 is the centre
  // alone. The ring stays a circle about the centre.
  int32_t sourceWidth = 0;
  // Whether the field's left and right edges meet, as on a cylinder: sources,
  // diffusion and the filter wrap across them, so a frame tiles side by side.
  bool wrapX = false;

  bool operator==(const EffectSettings&) const = default;
};

// When the engine first uses a changed value.
enum class TakesEffect {
  AtStart,    // read once when the animation starts (the field size)
  AtRestart,  // read at every cycle restart
  NextFrame,  // read by every frame that uses it
  kCount
};

struct TakesEffectInfo {
  TakesEffect when;
  std::string_view name;  // in the page's table of settings
};

inline constexpr TakesEffectInfo kTakesEffect[] = {
    {TakesEffect::AtStart, "start"},
    {TakesEffect::AtRestart, "restart"},
    {TakesEffect::NextFrame, "frame"},
};
static_assert(RowsInEnumOrder(kTakesEffect, &TakesEffectInfo::when));

// One setting: the member that holds it and everything the rest of the
// program needs to know about it. The command line, preset files, the
// window's controls and the engine's clamping all read this table.
struct SettingRow {
  int32_t EffectSettings::*number = nullptr;  // a numeric setting, or
  bool EffectSettings::*toggle = nullptr;     // an on/off setting
  SettingRange range{0, 0};                   // numeric settings only
  std::string_view presetGroup;               // key path in a preset file:
  std::string_view presetKey;                 //   presetGroup.presetKey
  std::string_view flag;                      // command-line flag
  bool flagTurns = true;                      // the value an on/off flag sets
  std::string_view help;
  std::string_view control;  // object name of the window control; empty for none
  int32_t step = 1;          // the control's arrow increment
  TakesEffect takesEffect = TakesEffect::NextFrame;

  constexpr bool IsNumber() const { return number != nullptr; }
};

namespace setting_rows {

using S = EffectSettings;
using Int = std::numeric_limits<int32_t>;

constexpr SettingRow Number(int32_t S::*member, SettingRange range, std::string_view group,
                            std::string_view key, std::string_view flag, std::string_view help,
                            std::string_view control,
                            TakesEffect takesEffect = TakesEffect::NextFrame, int32_t step = 1) {
  return {member, nullptr, range, group, key, flag, true, help, control, step, takesEffect};
}

constexpr SettingRow Toggle(bool S::*member, std::string_view group, std::string_view key,
                            std::string_view flag, bool flagTurns, std::string_view help,
                            std::string_view control,
                            TakesEffect takesEffect = TakesEffect::NextFrame) {
  return {nullptr, member, {0, 0}, group, key, flag, flagTurns, help, control, 1, takesEffect};
}

}  // namespace setting_rows

// In the order of a preset file.
inline constexpr SettingRow kSettingRows[] = {
    setting_rows::Number(&EffectSettings::fieldWidth, {1, 256}, "field", "width", "--width",
                         "X: field width in cells; wider gives the fire more room across", "XSize",
                         TakesEffect::AtStart),
    setting_rows::Number(&EffectSettings::fieldHeight, {1, 256}, "field", "height", "--height",
                         "Y: field height in cells; taller gives the flames more room to rise",
                         "YSize", TakesEffect::AtStart),
    setting_rows::Toggle(
        &EffectSettings::wrapX, "field", "wrapX", "--wrap-x", true,
        "Wrap X: join the field's left and right edges, so frames tile side by side", "WrapX"),
    setting_rows::Number(&EffectSettings::seed,
                         {setting_rows::Int::min(), setting_rows::Int::max()}, "cycle", "seed",
                         "--seed",
                         "RandSeed: the random generator's seed from the first restart on; another "
                         "seed, another fire",
                         "SpinEdit5", TakesEffect::AtRestart),
    setting_rows::Number(&EffectSettings::frames, {1, 128}, "cycle", "frames", "--frames",
                         "Frame count: frames per cycle; more make a longer loop", "SpinEdit2"),
    setting_rows::Number(
        &EffectSettings::framesPerSecond, {1, 60}, "cycle", "framesPerSecond", "--fps",
        "Frames/sec: playback rate of the animation, GIF and JSON; more play the loop faster",
        "SpinEdit9"),
    setting_rows::Toggle(
        &EffectSettings::clearField, "cycle", "clearField", "--clear", true,
        "Full clear: clear the field at every cycle restart, so each cycle starts from black",
        "ClearBitm", TakesEffect::AtRestart),
    setting_rows::Number(
        &EffectSettings::decay, {0, 1000}, "filter", "decay", "--decay",
        "Decay: heat the cooling filter takes away each frame; more give shorter, dimmer flames",
        "Zatuh", TakesEffect::NextFrame, 20),
    setting_rows::Toggle(&EffectSettings::softBlur, "filter", "softBlur", "--soft-blur", true,
                         "Soft blur: a five-cell blur for the nine-cell filter; heat spreads more, "
                         "decay bites harder",
                         "SoftBlur"),
    setting_rows::Toggle(&EffectSettings::moveUp, "filter", "moveUp", "--move-up", true,
                         "Move Up: lift the field six rows per frame, so the fire streams upward",
                         "MoveUp"),
    setting_rows::Toggle(
        &EffectSettings::diffusion, "filter", "diffusion", "--diffusion", true,
        "Diffusion: swap random neighbouring cells every frame, so the flames look ragged",
        "Diffusion"),
    setting_rows::Toggle(
        &EffectSettings::sparksOn, "sparks", "enabled", "--no-sparks", false,
        "Use particles unticked: no sparks are born; the lines and the ring still burn",
        "UseParticle"),
    setting_rows::Number(
        &EffectSettings::sparkAttempts, {1, 3000}, "sparks", "attempts", "--sparks",
        "Particle count: spark attempts per frame; more give a denser spray of sparks",
        "SpinEdit1"),
    setting_rows::Number(
        &EffectSettings::sparkSpread, {0, 4}, "sparks", "spread", "--spread",
        "Spread: a spark's largest step per frame; more fling the sparks farther apart",
        "SpinEdit3"),
    setting_rows::Number(
        &EffectSettings::sparkMinRadius, {1, 12}, "sparks", "minRadius", "--min-radius",
        "Min radius: a spark cloud's smallest radius; more give bigger, sparser sparks",
        "SpinEdit4"),
    setting_rows::Toggle(
        &EffectSettings::linesOn, "lines", "enabled", "--no-lines", false,
        "Use lines unticked: no lines are drawn; the sparks and the ring still burn", "UseLines"),
    setting_rows::Number(&EffectSettings::lineAttempts, {1, 3000}, "lines", "attempts", "--lines",
                         "Line count: line attempts per frame; more give more streaks of flame",
                         "SpinEdit6"),
    setting_rows::Number(&EffectSettings::lineSize, {0, 30}, "lines", "size", "--line-size",
                         "Size: line length scale; more give longer lines reaching farther out",
                         "SpinEdit7"),
    setting_rows::Number(
        &EffectSettings::lineLife, {1, 40}, "lines", "life", "--line-life",
        "Lifetime: frames each line burns; more keep lines longer, none start late in the cycle",
        "SpinEdit8"),
    setting_rows::Toggle(&EffectSettings::ringOn, "ring", "enabled", "--no-ring", false,
                         "Use ring unticked: no ring is drawn; the sparks and the lines still burn",
                         "UseRing"),
    setting_rows::Number(
        &EffectSettings::ringOuterRadius, {-60, 60}, "ring", "outerRadius", "--outer-radius",
        "Outer radius: the ring's outer radius at cycle start; more start a wider ring",
        "SpinEdit10", TakesEffect::AtRestart),
    setting_rows::Number(
        &EffectSettings::ringInnerRadius, {-60, 60}, "ring", "innerRadius", "--inner-radius",
        "Inner radius: the ring's inner radius at cycle start; nearer the outer, a thinner ring",
        "SpinEdit11", TakesEffect::AtRestart),
    setting_rows::Number(&EffectSettings::ringOuterSpeed, {-20, 20}, "ring", "outerSpeed",
                         "--outer-speed",
                         "Outer speed: outer radius growth in fifths of a cell per frame; more "
                         "widen the ring faster",
                         "SpinEdit12"),
    setting_rows::Number(&EffectSettings::ringInnerSpeed, {-20, 20}, "ring", "innerSpeed",
                         "--inner-speed",
                         "Inner speed: inner radius growth in fifths of a cell per frame; more "
                         "widen its hole faster",
                         "SpinEdit13"),
    setting_rows::Number(
        &EffectSettings::ringDensity, {1, 100}, "ring", "density", "--density",
        "Density %: ring points per hundred cells of its area; more give a more solid ring",
        "SpinEdit14"),
    setting_rows::Number(
        &EffectSettings::sourceCenterX, {0, 100}, "center", "x", "--center-x",
        "X: the sources' centre across the field, in percent of its width; more move it right",
        "SourceCenterX", TakesEffect::AtRestart, 5),
    setting_rows::Number(
        &EffectSettings::sourceCenterY, {0, 100}, "center", "y", "--center-y",
        "Y: the sources' centre down the field, in percent of its height; more move it down",
        "SourceCenterY", TakesEffect::AtRestart, 5),
    setting_rows::Number(&EffectSettings::sourceWidth, {0, 100}, "center", "width",
                         "--source-width",
                         "Width: the sources' segment across the centre, in percent of the field's "
                         "width; more spread sparks and lines sideways",
                         "SourceWidth", TakesEffect::NextFrame, 5),
};

// The row of a member. Only a member without a row fails, and in a constant
// expression that does not compile.
constexpr const SettingRow& RowOf(int32_t EffectSettings::*member) {
  for (const SettingRow& row : kSettingRows) {
    if (row.number == member) return row;
  }
  throw "setting without a row";
}
constexpr const SettingRow& RowOf(bool EffectSettings::*member) {
  for (const SettingRow& row : kSettingRows) {
    if (row.toggle == member) return row;
  }
  throw "setting without a row";
}

constexpr SettingRange RangeOf(int32_t EffectSettings::*member) {
  return RowOf(member).range;
}

// Every numeric setting brought into its range.
constexpr EffectSettings ClampToRanges(EffectSettings settings) {
  for (const SettingRow& row : kSettingRows) {
    if (row.IsNumber()) settings.*row.number = row.range.Clamp(settings.*row.number);
  }
  return settings;
}

}  // namespace torvelin
