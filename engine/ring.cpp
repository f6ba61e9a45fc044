#include "engine/ring.h"

#include <cmath>
#include <numbers>

#include "engine/exact_trig.h"
#include "engine/float_convert.h"

namespace torvelin {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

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
  const long double riL = ri;
  const long double roL = ro;
  const float area = static_cast<float>((roL * roL - riL * riL) * kPi);
  const int32_t count = RoundToInt32(static_cast<long double>(density) * area / 100 + 1);
  if (count <= 0) return 0;
  return count > kMaxPoints ? kMaxPoints : count;
}

void Ring::DrawRing(HeatField& field, int32_t centerX, int32_t centerY,
                    const RingSettings& settings, RandomGenerator& random) {
  const int32_t cx = centerX;
  const int32_t cy = centerY;
  const auto [ri, ro] = Clamped(*this);
  const int32_t count = PointCount(settings.density);
  RandomGenerator local = random;
  for (int32_t i = 0; i < count; ++i) {
    const float r = static_cast<float>(local.Random() * (static_cast<long double>(ro) - ri) + ri);
    const float angle = static_cast<float>(local.Random() * 2 * kPi);
    const SinCos sc = EstimateSinCos(angle);
    const int32_t x = cx + RoundTrigTimes(sc.cos, ExtendedCos, angle, r);
    const int32_t y = cy + RoundTrigTimes(sc.sin, ExtendedSin, angle, r);
    field.PlotHot(x, y, local);
  }
  random = local;
  InnerRadius = static_cast<float>(InnerRadius + static_cast<long double>(settings.innerSpeed) / 5);
  OuterRadius = static_cast<float>(OuterRadius + static_cast<long double>(settings.outerSpeed) / 5);
}

}  // namespace torvelin
