#pragma once

#include <cstdint>

#include "engine/extended.h"
#include "engine/float_convert.h"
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

// The radius a real draw picks between two radii, both >= 0: in extended
// precision inner + draw 2^-32 (outer - inner), each step rounded to the
// format, then rounded to float.
class BandRadius {
 public:
  BandRadius(float inner, float outer)
      : inner_(inner),
        widthExtended_(Extended(outer) - inner),
        width_(static_cast<double>(outer) - static_cast<double>(inner)),
        // The estimate below is proven for a width that is not negative and
        // is the extended width itself (a double holds it exactly).
        estimated_(width_ >= 0 && Extended(width_) == widthExtended_) {}

  // From a double estimate, exact where that cannot decide. With u =
  // draw 2^-32 (exact in double: 32 bits), W the width and every term >= 0,
  // T = u W + inner suffers no cancellation: the extended steps round twice,
  // |E - T| <= T 2^-63 (1 + 2^-64), and the double steps (u W has up to
  // 32 + 53 bits, so it rounds too) twice, |d - T| <= T 2^-52 (1 + 2^-54).
  // So |d - E| <= T 2^-52 (1 + 2^-10) <= |d| 2^-52 (1 + 2^-9): within 2.01
  // ulps of d, as NearestFloatOfEstimate needs. Products cannot underflow:
  // u >= 2^-32 or 0, and a nonzero width is at least 2^-149.
  float operator()(uint32_t draw) const {
    if (!estimated_) return Exact(draw);
    return NearestFloatOfEstimate(Estimate(draw), [this, draw] { return Exact(draw); });
  }

  // Whether the bound above covers these radii; and the estimate it bounds.
  bool Estimated() const { return estimated_; }
  double Estimate(uint32_t draw) const { return EstimateOfDrawValue(static_cast<double>(draw)); }
  // The same from the draw's value as a double (or doubles side by side).
  template <class Real>
  Real EstimateOfDrawValue(Real draw) const {
    return draw * 0x1p-32 * width_ + static_cast<double>(inner_);
  }

  float Exact(uint32_t draw) const {
    return (Extended(draw).ScaledBy2ToThe(-32) * widthExtended_ + inner_).ToFloat();
  }

 private:
  float inner_;
  Extended widthExtended_;
  double width_;
  bool estimated_;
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

  bool operator==(const Ring&) const = default;
};

}  // namespace torvelin
