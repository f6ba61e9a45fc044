#pragma once

// The sources' points drawn one at a time, as plainly as they are specified:
// what the engine's faster paths (skipping points that cannot land, points
// computed side by side) must match cell for cell and in the generator state
// they leave.

#include <cstdint>
#include <cstdlib>

#include "engine/exact_trig.h"
#include "engine/lines.h"
#include "engine/ring.h"
#include "engine/sparks.h"

namespace torvelin::testing {

inline void PlainRing(Ring& ring, HeatField& field, int32_t cx, int32_t cy,
                      const RingSettings& settings, RandomGenerator& random) {
  const float ri = ring.InnerRadius < 0 ? 0.0f : ring.InnerRadius;
  const float ro = ring.OuterRadius < 0 ? 0.0f : ring.OuterRadius;
  const int32_t count = ring.PointCount(settings.density);
  const BandRadius radiusOfDraw(ri, ro);
  for (int32_t i = 0; i < count; ++i) {
    const float r = radiusOfDraw(NextRealDraw(random));
    const float angle = AngleOfDraw(NextRealDraw(random));
    const SinCos sc = EstimateSinCos(angle);
    const int32_t x = cx + RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
    const int32_t y = cy + RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
    field.PlotHot(x, y, random);
  }
  ring.InnerRadius = (ring.InnerRadius + Extended(settings.innerSpeed) / 5).ToFloat();
  ring.OuterRadius = (ring.OuterRadius + Extended(settings.outerSpeed) / 5).ToFloat();
}

inline void PlainParticle(const TParticle& p, HeatField& field, RandomGenerator& random) {
  for (int32_t k = 0; k <= p.Density; ++k) {
    const float angle = AngleOfDraw(NextRealDraw(random));
    const float f = FloatOfDraw(NextRealDraw(random));
    const SinCos sc = EstimateSinCos(angle);
    const int32_t px = TruncTrigOffset(sc.cos, ExtendedCos, angle, p.Radius, f, p.X);
    const int32_t py = TruncTrigOffset(sc.sin, ExtendedSin, angle, p.Radius, f, p.Y);
    field.PlotHot(px, py, random);
  }
}

inline void PlainLine(const TLine& line, HeatField& field, RandomGenerator& random) {
  const int64_t spanX = int64_t{line.X2} - line.X1;
  const int64_t spanY = int64_t{line.Y2} - line.Y1;
  const int64_t n = std::llabs(spanX) + std::llabs(spanY) + 1;
  float fx = (Extended(line.X1) + 0.5).ToFloat();
  float fy = (Extended(line.Y1) + 0.5).ToFloat();
  const float sx = (Extended(spanX) / n).ToFloat();
  const float sy = (Extended(spanY) / n).ToFloat();
  for (int64_t i = 0; i < n; ++i) {
    field.PlotHot(TruncToInt32(fx), TruncToInt32(fy), random);
    fx = fx + sx;
    fy = fy + sy;
  }
}

}  // namespace torvelin::testing
