#include "engine/ring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/double_lanes.h"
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

// `r` is a float, or floats' values side by side.
template <class Radius>
auto CannotLand(Radius r, double farthest) {
  return (r > farthest) & (r < kSkippableRadius);
}

// A limit below which every ring point about (cx, cy) lands: a point's
// offsets are r cos and r sin rounded, with |cos| and |sin| at most 1 (and a
// few units of 2^-64 r), so neither is larger than r (1 + 2^-20) + 1/2; no
// offset up to `nearest` leaves the drawable cells, `nearest` being the
// centre's distance to the nearest undrawable cell less one (the edges that
// meet have none). -1 where the centre itself is not drawable.
double SureLandingLimit(const HeatField& field, int32_t cx, int32_t cy) {
  const int64_t w = field.Width();
  const int64_t h = field.Height();
  int64_t nearest = std::min(int64_t{cy} - 1, h - 3 - cy);
  if (!field.WrapsAcross()) nearest = std::min({nearest, int64_t{cx} - 1, w - 2 - cx});
  return nearest < 0 ? -1.0 : static_cast<double>(nearest + 1);
}

template <class Radius>
auto SurelyLands(Radius r, double limit) {
  return r * (1 + 0x1p-20) + 0.5 < limit;  // a float r is taken to double first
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
  double farthest;   // FarthestLandingRadius
  double sureLimit;  // SureLandingLimit
};

#if defined(__wasm_simd128__)
// The lanes below store four points at a time, some past the last
// point of a count that is not a multiple of four: the runs hold room for it.
static_assert(kLaneSteps % kDoubleLanes == 0);

// EstimateRingRun's steps for four points at a time, in WebAssembly's
// vectors; then whether they land, from their places.
inline void EstimateRingRun(const uint32_t* __restrict radiusDraws,
                            const uint32_t* __restrict angleDraws, int32_t count,
                            const RingPlace& place, RingRun& __restrict run) {
  const BandRadius radiusOfDraw = place.radiusOfDraw;  // a copy no store can change
  std::array<int32_t, kLaneSteps> far;
  for (int32_t j = 0; j < count; j += kDoubleLanes) {
    const DoubleLanes radiusEstimate =
        radiusOfDraw.EstimateOfDrawValue(DrawValuesAt(radiusDraws, j, count));
    const DoubleLanes r = RoundedToFloat(radiusEstimate);
    const DoubleLanes angleEstimate = AngleEstimateOfDrawValue(DrawValuesAt(angleDraws, j, count));
    const SinCosOf<DoubleLanes> sc = EstimateSinCosOfDrawnAngle(RoundedToFloat(angleEstimate));
    const DoubleLanes magnitude = Abs(r);
    const DoubleLanes x = sc.cos * r;
    const DoubleLanes y = sc.sin * r;
    StoreInt32s(&run.x[j], TruncatedInt32s(NearestIntegerInRange(x)));
    StoreInt32s(&run.y[j], TruncatedInt32s(NearestIntegerInRange(y)));
    StoreFlags(&run.decided[j],
               ClearOfFloatMidpoints(radiusEstimate) & ClearOfFloatMidpoints(angleEstimate) &
                   RoundsByEstimate(x, magnitude) & RoundsByEstimate(y, magnitude));
    StoreFlags(&far[j], CannotLand(r, place.farthest));
  }
  for (int32_t j = 0; j < count; ++j) {
    const bool takes = place.field.Takes(place.cx + run.x[j], place.cy + run.y[j]);
    run.lands[j] = (far[j] == 0) & takes;
  }
}
#else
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
    // Every check taken, none short-circuited: points side by side are
    // checked side by side.
    const bool radiusDecided = ClearOfFloatMidpoints(radiusEstimate);
    const bool angleDecided = ClearOfFloatMidpoints(angleEstimate);
    const bool xDecided = RoundsByEstimate(x, magnitude);
    const bool yDecided = RoundsByEstimate(y, magnitude);
    run.decided[j] = radiusDecided & angleDecided & xDecided & yDecided;
    const bool far = CannotLand(r, place.farthest);
    const bool takes = place.field.Takes(place.cx + run.x[j], place.cy + run.y[j]);
    run.lands[j] = !far & takes;
  }
}
#endif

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

// Points side by side, their radius and angle draws in arrays of their own.
TORVELIN_WIDER_VECTORS
void EstimatePoints(const uint32_t* radiusDraws, const uint32_t* angleDraws, int32_t count,
                    const RingPlace& place, RingRun& run) {
  EstimateRingRun(radiusDraws, angleDraws, count, place, run);
}

// What the radii of points starting at each step of a window tell, side by
// side: the point surely lands, cannot land, or only its place can tell
// (uncertain); and whether the radius's estimate decided it.
struct WindowRadii {
  std::array<int32_t, kLaneSteps> decided;
  std::array<int32_t, kLaneSteps> lands;  // surely
  std::array<int32_t, kLaneSteps> uncertain;
};

inline void ClassifyRadius(WindowRadii& radii, int32_t i, float r, const RingPlace& place) {
  const bool sure = SurelyLands(r, place.sureLimit);
  const bool far = CannotLand(r, place.farthest);
  radii.lands[i] = sure;
  radii.uncertain[i] = !sure & !far;
}

TORVELIN_WIDER_VECTORS
void EstimateRadii(const uint32_t* __restrict draws, int32_t count, const RingPlace& place,
                   WindowRadii& __restrict radii) {
  const BandRadius radiusOfDraw = place.radiusOfDraw;  // a copy no store can change
#if defined(__wasm_simd128__)
  // ClassifyRadius for four at a time.
  for (int32_t i = 0; i < count; i += kDoubleLanes) {
    const DoubleLanes estimate = radiusOfDraw.EstimateOfDrawValue(DrawValuesAt(draws, i, count));
    const DoubleLanes r = RoundedToFloat(estimate);
    const LaneBits sure = SurelyLands(r, place.sureLimit);
    const LaneBits far = CannotLand(r, place.farthest);
    StoreFlags(&radii.decided[i], ClearOfFloatMidpoints(estimate));
    StoreFlags(&radii.lands[i], sure);
    StoreFlags(&radii.uncertain[i], ~sure & ~far);
  }
#else
  for (int32_t i = 0; i < count; ++i) {
    const double estimate = radiusOfDraw.Estimate(draws[i]);
    radii.decided[i] = ClearOfFloatMidpoints(estimate);
    ClassifyRadius(radii, i, static_cast<float>(estimate), place);
  }
#endif
}

// DrawRing's points, some of which may land and some not, a window of
// generator steps at a time. Whether a point lands decides whether it takes
// two steps or three, so where each point starts is not known in advance;
// instead the window is read as if a point started at every one of its
// steps: first every radius, which tells for most whether they land; then
// the places of the points whose radius cannot tell, side by side; then the
// window's points are followed from one to the next, and the places of
// those that land computed side by side and plotted. `state` moves on by
// the steps they take.
void DrawPointsInWindows(const RingPlace& place, int32_t count, HeatField& field, uint32_t& state) {
  // The last step starts no point: its angle would be drawn past the window.
  constexpr int32_t kStarts = kLaneSteps - 1;
  uint32_t states[kLaneSteps];
  WindowRadii radii;
  // Points listed for their places: their draws and first steps.
  uint32_t radiusDraws[kLaneSteps];
  uint32_t angleDraws[kLaneSteps];
  int32_t listed[kLaneSteps];
  RingRun run;
  for (int32_t done = 0; done < count;) {
    StatesOfNextSteps(state, kLaneSteps, states);
    EstimateRadii(states, kStarts, place, radii);
    int32_t uncertain = 0;
    for (int32_t i = 0; i < kStarts; ++i) {
      if (!radii.decided[i]) ClassifyRadius(radii, i, place.radiusOfDraw.Exact(states[i]), place);
      // Written whether or not it is kept: a branch on a random outcome
      // would be mispredicted much of the time.
      radiusDraws[uncertain] = states[i];
      angleDraws[uncertain] = states[i + 1];
      listed[uncertain] = i;
      uncertain += radii.uncertain[i];
    }
    EstimatePoints(radiusDraws, angleDraws, uncertain, place, run);
    FinishRingRun(radiusDraws, angleDraws, uncertain, place, run);
    for (int32_t c = 0; c < uncertain; ++c) radii.lands[listed[c]] = run.lands[c];
    // A point at step i takes steps i + 1, i + 2 and, where it lands, i + 3.
    int32_t step = 0;
    int32_t landed = 0;
    for (; done < count && step + 3 <= kLaneSteps; ++done) {
      radiusDraws[landed] = states[step];
      angleDraws[landed] = states[step + 1];
      landed += radii.lands[step];
      step += 2 + radii.lands[step];
    }
    EstimatePoints(radiusDraws, angleDraws, landed, place, run);
    FinishRingRun(radiusDraws, angleDraws, landed, place, run);
    for (int32_t k = 0; k < landed; ++k) {
      PlotLanded(field, place.cx + run.x[k], place.cy + run.y[k], angleDraws[k]);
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
    EstimatePoints(draws.first.data(), draws.second.data(), points, place, run);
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
    const RingPlace place{field, cx, cy, radiusOfDraw, farthest, SureLandingLimit(field, cx, cy)};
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
