#include "engine/ring.h"

#include <algorithm>
#include <array>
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
  return (r > farthest) & (r < kSkippableRadius);
}

// The points of a run: where each lands relative to the centre, whether it
// lands, and whether the estimates decided that (where not, the point is
// computed again as DrawRing's loop computes it).
struct RingRun {
  std::array<int32_t, kLaneSteps> x;
  std::array<int32_t, kLaneSteps> y;
  std::array<int32_t, kLaneSteps> decided;  // not bytes: a byte store may alias anything
  std::array<int32_t, kLaneSteps> lands;
};

// What a run's points are drawn with besides their draws.
struct RingPlace {
  const HeatField& field;
  int32_t cx;
  int32_t cy;
  const BandRadius& radiusOfDraw;
  double farthest;
};

// Point j of a run, whose radius and angle draws are radiusDraws[j] and
// angleDraws[j], from double estimates, for `count` points side by side.
inline void EstimateRingRun(const uint32_t* __restrict radiusDraws,
                            const uint32_t* __restrict angleDraws, int32_t count,
                            const RingPlace& place, RingRun& __restrict run) {
  const BandRadius radiusOfDraw = place.radiusOfDraw;  // a copy no store can change
  for (int32_t j = 0; j < count; ++j) {
    const double radiusEstimate = radiusOfDraw.Estimate(radiusDraws[j]);
    const auto r = static_cast<float>(radiusEstimate);
    const double angleEstimate = AngleEstimateOfDraw(angleDraws[j]);
    const SinCos sc = EstimateSinCosOfDrawnAngle(static_cast<float>(angleEstimate));
    const double magnitude = std::fabs(static_cast<double>(r));
    const double x = sc.cos * r;
    const double y = sc.sin * r;
    run.x[j] = static_cast<int32_t>(NearestIntegerInRange(x));
    run.y[j] = static_cast<int32_t>(NearestIntegerInRange(y));
    run.decided[j] = ClearOfFloatMidpoints(radiusEstimate) & ClearOfFloatMidpoints(angleEstimate) &
                     RoundsByEstimate(x, magnitude) & RoundsByEstimate(y, magnitude);
    run.lands[j] = !CannotLand(r, place.farthest) &
                   place.field.Takes(place.cx + run.x[j], place.cy + run.y[j]);
  }
}

// Then the points the estimates left undecided, computed as DrawRing's loop
// computes them.
void FinishRingRun(const uint32_t* radiusDraws, const uint32_t* angleDraws, int32_t count,
                   const RingPlace& place, RingRun& run) {
  for (int32_t j = 0; j < count; ++j) {
    if (run.decided[j]) continue;
    const float r = place.radiusOfDraw(radiusDraws[j]);
    if (CannotLand(r, place.farthest)) {
      run.lands[j] = 0;
      continue;
    }
    const float angle = AngleOfDraw(angleDraws[j]);
    const SinCos sc = EstimateSinCos(angle);
    run.x[j] = RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
    run.y[j] = RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
    run.lands[j] = place.field.Takes(place.cx + run.x[j], place.cy + run.y[j]);
  }
}

// Points three steps apart: a run of points guessed to land.
TORVELIN_WIDER_VECTORS
void EstimateLandingRun(const RunDraws& draws, int32_t count, const RingPlace& place,
                        RingRun& run) {
  EstimateRingRun(draws.first.data(), draws.second.data(), count, place, run);
}

// Points one step apart: a point starting at every step of a window.
TORVELIN_WIDER_VECTORS
void EstimateWindowRun(const uint32_t* states, int32_t count, const RingPlace& place,
                       RingRun& run) {
  EstimateRingRun(states, states + 1, count, place, run);
}

// DrawRing's points, some of which may land and some not, a window of
// generator steps at a time. Whether a point lands decides whether it takes
// two steps or three, so where each point starts is not known in advance;
// instead the window is read as if a point started at every one of its
// steps, all side by side, and only then are the window's points followed
// from one to the next and plotted. `state` moves on by the steps they take.
void DrawPointsInWindows(const RingPlace& place, int32_t count, HeatField& field, uint32_t& state) {
  uint32_t states[kLaneSteps];
  RingRun run;
  int32_t landed[kLaneSteps];  // the first steps of the window's points that land
  for (int32_t done = 0; done < count;) {
    StatesOfNextSteps(state, kLaneSteps, states);
    // The last step starts no point: its angle would be drawn past the window.
    EstimateWindowRun(states, kLaneSteps - 1, place, run);
    FinishRingRun(states, states + 1, kLaneSteps - 1, place, run);
    // A point at step i takes steps i + 1, i + 2 and, where it lands, i + 3.
    int32_t step = 0;
    int32_t landedCount = 0;
    for (; done < count && step + 3 <= kLaneSteps; ++done) {
      landed[landedCount] = step;
      landedCount += run.lands[step];
      step += 2 + run.lands[step];
    }
    for (int32_t k = 0; k < landedCount; ++k) {
      const int32_t i = landed[k];
      PlotLanded(field, place.cx + run.x[i], place.cy + run.y[i], states[i + 1]);
    }
    state = states[step - 1];
  }
}

// DrawRing's points in runs of kLanePoints guessed to land, their states
// and places computed side by side; `state` moves on by the steps they
// take. A run is plotted up to its first point that does not land: that one
// takes two steps, not three, so those after it were read from the wrong
// states and start the next run. Where such points come too often for the
// guess to pay, the rest are drawn a window at a time.
void DrawPointsInRuns(const RingPlace& place, int32_t count, HeatField& field, uint32_t& state) {
  // A run costs about this many points' work more than the window does
  // for a point; guessing stops paying when runs end sooner than that.
  constexpr int32_t kPointsWorthAGuess = 24;
  RunDraws draws;
  RingRun run;
  int32_t missed = 0;
  for (int32_t done = 0; done < count;) {
    const int32_t points = std::min(kLanePoints, count - done);
    DrawsOfRun(state, points, draws);
    EstimateLandingRun(draws, points, place, run);
    FinishRingRun(draws.first.data(), draws.second.data(), points, place, run);
    int32_t k = 0;
    for (; k < points && run.lands[k]; ++k) {
      PlotLanded(field, place.cx + run.x[k], place.cy + run.y[k], draws.second[k]);
    }
    if (k == points) {
      state = StateAfterLanding(draws, points - 1);
      done += points;
      continue;
    }
    state = draws.second[k];  // point k's two draws
    done += k + 1;
    ++missed;
    if (missed >= 2 && done < kPointsWorthAGuess * missed) {
      DrawPointsInWindows(place, count - done, field, state);
      return;
    }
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
  // The radius estimate is proven (a width that is not negative) and every
  // radius is below kSkippableRadius, so every offset fits 32 bits.
  if (count > 0 && radiusOfDraw.Estimated() && ro < kSkippableRadius) {
    const RingPlace place{field, cx, cy, radiusOfDraw, farthest};
    DrawPointsInRuns(place, count, field, local.RandSeed);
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
