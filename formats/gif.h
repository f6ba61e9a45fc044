#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/image.h"
#include "render/palette.h"

namespace torvelin {

// Whether a GIF repeats forever or plays once, stopping on its last frame.
enum class GifPlayback { Forever, Once };

// A complete animated GIF that plays as `playback` says: one frame per image, scaled by
// `scale`, the palette itself as the global colour table, each pixel the
// first palette index of its colour. With `transparent`, entry 0 is the
// transparent index and each frame clears to the background before the next.
// Only the unscaled indices are held: the scaled rows are made one at a time
// as they are compressed.
// Throws std::invalid_argument for a colour that is not in the palette and
// std::runtime_error if giflib fails.
std::vector<uint8_t> EncodeGif(std::span<const Image24> frames, const Palette& palette,
                               int32_t scale, bool transparent, int32_t delayCentiseconds,
                               GifPlayback playback = GifPlayback::Forever);

}  // namespace torvelin
