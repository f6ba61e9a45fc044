#pragma once

#include <cstdint>

#include "engine/heat_field.h"
#include "engine/random.h"
#include "settings/effect_settings.h"

namespace torvelin {

struct RingSettings {
  // Defaults as the effect settings have them.
  int32_t outerSpeed = EffectSettings{}.ringOuterSpeed;  // fifths of a cell per frame
  int32_t innerSpeed = EffectSettings{}.ringInnerSpeed;
  int32_t density = EffectSettings{}.ringDensity;  // percent
};

// The ring source: random hot points in the band between two circles around
// the centre whose radii move every frame.
class Ring {
 public:
  static constexpr int32_t kMaxPoints = 2000;

  void Reset(int32_t innerRadius, int32_t outerRadius);
  // Number of points the next DrawRing will plot (0 when none).
  int32_t PointCount(int32_t density) const;
  // Around (centerX, centerY), the sources' centre.
  void DrawRing(HeatField& field, int32_t centerX, int32_t centerY, const RingSettings& settings,
                RandomGenerator& random);

  float InnerRadius = 0.0f;
  float OuterRadius = 0.0f;
};

}  // namespace torvelin
