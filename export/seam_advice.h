#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "export/cycle_render.h"
#include "render/palette.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"

namespace torvelin {

// A way to export a cycle that loops without a visible seam, as measured.
struct SeamFix {
  int32_t cycle = 2;  // the cycle to render
  LoopChoice loop;    // how it ends
  double jump = 0.0;  // its loop jump, at most kVisibleLoopJump
};

// What loops cleanly in place of cycle `cycle` ended as `loop`, found by
// rendering each candidate and measuring its loop jump: the first cycle within
// `lookAhead` after it that loops seamlessly with a restart (when `cycle`
// itself does not), and the shortest crossfade of 2, 4, 8 ... frames (up to the
// frame count, other than `loop`'s own) at `cycle`. Only candidates at or
// below kVisibleLoopJump are returned, the cycle first. `recorded`, the
// renderer that recorded `cycle` as `loop` ends it, with the frames it
// recorded and their forward LoopSteps (if measured), is played on from
// where it stopped rather than from the start, and measures the crossfades
// from those frames.
std::vector<SeamFix> SeamFixes(const EffectSettings& settings, const Palette& palette,
                               int32_t cycle, LoopChoice loop, bool seamless, int32_t lookAhead,
                               CycleRenderer* recorded = nullptr,
                               std::span<const HeatField> recordedFrames = {},
                               std::span<const double> recordedSteps = {});

}  // namespace torvelin
