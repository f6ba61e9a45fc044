#pragma once

#include <cstdint>
#include <vector>

#include "engine/heat_field.h"

namespace torvelin {

struct CoolingOptions {
  int32_t decay = 420;
  bool softBlur = false;
  bool moveUp = false;
};

// Smooths the field with the nine-cell filter (or the five-cell soft blur),
// subtracts the decay and optionally lifts the picture six rows. `scratch` is
// reused between calls; it is cleared at the start of each.
void CoolField(HeatField& field, const CoolingOptions& options, std::vector<uint8_t>& scratch);

}  // namespace torvelin
