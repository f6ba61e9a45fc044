#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_sink.h"
#include "formats/compression_effort.h"
#include "formats/row_source.h"
#include "render/image.h"

namespace torvelin {

// A complete PNG file, 8 bits per channel: RGB for three-channel rows (red,
// green, blue), RGBA with straight alpha for four-channel ones. The rows are
// pulled one at a time and compressed once, straight into the file's bytes.
// Throws std::runtime_error if libpng fails, and passes on what `out` throws.
//
// With CompressionEffort::Smallest, a picture of at most 256 colours is
// written as a palette PNG (its colours in PLTE, alphas in tRNS), and the
// rows are compressed with several filter rules and zlib strategies at
// zlib's highest level, of which the smallest file is kept; it reads back
// as the same pixels. The trials compress on the other cores too
// (OtherCoresToUse in base/second_core.h); the rows are still pulled on the
// calling thread alone, in order.
void EncodePng(const RowSource& rows, const ByteSink& out,
               CompressionEffort effort = CompressionEffort::Default);
std::vector<uint8_t> EncodePng(const RowSource& rows,
                               CompressionEffort effort = CompressionEffort::Default);
std::vector<uint8_t> EncodePng(const RgbImage& sheet);

// The colour table of a palette PNG: red, green, blue, alpha (straight) of
// each index; at most 256.
struct PngPalette {
  std::vector<std::array<uint8_t, 4>> colours;
  bool alpha = false;  // write the alphas (tRNS) too
};

// A palette PNG of one-channel rows of indices, pulled as EncodePng pulls
// them: PLTE holds the colours in order, tRNS their alphas (up to the last
// that is not opaque) when `alpha` is set. Throws std::runtime_error if
// libpng fails, and passes on what `out` throws.
// CompressionEffort::Smallest tries as EncodePng does.
void EncodeIndexedPng(const RowSource& indices, const PngPalette& palette, const ByteSink& out,
                      CompressionEffort effort = CompressionEffort::Default);
std::vector<uint8_t> EncodeIndexedPng(const RowSource& indices, const PngPalette& palette,
                                      CompressionEffort effort = CompressionEffort::Default);

// How the trials of CompressionEffort::Smallest are run: on the calling
// thread and `helpers` threads beside it, which compress rows as the calling
// thread pulls them (in bands of about 128 KB, a few per thread held at
// once), holding at most `heldBytes` of the trials' files in memory
// together; past that they count their sizes and the smallest is made
// again. The bytes are the same whatever either is.
struct TrialWork {
  size_t heldBytes = 0;
  size_t helpers = 0;
};

// EncodePng or EncodeIndexedPng (`palette` given) with
// CompressionEffort::Smallest, its trials run as `work` says; the encoders
// above run them on the other cores (base/second_core.h) with 32 MB held.
void EncodeSmallestPng(const RowSource& rows, const PngPalette* palette, const ByteSink& out,
                       const TrialWork& work);

// How many times the encoders above pull every row, for progress: the
// trials pull each row once for all of them, and a picture whose trials
// outgrow the memory they are held in is pulled once more.
int PngRowPasses(CompressionEffort effort, bool paletteRows);

}  // namespace torvelin
