#include "engine/sparks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/double_lanes.h"
#include "engine/exact_trig.h"
#include "engine/point_lanes.h"
#include "engine/wider_vectors.h"

namespace torvelin {

void SparkPool::Reset() {
  for (auto& p : particles_) p.Active = 0;
}

int SparkPool::FreeParticleSlot() const {
  for (int i = 0; i < kSlots; ++i) {
    if (!particles_[static_cast<size_t>(i)].Active) return i;
  }
  return -1;
}

void SparkPool::InitParticle(int slot, int32_t x, int32_t y, int32_t dx, int32_t dy,
                             int32_t density, int32_t densityStep, int32_t radius,
                             int32_t radiusStep, int32_t life) {
  TParticle& p = particles_[static_cast<size_t>(slot)];
  p.Active = 1;
  p.X = x;
  p.Y = y;
  p.DX = dx;
  p.DY = dy;
  p.Density = density;
  p.DensityStep = densityStep;
  p.Radius = radius;
  p.RadiusStep = radiusStep;
  p.Life = life;
}

void SparkPool::SpawnParticles(const HeatField& field, int32_t centerX, int32_t centerY,
                               int32_t frame, int32_t frames, const SparkSettings& settings,
                               RandomGenerator& random) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  const int32_t spread = settings.spread;
  const int32_t minRadius = settings.minRadius;
  // None are born in the last eleven frames; frames 1 and 2 always spawn.
  if (frame >= 3 && frame >= frames - 10) return;
  const bool wraps = field.WrapsAcross();
  const int32_t y = centerY;
  for (int32_t attempt = 0; attempt < settings.attempts; ++attempt) {
    // Every attempt would skip: the row is outside, or the single point is.
    if (y <= 0 || y >= h - 1) return;
    if (settings.span.cells == 0 && !wraps && (centerX <= 0 || centerX >= w)) return;
    const int slot = FreeParticleSlot();
    if (slot < 0) return;  // no slot frees up during spawning: the rest would skip too
    const int32_t x = settings.span.DrawColumn(centerX, random);
    // A point of the segment outside the field; across joined edges every
    // column is inside, and drawing wraps it.
    if (!wraps && (x <= 0 || x >= w)) continue;
    const int32_t dx = random.Random(2 * spread + 1) - spread;
    const int32_t dy = random.Random(2 * spread + 1) - spread;
    const int32_t density = random.Random(15) + 40;
    const int32_t densityStep = -3 - random.Random(3);
    const int32_t radius = random.Random(10) + minRadius;
    const int32_t radiusStep = random.Random(1);
    const int32_t life =
        std::min(random.Random(kLongestLife - kShortestLife + 1) + kShortestLife, frames - frame);
    InitParticle(slot, x, y, dx, dy, density, densityStep, radius, radiusStep, life);
  }
}

namespace {

// How far from the cloud's centre its points can lie. Each point is
// trunc(trig r f + X) (and + Y) with |trig| and f at most 1, so it lies
// within |r| + 1 of the centre. Offsets of 2^30 and more never come from the
// settings' ranges and are left to the plain path and its range checks: no
// reach then.
std::optional<int64_t> CloudReach(const TParticle& p) {
  const int64_t reach = std::llabs(int64_t{p.Radius}) + 1;
  constexpr int64_t kSkippable = int64_t{1} << 30;
  if (reach + std::llabs(int64_t{p.X}) >= kSkippable ||
      reach + std::llabs(int64_t{p.Y}) >= kSkippable) {
    return std::nullopt;
  }
  return reach;
}

// Whether no point of the cloud can land: no cell within its reach is
// drawable.
bool CloudCannotLand(const TParticle& p, const HeatField& field) {
  const std::optional<int64_t> reach = CloudReach(p);
  if (!reach) return false;
  const auto misses = [r = *reach](int64_t centre, int64_t first, int64_t last) {
    return centre + r < first || centre - r > last;
  };
  const bool missesColumns = !field.WrapsAcross() && misses(p.X, 1, field.Width() - 2);
  return missesColumns || misses(p.Y, 1, field.Height() - 3);
}

// Whether every point of the cloud lands: every cell within its reach is
// drawable.
bool EveryPointLands(const TParticle& p, const HeatField& field) {
  const std::optional<int64_t> reach = CloudReach(p);
  if (!reach) return false;
  const auto within = [r = *reach](int64_t centre, int64_t first, int64_t last) {
    return centre - r >= first && centre + r <= last;
  };
  const bool withinColumns = field.WrapsAcross() || within(p.X, 1, field.Width() - 2);
  return withinColumns && within(p.Y, 1, field.Height() - 3);
}

#if defined(__wasm_simd128__)
// The lanes below store four points at a time, some past the last
// point of a count that is not a multiple of four: the places hold room for it.
static_assert(kLanePoints % kDoubleLanes == 0);

// The places of a run of the cloud's points as DrawParticle computes them,
// four at a time in WebAssembly's vectors.
void EstimateCloudPlaces(const RunDraws& __restrict draws, int32_t points, const TParticle& p,
                         LandingPlaces& __restrict places) {
  const auto radius = static_cast<double>(p.Radius);
  const auto x0 = static_cast<double>(p.X);
  const auto y0 = static_cast<double>(p.Y);
  const DoubleLanes magnitudeX = Splat(std::fabs(radius) + std::fabs(x0));
  const DoubleLanes magnitudeY = Splat(std::fabs(radius) + std::fabs(y0));
  for (int32_t k = 0; k < points; k += kDoubleLanes) {
    const DoubleLanes angleEstimate =
        AngleEstimateOfDrawValue(DrawValuesAt(draws.first.data(), k, points));
    const DoubleLanes angle = RoundedToFloat(angleEstimate);
    const DoubleLanes f = RoundedToFloat(DrawValuesAt(draws.second.data(), k, points) * 0x1p-32);
    const SinCosOf<DoubleLanes> sc = EstimateSinCosOfDrawnAngle(angle);
    const DoubleLanes x = sc.cos * radius * f + x0;
    const DoubleLanes y = sc.sin * radius * f + y0;
    StoreInt32s(&places.x[k], TruncatedInt32s(x));
    StoreInt32s(&places.y[k], TruncatedInt32s(y));
    StoreFlags(&places.decided[k], ClearOfFloatMidpoints(angleEstimate) &
                                       TruncatesByEstimate(x, magnitudeX) &
                                       TruncatesByEstimate(y, magnitudeY));
  }
}
#else
// The places of a run of the cloud's points from their angle and distance
// draws, as DrawParticle computes them, side by side.
TORVELIN_WIDER_VECTORS
void EstimateCloudPlaces(const RunDraws& __restrict draws, int32_t points, const TParticle& p,
                         LandingPlaces& __restrict places) {
  const auto radius = static_cast<double>(p.Radius);
  const auto x0 = static_cast<double>(p.X);
  const auto y0 = static_cast<double>(p.Y);
  const double magnitudeX = std::fabs(radius) + std::fabs(x0);
  const double magnitudeY = std::fabs(radius) + std::fabs(y0);
  for (int32_t k = 0; k < points; ++k) {
    const double angleEstimate = AngleEstimateOfDraw(draws.first[k]);
    const auto angle = static_cast<float>(angleEstimate);
    const double f = FloatOfDraw(draws.second[k]);
    const SinCos sc = EstimateSinCosOfDrawnAngle(angle);
    const double x = sc.cos * radius * f + x0;
    const double y = sc.sin * radius * f + y0;
    places.x[k] = static_cast<int32_t>(x);  // truncates toward zero
    places.y[k] = static_cast<int32_t>(y);
    // Every check taken, none short-circuited: points side by side are
    // checked side by side.
    const bool angleDecided = ClearOfFloatMidpoints(angleEstimate);
    const bool xDecided = TruncatesByEstimate(x, magnitudeX);
    const bool yDecided = TruncatesByEstimate(y, magnitudeY);
    places.decided[k] = angleDecided & xDecided & yDecided;
  }
}
#endif

// DrawParticle's points when every one lands (EveryPointLands), their
// draws and places computed kLanePoints at a time; `state` moves on by
// three steps a point.
void DrawLandingPoints(const TParticle& p, int64_t points, HeatField& field, uint32_t& state) {
  RunDraws draws;
  LandingPlaces places;
  for (int64_t done = 0; done < points;) {
    const auto run = static_cast<int32_t>(std::min<int64_t>(kLanePoints, points - done));
    DrawsOfRun(state, run, draws);
    EstimateCloudPlaces(draws, run, p, places);
    for (int32_t k = 0; k < run; ++k) {
      if (!places.decided[k]) {
        const float angle = AngleOfDraw(draws.first[k]);
        const float f = FloatOfDraw(draws.second[k]);
        const SinCos sc = EstimateSinCos(angle);
        places.x[k] = TruncTrigOffset(sc.cos, ExtendedCos, angle, p.Radius, f, p.X);
        places.y[k] = TruncTrigOffset(sc.sin, ExtendedSin, angle, p.Radius, f, p.Y);
      }
      PlotLanded(field, places.x[k], places.y[k], draws.second[k]);
    }
    state = StateAfterLanding(draws, run - 1);
    done += run;
  }
}

}  // namespace

void SparkPool::DrawParticle(const TParticle& p, HeatField& field, RandomGenerator& random) const {
  if (CloudCannotLand(p, field)) {
    // Each point would only take its angle and distance draws.
    const uint64_t points = p.Density < 0 ? 0 : uint64_t{static_cast<uint32_t>(p.Density)} + 1;
    random.RandSeed = GeneratorJump::Over(2 * points).Apply(random.RandSeed);
    return;
  }
  if (p.Density >= 0 && EveryPointLands(p, field)) {
    DrawLandingPoints(p, int64_t{p.Density} + 1, field, random.RandSeed);
    return;
  }
  // A local copy keeps the state in a register across the byte writes.
  RandomGenerator local = random;
  for (int32_t k = 0; k <= p.Density; ++k) {
    const float angle = AngleOfDraw(NextRealDraw(local));  // draw * pi * 2
    const float f = FloatOfDraw(NextRealDraw(local));
    const SinCos sc = EstimateSinCos(angle);
    const int32_t px = TruncTrigOffset(sc.cos, ExtendedCos, angle, p.Radius, f, p.X);
    const int32_t py = TruncTrigOffset(sc.sin, ExtendedSin, angle, p.Radius, f, p.Y);
    field.PlotHot(px, py, local);
  }
  random = local;
}

void SparkPool::UpdateParticle(TParticle& p, HeatField& field, RandomGenerator& random) const {
  DrawParticle(p, field, random);
  p.X += p.DX;
  p.Y += p.DY;
  p.Density += p.DensityStep;
  p.Radius += p.RadiusStep;
  if (p.Radius < 0) p.Radius = 0;
  p.Life -= 1;
  if (p.Life == 0) p.Active = 0;
}

void SparkPool::UpdateParticles(HeatField& field, RandomGenerator& random) {
  for (auto& p : particles_) {
    if (p.Active) UpdateParticle(p, field, random);
  }
}

}  // namespace torvelin
