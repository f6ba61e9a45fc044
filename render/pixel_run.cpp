#include "render/pixel_run.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace torvelin {
namespace {

// Stores `value`'s bytes lowest first, whatever the machine's byte order.
template <class Word>
void StoreLowestFirst(uint8_t* out, Word value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    for (size_t i = 0; i < sizeof value; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

}  // namespace

PackedPixels PackBgr(const Palette& palette) {
  PackedPixels packed{};
  for (size_t heat = 0; heat < palette.size(); ++heat) {
    const Bgr& c = palette[heat];
    // Blue is the lowest byte and the top byte stays zero; the eight-pixel path relies on that
    // when it ORs neighbouring pixels together.
    packed[heat] = uint32_t{c.blue} | uint32_t{c.green} << 8 | uint32_t{c.red} << 16;
  }
  return packed;
}

void WriteThreeBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                          uint8_t* out) {
  // Eight pixels are 24 bytes: three 64-bit words, pixels 2 and 5 split
  // across words.
  size_t i = 0;
  for (; i + 8 <= count; i += 8, out += 24) {
    // Held in 64 bits because the shifts below go up to 56, too far for a 32-bit value.
    uint64_t p[8];
    for (size_t k = 0; k < 8; ++k) p[k] = pixels[heats[i + k]];
    // The shift by 48 leaves room for pixel 2's blue and green only; its red opens the next word
    // through p[2] >> 16. Pixel 5 splits after its blue in the same way.
    StoreLowestFirst(out, p[0] | p[1] << 24 | p[2] << 48);
    StoreLowestFirst(out + 8, p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56);
    StoreLowestFirst(out + 16, p[5] >> 8 | p[6] << 16 | p[7] << 40);
  }
  // The last 0 to 7 pixels go byte by byte, so nothing past 3 * count is written: 10 cells are one
  // block of 8 and 2 single pixels.
  for (; i < count; ++i, out += 3) {
    const uint32_t pixel = pixels[heats[i]];
    out[0] = static_cast<uint8_t>(pixel);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    out[2] = static_cast<uint8_t>(pixel >> 16);
  }
}

void WriteFourBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                         uint8_t* out) {
  // The fourth byte of each pixel is written as zero.
  for (size_t i = 0; i < count; ++i, out += 4) StoreLowestFirst(out, pixels[heats[i]]);
}

void WriteOneBytePixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                        uint8_t* out) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(pixels[heats[i]]);
}

void WriteScaledPixels(const uint8_t* heats, size_t count, const PackedPixels& pixels,
                       size_t channels, int32_t scale, uint8_t* out) {
  constexpr size_t kPiece = 512;
  if ((channels != 1 && channels != 3 && channels != 4) || scale < 1 || scale > int32_t{kPiece}) {
    throw std::invalid_argument("WriteScaledPixels: " + std::to_string(channels) +
                                " channels (1, 3 or 4 allowed), scale " + std::to_string(scale) +
                                " (1.." + std::to_string(kPiece) + " allowed)");
  }
  const auto write = channels == 1   ? WriteOneBytePixels
                     : channels == 3 ? WriteThreeBytePixels
                                     : WriteFourBytePixels;
  if (scale == 1) {
    write(heats, count, pixels, out);
    return;
  }
  // A scaled run is the run of its heats each repeated: repeated here a
  // piece at a time, then written as any run.
  uint8_t repeated[kPiece];
  const size_t copies = static_cast<size_t>(scale);
  const size_t heatsAPiece = kPiece / copies;
  for (size_t first = 0; first < count; first += heatsAPiece) {
    const size_t n = std::min(heatsAPiece, count - first);
    uint8_t* to = repeated;
    for (size_t i = 0; i < n; ++i) {
      for (size_t copy = 0; copy < copies; ++copy) *to++ = heats[first + i];
    }
    write(repeated, n * copies, pixels, out);
    out += n * copies * channels;
  }
}

}  // namespace torvelin
