#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_sink.h"
#include "formats/row_source.h"
#include "render/image.h"

namespace torvelin {

// The complete BMP file for a picture of blue, green, red rows (three
// channels): 14-byte file header, 40-byte info header, 24 bits per pixel,
// bottom-up rows padded to four bytes, each handed to `out` as it is pulled.
// Throws std::invalid_argument for another channel count and
// std::length_error for a picture too large for the format.
void EncodeBmp(const RowSource& rows, const ByteSink& out);
std::vector<uint8_t> EncodeBmp(const RowSource& rows);
std::vector<uint8_t> EncodeBmp(const Image24& image);

}  // namespace torvelin
