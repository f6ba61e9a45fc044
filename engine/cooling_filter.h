#pragma once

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

// Smooths the field with the nine-cell filter (or the five-cell soft blur),
// subtracts the decay and optionally lifts the picture six rows; when the
// field's edges meet, column 0 is computed too and both filters wrap across
// them (the lift is unchanged). `scratch` is
// reused between calls; it is cleared at the start of each.
// Throws EngineError (with LiftProblem's message) when the field is too short
// to lift.
void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch);

// Why a field of `height` rows cannot be lifted, or empty when it can.
std::string LiftProblem(int32_t height);

}  // namespace torvelin
