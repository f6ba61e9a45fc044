#include "engine/ring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

// Radii at least this large never come from the settings' ranges; the
// skipping below leaves them to the plain path and its range checks.
constexpr double kSkippableRadius = 0x1p30;

// A radius beyond which no ring point about (cx, cy) can land: a landing
// point has |x - cx| <= reachX and |y - cy| <= reachY, and its offsets are
// r cos and r sin rounded, each off by at most a half (and a few units of
// 2^-64 r), so r^2 (cos^2 + sin^2) <= (reachX + 1/2)^2 + (reachY + 1/2)^2,
// where the extended cos^2 + sin^2 is 1 far within the 2^-20 allowed here.
// Infinite where the edges meet (every column is drawable there); -1 where
// no cell is drawable.
double FarthestLandingRadius(const HeatField& field, int32_t cx, int32_t cy) {
  if (field.WrapsAcross()) return kSkippableRadius;
  const int64_t w = field.Width();
  const int64_t h = field.Height();
  if (w < 3 || h < 4) return -1;
  const auto reach = [](int64_t first, int64_t last, int64_t centre) {
    return static_cast<double>(std::max(std::llabs(first - centre), std::llabs(last - centre)));
  };
  const double reachX = reach(1, w - 2, cx) + 1;
  const double reachY = reach(1, h - 3, cy) + 1;
  return std::sqrt(reachX * reachX + reachY * reachY) * (1 + 0x1p-20);
}

bool CannotLand(float r, double farthest) {
  return r > farthest && r < kSkippableRadius;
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
  const int32_t count = RoundToInt32(Extended(density) * area / 100 + 1);
  if (count <= 0) return 0;
  return count > kMaxPoints ? kMaxPoints : count;
}

void Ring::DrawRing(HeatField& field, int32_t centerX, int32_t centerY,
                    const RingSettings& settings, RandomGenerator& random) {
  const int32_t cx = centerX;
  const int32_t cy = centerY;
  const auto [ri, ro] = Clamped(*this);
  int32_t count = PointCount(settings.density);
  const BandRadius radiusOfDraw(ri, ro);
  const double farthest = FarthestLandingRadius(field, cx, cy);
  RandomGenerator local = random;
  // Every radius drawn lies between the two: if neither can land, no point
  // can, and each would only take its radius and angle draws.
  if (CannotLand(ri, farthest) && CannotLand(ro, farthest)) {
    local.RandSeed = GeneratorJump::Over(2 * static_cast<uint64_t>(count)).Apply(local.RandSeed);
    count = 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    const float r = radiusOfDraw(NextRealDraw(local));
    if (CannotLand(r, farthest)) {
      local.Advance();  // the angle's draw
      continue;
    }
    const float angle = AngleOfDraw(NextRealDraw(local));  // draw * 2 * pi
    const SinCos sc = EstimateSinCos(angle);
    const int32_t x = cx + RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
    const int32_t y = cy + RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
    field.PlotHot(x, y, local);
  }
  random = local;
  InnerRadius = (InnerRadius + Extended(settings.innerSpeed) / 5).ToFloat();
  OuterRadius = (OuterRadius + Extended(settings.outerSpeed) / 5).ToFloat();
}

}  // namespace torvelin
