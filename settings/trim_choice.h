#pragma once

#include <cstdint>

#include "settings/effect_settings.h"

namespace torvelin {

// Whether an export crops every frame to the rectangle lit anywhere in its
// cycle, and how many unlit pixels it keeps around it. Presets hold it
// beside the loop mode; the export options take it from there.
struct TrimChoice {
  bool enabled = false;
  int32_t margin = 0;
  bool operator==(const TrimChoice&) const = default;
};

inline constexpr SettingRange kTrimMargins{0, 64};

}  // namespace torvelin
