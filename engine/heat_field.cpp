/*
 * Sets up the byte grid with its cells at zero, and can zero them again later without changing the
 * dimensions.
 */
#include "engine/heat_field.h"

#include <algorithm>
#include <string>

#include "engine/errors.h"

namespace torvelin {

HeatField::HeatField(int32_t width, int32_t height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) {
    throw EngineError("Field size " + std::to_string(width) + " x " + std::to_string(height) +
                      " is not allowed; both sides must be at least 1");
  }
  // Widened before multiplying, so the product cannot overflow int32_t.
  cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void HeatField::ClearHeat() {
  std::fill(cells_.begin(), cells_.end(), uint8_t{0});
}

}  // namespace torvelin
