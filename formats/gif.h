#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/byte_sink.h"
#include "engine/heat_field.h"
#include "formats/compression_effort.h"
#include "render/palette.h"

namespace torvelin {

// Whether a GIF repeats forever or plays once, stopping on its last frame.
enum class GifPlayback { Forever, Once };

// A complete animated GIF that plays as `playback` says, handed to `out` as it is
// compressed: one image per frame, scaled by `scale`, the palette itself as
// the global colour table, each cell the first palette index of its colour.
// With `transparent`, entry 0 is the transparent index and each frame clears
// to the background before the next. The scaled rows are made one at a time.
// `framesDone(k)`, when given, is told after each frame. Throws
// std::invalid_argument for frames of different sizes and std::runtime_error
// if giflib fails, and passes on what `out` or `framesDone` throw.
// CompressionEffort::Smallest writes each frame as the smallest rectangle
// that changes the screen (unchanged pixels inside it transparent where
// that is smaller); played, it shows the same pictures.
void EncodeGif(std::span<const HeatField> frames, const Palette& palette, int32_t scale,
               bool transparent, int32_t delayCentiseconds, GifPlayback playback,
               const ByteSink& out, const std::function<void(size_t framesDone)>& framesDone = {},
               CompressionEffort effort = CompressionEffort::Default);

}  // namespace torvelin
