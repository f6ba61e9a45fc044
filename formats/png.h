#pragma once

#include <cstdint>
#include <vector>

#include "render/image.h"

namespace torvelin {

// A complete PNG file, 8 bits per channel: RGB for a three-channel sheet,
// RGBA with straight alpha for a four-channel one. Throws std::runtime_error
// if libpng fails.
std::vector<uint8_t> EncodePng(const RgbImage& sheet);

}  // namespace torvelin
