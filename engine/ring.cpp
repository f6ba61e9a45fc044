/*
 * Scatters hot points over a band whose radii persist between frames. Reset sets them; each
 * DrawRing takes its point count from the band's area, plots, and only then moves the radii, so a
 * frame shows the radii it began with.
 */
#include "engine/ring.h"

#include <cmath>

#include "engine/exact_trig.h"
#include "engine/float_convert.h"

namespace torvelin {
namespace {

// The radii as drawn: a negative stored radius draws as 0.
struct DrawRadii {
  float inner;
  float outer;
};

DrawRadii Clamped(const Ring& ring) {
  return {ring.InnerRadius < 0 ? 0.0f : ring.InnerRadius,
          ring.OuterRadius < 0 ? 0.0f : ring.OuterRadius};
}

}  // namespace

void Ring::Reset(int32_t innerRadius, int32_t outerRadius) {
  InnerRadius = static_cast<float>(innerRadius);
  OuterRadius = static_cast<float>(outerRadius);
}

int32_t Ring::PointCount(int32_t density) const {
  const auto [ri, ro] = Clamped(*this);
  const Extended riL = ri;
  const Extended roL = ro;
  const float area = ((roL * roL - riL * riL) * kExtendedPi).ToFloat();
  // Radii 10 and 15 at density 30 give 392.7 * 30 / 100 + 1 = 118.8, so 119 points; equal radii
  // still give one.
  const int32_t count = RoundToInt32(Extended(density) * area / 100 + 1);
  if (count <= 0) return 0;
  return count > kMaxPoints ? kMaxPoints : count;
}

void Ring::DrawRing(HeatField& field, int32_t centerX, int32_t centerY,
                    const RingSettings& settings, RandomGenerator& random) {
  const int32_t cx = centerX;
  const int32_t cy = centerY;
  const auto [ri, ro] = Clamped(*this);
  const int32_t count = PointCount(settings.density);
  const BandRadius radiusOfDraw(ri, ro);
  RandomGenerator local = random;
  for (int32_t i = 0; i < count; ++i) {
    // Radius before angle: swapping the two draws would change every point.
    const float r = radiusOfDraw(NextRealDraw(local));
    const float angle = AngleOfDraw(NextRealDraw(local));  // draw * 2 * pi
    const SinCos sc = EstimateSinCos(angle);
    const int32_t x = cx + RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
    const int32_t y = cy + RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
    field.PlotHot(x, y, local);
  }
  random = local;
  // Moves the stored radius, not the clamped one: from -10 at speed 5 it draws as 0 until it has
  // climbed past zero.
  InnerRadius = (InnerRadius + Extended(settings.innerSpeed) / 5).ToFloat();
  OuterRadius = (OuterRadius + Extended(settings.outerSpeed) / 5).ToFloat();
}

}  // namespace torvelin
