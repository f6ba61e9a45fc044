#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "engine/extended.h"

namespace torvelin {

// An integral value as an int32_t, or EngineError naming what is out of range.
inline int32_t ToInt32Checked(double integral, const char* what) {
  if (!(integral >= -0x1p31 && integral < 0x1p31)) {  // false for NaN too
    throw EngineError(std::string(what) + " " + std::to_string(integral) + " is out of range");
  }
  return static_cast<int32_t>(integral);
}

// Truncation toward zero, range-checked. A double (or float) truncates
// exactly in its own format.
inline int32_t TruncToInt32(double v) {
  return ToInt32Checked(std::trunc(v), "Coordinate");
}
inline int32_t TruncToInt32(Extended v) {
  // Integers that fit 32 bits are exact as doubles; larger ones stay larger.
  return ToInt32Checked(v.Trunc().ToDouble(), "Coordinate");
}

// Nearest integer, ties to even, range-checked.
inline int32_t RoundToInt32(Extended v) {
  return ToInt32Checked(v.NearbyInt().ToDouble(), "Value");
}

}  // namespace torvelin
