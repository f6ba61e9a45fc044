#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/errors.h"

namespace torvelin {

inline bool FitsInt32(long double v) {
  return v > -2147483649.0L && v < 2147483648.0L;  // false for NaN too
}

// Truncation toward zero, range-checked.
inline int32_t TruncToInt32(long double v) {
  const long double t = std::trunc(v);
  if (!FitsInt32(t)) throw EngineError("Coordinate " + std::to_string(v) + " is out of range");
  return static_cast<int32_t>(t);
}

// Nearest integer, ties to even (the default rounding mode), range-checked.
inline int32_t RoundToInt32(long double v) {
  const long double r = std::nearbyint(v);
  if (!FitsInt32(r)) throw EngineError("Value " + std::to_string(v) + " is out of range");
  return static_cast<int32_t>(r);
}

}  // namespace torvelin
