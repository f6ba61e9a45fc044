#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/heat_field.h"
#include "settings/effect_settings.h"

namespace torvelin {

// Rows the lift moves the picture up per frame; a lifted field needs at least
// this many rows.
inline constexpr int32_t kLiftRows = 6;

struct CoolingOptions {
  // Defaults as the effect settings have them.
  int32_t decay = EffectSettings{}.decay;
  bool softBlur = EffectSettings{}.softBlur;
  bool moveUp = EffectSettings{}.moveUp;
};

// What one cell cools to, given the weighted sum of the cells around it and
// the decay (0..1000): (sum - decay) / divisor truncated toward zero, then
// clamped to 0..255. Here the difference is divided rounding down instead,
// which differs only for a negative difference, where both quotients are 0
// or less and clamp to 0. Everything fits 16 bits, so that the compiler's
// vector code computes eight or sixteen cells at once.
//
// Soft blur, sums 0..5 * 255, divided by 4: an arithmetic shift.
inline uint8_t SoftBlurHeat(uint16_t sum, uint16_t decay) {
  const int16_t cooled = static_cast<int16_t>(sum - decay);
  return static_cast<uint8_t>(std::clamp<int16_t>(static_cast<int16_t>(cooled >> 2), 0, 255));
}

// Nine-cell filter, sums 0..14 * 255, divided by 14 as the high half of a
// 16-bit product: 14 * 4682 = 2^16 + 12, so for s = 14q + r (0 <= r <= 13),
//   s * 4682 / 2^16 = q + (r + 12s / 2^16) / 14,
// whose floor is q while 12s < 2^16, that is for every s from 0 to 5461.
// A negative s gives a negative product, whose high half is negative. The
// quotient of s <= 14 * 255 is at most 255, so only 0 is clamped to.
inline uint8_t NineCellHeat(uint16_t sum, uint16_t decay) {
  const int16_t cooled = static_cast<int16_t>(sum - decay);
  const int16_t quotient = static_cast<int16_t>((int32_t{cooled} * 4682) >> 16);
  return static_cast<uint8_t>(quotient < 0 ? 0 : quotient);
}

// Smooths the field with the nine-cell filter (or the five-cell soft blur),
// subtracts the decay and optionally lifts the picture six rows; when the
// field's edges meet, column 0 is computed too and both filters wrap across
// them (the lift is unchanged). `scratch` holds two rows between calls;
// nothing in it is read before it is written.
// Throws EngineError (with LiftProblem's message) when the field is too short
// to lift.
void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch);

// Why a field of `height` rows cannot be lifted, or empty when it can.
std::string LiftProblem(int32_t height);

}  // namespace torvelin
