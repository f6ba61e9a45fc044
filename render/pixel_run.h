#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/palette.h"

namespace torvelin {

// Every heat's pixel as its bytes packed first byte lowest, so that pixels
// are written several at a time rather than byte by byte. Tables for
// three-byte pixels keep the top byte 0.
using PackedPixels = std::array<uint32_t, 256>;

// The palette's colours as blue, green, red.
PackedPixels PackBgr(const Palette& palette);

// Writes the pixels of `count` heats, three bytes each, into `out`.
void WriteThreeBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                          uint8_t* out);

// Writes the pixels of `count` heats, four bytes each, into `out`.
void WriteFourBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                         uint8_t* out);

// Writes the pixels of `count` heats, one byte each (the table's lowest), into
// `out`: palette indices.
void WriteOneBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                        uint8_t* out);

// Writes the pixels of `count` heats, `channels` (1, 3 or 4) bytes each, every
// pixel `scale` times side by side, into `out`.
void WriteScaledPixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                       size_t channels, int32_t scale, uint8_t* out);

}  // namespace torvelin
