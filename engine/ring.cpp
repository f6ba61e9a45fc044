#include "engine/ring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/exact_trig.h"
#include "engine/float_convert.h"
#include "engine/point_lanes.h"
#include "engine/wider_vectors.h"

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

// Whether every ring point about (cx, cy) of radius up to `outer` lands. A
// point's offsets are r cos and r sin rounded, with |cos| and |sin| at most
// 1 (and a few units of 2^-64 r), so neither is larger than
// r (1 + 2^-20) + 1/2; no more than `nearest` is drawable on every side,
// where `nearest` is the centre's distance to the nearest undrawable cell
// less one (the edges that meet have none).
bool EveryPointLands(const HeatField& field, int32_t cx, int32_t cy, float outer) {
  const int64_t w = field.Width();
  const int64_t h = field.Height();
  int64_t nearest = std::min(int64_t{cy} - 1, h - 3 - cy);
  if (!field.WrapsAcross()) nearest = std::min({nearest, int64_t{cx} - 1, w - 2 - cx});
  if (nearest < 0 || !(outer < kSkippableRadius)) return false;
  return static_cast<double>(outer) * (1 + 0x1p-20) + 0.5 < static_cast<double>(nearest + 1);
}

// The offsets of a run of points from their radius and angle draws, as
// DrawRing computes them, side by side. Point k's draws are states[3k] and
// states[3k + 1].
TORVELIN_WIDER_VECTORS
void EstimateRingOffsets(const uint32_t* __restrict states, int32_t points, const BandRadius& band,
                         LandingPlaces& __restrict places) {
  const BandRadius radiusOfDraw = band;  // a copy no store can change
  for (int32_t k = 0; k < points; ++k) {
    const double radiusEstimate = radiusOfDraw.Estimate(states[kStepsPerLandingPoint * k]);
    const auto r = static_cast<float>(radiusEstimate);
    const double angleEstimate = AngleEstimateOfDraw(states[kStepsPerLandingPoint * k + 1]);
    const auto angle = static_cast<float>(angleEstimate);
    const SinCos sc = EstimateSinCosOfDrawnAngle(angle);
    const double magnitude = std::fabs(static_cast<double>(r));
    const double x = sc.cos * r;
    const double y = sc.sin * r;
    places.x[k] = static_cast<int32_t>(NearestIntegerInRange(x));
    places.y[k] = static_cast<int32_t>(NearestIntegerInRange(y));
    places.decided[k] = ClearOfFloatMidpoints(radiusEstimate) &
                        ClearOfFloatMidpoints(angleEstimate) & RoundsByEstimate(x, magnitude) &
                        RoundsByEstimate(y, magnitude);
  }
}

// DrawRing's points when every one lands (EveryPointLands), their states
// and places computed kLanePoints at a time; `state` moves on by three
// steps a point. The radius estimate must be proven (Estimated()).
void DrawLandingPoints(HeatField& field, int32_t cx, int32_t cy, const BandRadius& radiusOfDraw,
                       int32_t count, uint32_t& state) {
  uint32_t states[kLaneSteps];
  LandingPlaces places;
  for (int32_t done = 0; done < count;) {
    const int32_t points = std::min(kLanePoints, count - done);
    StatesOfNextSteps(state, kStepsPerLandingPoint * points, states);
    EstimateRingOffsets(states, points, radiusOfDraw, places);
    for (int32_t k = 0; k < points; ++k) {
      const uint32_t* draws = states + kStepsPerLandingPoint * k;
      if (!places.decided[k]) {
        const float r = radiusOfDraw(draws[0]);
        const float angle = AngleOfDraw(draws[1]);
        const SinCos sc = EstimateSinCos(angle);
        places.x[k] = RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
        places.y[k] = RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
      }
      PlotLanded(field, cx + places.x[k], cy + places.y[k], draws[1]);
    }
    state = states[kStepsPerLandingPoint * points - 1];
    done += points;
  }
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
  // With radii from ri up to ro (a width that is not negative), every point
  // lands when one of radius ro does.
  if (count > 0 && radiusOfDraw.Estimated() && EveryPointLands(field, cx, cy, ro)) {
    DrawLandingPoints(field, cx, cy, radiusOfDraw, count, local.RandSeed);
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
