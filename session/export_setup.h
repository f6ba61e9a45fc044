#pragma once

#include <cstdint>
#include <optional>

#include "export/cycle_render.h"
#include "export/export_options.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"
#include "settings/palette_choice.h"

namespace torvelin {

// Which cycle of the animation an export writes; the first restart begins
// cycle 2. The upper bound keeps a mistyped value from running for hours.
inline constexpr SettingRange kCycleRange{2, 100000};
inline constexpr int32_t kDefaultExportCycle = 2;

// What an export writes, beside the effect itself: cycle `cycle` of a fresh
// start (generator state 0), ended as `loop` says, written as `options`
// say. Every front end exports this way, so the window, the page and
// torvelin-render write the same bytes for the same preset, whatever the
// live animation went through before.
struct ExportSetup {
  int32_t cycle = kDefaultExportCycle;
  LoopChoice loop;
  ExportOptions options;
  // The rate the files play at (GIF delays, metadata durations); the
  // effect's own frame rate when empty.
  std::optional<int32_t> framesPerSecond;
};

// Everything an export needs, copied, so that it can be rendered and
// written on another thread while the animation goes on.
struct ExportOrder {
  EffectSettings settings;
  PaletteSelection palette = PaletteKind::Fire;
  ExportSetup setup;
};

// The cycle `order` exports, in heat, with its palette and its rate. Throws
// ExportOptionError for a loop that does not fit the cycle, WorkCancelled
// when `progress` says stop.
CycleFrames RenderExportCycle(const ExportOrder& order, const ProgressReport& progress = {});

}  // namespace torvelin
