#pragma once

#include <array>
#include <cstdint>

#include "engine/heat_field.h"
#include "engine/random.h"
#include "engine/source_span.h"
#include "settings/effect_settings.h"

namespace torvelin {

struct TParticle {
  uint8_t Active = 0;
  int32_t Life = 0;
  int32_t X = 0, Y = 0;
  int32_t DX = 0, DY = 0;
  int32_t Density = 0;
  int32_t DensityStep = 0;
  int32_t Radius = 0;
  int32_t RadiusStep = 0;

  bool operator==(const TParticle&) const = default;
};

struct SparkSettings {
  // Defaults as the effect settings have them.
  int32_t attempts = EffectSettings{}.sparkAttempts;
  int32_t spread = EffectSettings{}.sparkSpread;
  int32_t minRadius = EffectSettings{}.sparkMinRadius;
  SourceSpan span{};  // where along the centre's row sparks are born
};

// The spark source: small clouds of hot points born at the centre (or along
// the sources' segment) early in a cycle, drifting and thinning out until
// they die.
class SparkPool {
 public:
  static constexpr int kSlots = 81;
  // A spark lives this many frames or up to 7 more, never past the cycle's
  // end.
  static constexpr int32_t kShortestLife = 10;
  static constexpr int32_t kLongestLife = kShortestLife + 7;

  void Reset();
  int FreeParticleSlot() const;
  void InitParticle(int slot, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t density,
                    int32_t densityStep, int32_t radius, int32_t radiusStep, int32_t life);

  // Creates this frame's sparks at (centerX, centerY), or at points drawn
  // along the segment across it.
  void SpawnParticles(const HeatField& field, int32_t centerX, int32_t centerY, int32_t frame,
                      int32_t frames, const SparkSettings& settings, RandomGenerator& random);
  void DrawParticle(const TParticle& p, HeatField& field, RandomGenerator& random) const;
  void UpdateParticle(TParticle& p, HeatField& field, RandomGenerator& random) const;
  void UpdateParticles(HeatField& field, RandomGenerator& random);

  const std::array<TParticle, kSlots>& Particles() const { return particles_; }
  std::array<TParticle, kSlots>& Particles() { return particles_; }

  bool operator==(const SparkPool&) const = default;

 private:
  std::array<TParticle, kSlots> particles_{};
};

}  // namespace torvelin
