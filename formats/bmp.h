#pragma once

#include <cstdint>
#include <vector>

#include "render/image.h"

namespace torvelin {

// The complete BMP file for `image`: 14-byte file header, 40-byte info header,
// 24 bits per pixel, bottom-up rows padded to four bytes.
std::vector<uint8_t> EncodeBmp(const Image24& image);

}  // namespace torvelin
