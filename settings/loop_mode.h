#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/table_lookup.h"
#include "settings/effect_settings.h"

namespace torvelin {

// How an exported cycle ends. The live animation and the save button always
// restart; only exports (the renderer, the export dialog) follow this.
enum class LoopMode {
  Restart,    // the cycle as it plays, from its restart to its last frame
  Crossfade,  // runs N frames longer and blends those into its first N
  OneShot,    // runs on past its end without a restart until the field is black
  kCount,     // not a mode: how many there are
};

struct LoopModeInfo {
  LoopMode mode;
  std::string_view name;     // in preset files and on the command line
  std::string_view caption;  // in the export dialog
};

inline constexpr LoopModeInfo kLoopModes[] = {
    {LoopMode::Restart, "restart", "Cycle restart"},
    {LoopMode::Crossfade, "crossfade", "Crossfade loop"},
    {LoopMode::OneShot, "one-shot", "Once, to black"},
};
static_assert(RowsInEnumOrder(kLoopModes, &LoopModeInfo::mode));

constexpr std::string_view LoopModeName(LoopMode mode) {
  return RowOf(kLoopModes, mode).name;
}

constexpr std::optional<LoopMode> LoopModeFromName(std::string_view name) {
  return ValueWhere(kLoopModes, &LoopModeInfo::name, name, &LoopModeInfo::mode);
}

// Blended frames of a crossfade; no more than the cycle has frames.
inline constexpr SettingRange kCrossfadeFrames{1, 128};
// How many frames a one-shot runs past its cycle's end at most.
inline constexpr int32_t kOneShotLongestTail = 256;

// The loop mode with its frame count (crossfade only).
struct LoopChoice {
  LoopMode mode = LoopMode::Restart;
  int32_t crossfadeFrames = 8;
  bool operator==(const LoopChoice&) const = default;
};

// Why a cycle of `frames` frames cannot end as `loop` says, or empty: a
// crossfade blends no more frames than the cycle has. Checked before a
// preset is saved as before a cycle is rendered, so a saved preset renders.
inline std::string LoopProblem(const LoopChoice& loop, int32_t frames) {
  if (loop.mode != LoopMode::Crossfade) return {};
  if (kCrossfadeFrames.Contains(loop.crossfadeFrames) && loop.crossfadeFrames <= frames) return {};
  return "a crossfade of " + std::to_string(loop.crossfadeFrames) +
         " frames does not fit a cycle of " + std::to_string(frames) + " frames; allowed is 1.." +
         std::to_string(frames);
}

}  // namespace torvelin
