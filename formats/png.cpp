#include "formats/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/libpng_steps.h"

namespace torvelin {

namespace {

// One PNG being written with libpng's row by row interface: no interlace,
// the sRGB chunk, libpng's default compression.
class PngWriter {
 public:
  explicit PngWriter(const ByteSink& out) : out_(out) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_write_struct(&png_, nullptr);
      throw std::runtime_error("PNG encoding failed: out of memory");
    }
    png_set_write_fn(png_, this, &WriteToSink, &Flush);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

  // Runs `step`, a few libpng calls; libpng reports an error by jumping back
  // here, which then throws. `step` must hold nothing that needs destroying.
  template <class Step>
  void Run(const Step& step) {
    if (!LibpngStepFailed(png_, step)) return;
    if (sinkError_) std::rethrow_exception(sinkError_);
    throw std::runtime_error(std::string("PNG encoding failed: ") + message_);
  }

  // The header: 8 bits per sample (or fewer for a small palette), sRGB.
  void WriteHeader(const RowSource& rows, int bitDepth, int colourType) {
    Run([&] {
#ifdef PNG_BENIGN_ERRORS_SUPPORTED
      png_set_benign_errors(png_, 0);
#endif
      png_set_IHDR(png_, info_, static_cast<png_uint_32>(rows.width),
                   static_cast<png_uint_32>(rows.height), bitDepth, colourType, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    });
  }

  // True-colour rows are filtered by a fixed rule rather than by libpng's
  // trial of every filter on every row, which took most of the time: a row
  // that repeats the one above (as every row of a scaled frame but its
  // first does) is stored as its difference from it, all zero, and any
  // other row as it is. Over the sheets the exporter writes, that is faster
  // and smaller than the trial. Call before WriteInfo.
  void FilterRepeatedRowsOnly() {
    Run([&] { png_set_filter(png_, 0, PNG_FILTER_NONE | PNG_FILTER_UP); });
    filterRepeats_ = true;
  }

  // zlib at its highest level with `strategy`, and libpng's filters
  // limited to `filters` (libpng picks among them row by row by its own
  // heuristic). Call before WriteInfo.
  void CompressHardest(int strategy, int filters) {
    Run([&] {
      png_set_compression_level(png_, Z_BEST_COMPRESSION);
      png_set_compression_mem_level(png_, MAX_MEM_LEVEL);
      png_set_compression_strategy(png_, strategy);
      png_set_filter(png_, 0, filters);
    });
  }

  // The pixels, one row at a time, then the end of the file.
  void WriteRows(const RowSource& rows) {
    std::vector<uint8_t> row(rows.RowBytes());
    std::vector<uint8_t> above;
    for (int32_t y = 0; y < rows.height; ++y) {
      rows.fillRow(y, row.data());
      // The first row is written before libpng sets its filters up, so it
      // keeps both on offer (with no row above, the two are the same).
      if (filterRepeats_ && y > 0) {
        const int filter = row == above ? PNG_FILTER_UP : PNG_FILTER_NONE;
        Run([&] { png_set_filter(png_, 0, filter); });
      }
      Run([&] { png_write_row(png_, row.data()); });
      if (filterRepeats_) above = row;
    }
    Run([&] { png_write_end(png_, info_); });
  }

 private:
  static void OnError(png_structp png, png_const_charp message) {
    auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    std::snprintf(writer->message_, sizeof writer->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}

  // An exception must not cross libpng's C frames: it is kept, libpng
  // stops with an error, and Run throws it again.
  static void WriteToSink(png_structp png, png_bytep data, size_t length) {
    auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    try {
      writer->out_({data, length});
    } catch (...) {
      writer->sinkError_ = std::current_exception();
    }
    if (writer->sinkError_) png_error(png, "the output stopped");
  }
  static void Flush(png_structp) {}

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  const ByteSink& out_;
  std::exception_ptr sinkError_;
  bool filterRepeats_ = false;
  char message_[256] = "";
};

// One way of compressing the rows, tried for the smallest file.
struct CompressionTrial {
  int strategy;
  int filters;  // PNG_FILTER_* bits, or 0 for the repeated-rows rule
};

// The trials: libpng's adaptive filter choice, no filter and the
// repeated-rows rule, each with zlib's default, filtered and run-length
// strategies.
constexpr CompressionTrial kTrials[] = {
    {Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS},
    {Z_FILTERED, PNG_ALL_FILTERS},
    {Z_RLE, PNG_ALL_FILTERS},
    {Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {Z_FILTERED, PNG_FILTER_NONE},
    {Z_RLE, PNG_FILTER_NONE},
    {Z_DEFAULT_STRATEGY, 0},
    {Z_FILTERED, 0},
    {Z_RLE, 0},
};

// What the file's header says of its pixels.
struct PngShape {
  int bitDepth = 8;
  int colourType = PNG_COLOR_TYPE_RGB;
  const PngPalette* palette = nullptr;  // palette pictures only
};

PngShape TrueColourShape(const RowSource& rows) {
  if (rows.channels != 3 && rows.channels != 4) {
    throw std::runtime_error("PNG encoding failed: " + std::to_string(rows.channels) + " channels");
  }
  return {8, rows.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, nullptr};
}

PngShape PaletteShape(const RowSource& indices, const PngPalette& palette) {
  const size_t entries = palette.colours.size();
  if (entries == 0 || entries > 256) {
    throw std::runtime_error("PNG encoding failed: a palette of " + std::to_string(entries) +
                             " colours");
  }
  if (indices.channels != 1) throw std::runtime_error("PNG encoding failed: indices of bytes");
  // As few bits per pixel as the palette needs; the rows keep a byte each.
  const int bitDepth = entries > 16 ? 8 : entries > 4 ? 4 : entries > 2 ? 2 : 1;
  return {bitDepth, PNG_COLOR_TYPE_PALETTE, &palette};
}

// The palette's chunks: PLTE, and tRNS up to the last entry that is not
// opaque.
void SetPalette(PngWriter& writer, const PngPalette& palette) {
  png_color colours[256] = {};
  png_byte alphas[256];
  std::memset(alphas, 255, sizeof alphas);
  int alphaCount = 0;
  for (size_t i = 0; i < palette.colours.size(); ++i) {
    const std::array<uint8_t, 4>& colour = palette.colours[i];
    colours[i] = {colour[0], colour[1], colour[2]};
    if (palette.alpha) {
      alphas[i] = colour[3];
      if (colour[3] < 255) alphaCount = static_cast<int>(i) + 1;
    }
  }
  png_set_PLTE(writer.Png(), writer.Info(), colours, static_cast<int>(palette.colours.size()));
  if (alphaCount > 0) png_set_tRNS(writer.Png(), writer.Info(), alphas, alphaCount, nullptr);
}

// One file; `trial` is null for the default compression, whose bytes stay
// as they always were.
void WritePng(const RowSource& rows, const PngShape& shape, const CompressionTrial* trial,
              const ByteSink& out) {
  PngWriter writer(out);
  writer.WriteHeader(rows, shape.bitDepth, shape.colourType);
  if (trial != nullptr) writer.CompressHardest(trial->strategy, trial->filters);
  const bool repeatedRowsRule = trial != nullptr ? trial->filters == 0 : shape.palette == nullptr;
  if (repeatedRowsRule) writer.FilterRepeatedRowsOnly();
  writer.Run([&] {
    if (shape.palette != nullptr) SetPalette(writer, *shape.palette);
    png_set_sRGB(writer.Png(), writer.Info(), PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(writer.Png(), writer.Info());
    if (shape.bitDepth < 8) png_set_packing(writer.Png());
  });
  writer.WriteRows(rows);
}

// The smallest of the default file and the trials' files.
std::vector<uint8_t> SmallestOf(const RowSource& rows, const PngShape& shape) {
  std::vector<uint8_t> smallest =
      CollectBytes([&](const ByteSink& sink) { WritePng(rows, shape, nullptr, sink); });
  for (const CompressionTrial& trial : kTrials) {
    std::vector<uint8_t> bytes =
        CollectBytes([&](const ByteSink& sink) { WritePng(rows, shape, &trial, sink); });
    if (bytes.size() < smallest.size()) smallest = std::move(bytes);
  }
  return smallest;
}

// A true-colour picture of at most 256 colours as palette indices: the
// colours that are not opaque first, so that tRNS stays short.
struct PaletteRows {
  PngPalette palette;
  RowSource indices;
};

uint32_t ColourKey(const uint8_t* pixel, int32_t channels) {
  const uint32_t alpha = channels == 4 ? pixel[3] : 255;
  return uint32_t{pixel[0]} << 24 | uint32_t{pixel[1]} << 16 | uint32_t{pixel[2]} << 8 | alpha;
}

std::optional<PaletteRows> AsPaletteRows(const RowSource& rows) {
  std::unordered_map<uint32_t, uint8_t> indexOf;
  std::vector<uint8_t> row(rows.RowBytes());
  for (int32_t y = 0; y < rows.height; ++y) {
    rows.fillRow(y, row.data());
    for (size_t at = 0; at < row.size(); at += static_cast<size_t>(rows.channels)) {
      indexOf.try_emplace(ColourKey(row.data() + at, rows.channels), 0);
      if (indexOf.size() > 256) return std::nullopt;
    }
  }
  std::vector<uint32_t> keys;
  for (const auto& [key, index] : indexOf) keys.push_back(key);
  std::sort(keys.begin(), keys.end(), [](uint32_t a, uint32_t b) {
    const bool aOpaque = (a & 255) == 255;
    const bool bOpaque = (b & 255) == 255;
    return aOpaque != bOpaque ? bOpaque : a < b;
  });
  PaletteRows result;
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t key = keys[i];
    result.palette.colours.push_back({static_cast<uint8_t>(key >> 24),
                                      static_cast<uint8_t>(key >> 16),
                                      static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
    if ((key & 255) != 255) result.palette.alpha = true;
    indexOf[key] = static_cast<uint8_t>(i);
  }
  result.indices = RowSource{
      rows.width, rows.height, 1,
      [rows, indexOf = std::move(indexOf), colourRow = std::vector<uint8_t>(rows.RowBytes())](
          int32_t y, uint8_t* out) mutable {
        rows.fillRow(y, colourRow.data());
        for (int32_t x = 0; x < rows.width; ++x) {
          out[x] = indexOf.at(
              ColourKey(colourRow.data() + static_cast<size_t>(x * rows.channels), rows.channels));
        }
      }};
  return result;
}

}  // namespace

int PngRowPasses(CompressionEffort effort, bool paletteRows) {
  if (effort == CompressionEffort::Default) return 1;
  // The default and the trials; a true-colour picture's colours are
  // counted, and it is tried as a palette picture as well.
  const int tries = static_cast<int>(std::size(kTrials)) + 1;
  return paletteRows ? tries : 1 + 2 * tries;
}

void EncodePng(const RowSource& rows, const ByteSink& out, CompressionEffort effort) {
  const PngShape shape = TrueColourShape(rows);
  if (effort == CompressionEffort::Default) return WritePng(rows, shape, nullptr, out);
  std::vector<uint8_t> smallest = SmallestOf(rows, shape);
  if (const std::optional<PaletteRows> indexed = AsPaletteRows(rows)) {
    std::vector<uint8_t> bytes =
        SmallestOf(indexed->indices, PaletteShape(indexed->indices, indexed->palette));
    if (bytes.size() < smallest.size()) smallest = std::move(bytes);
  }
  out(smallest);
}

std::vector<uint8_t> EncodePng(const RowSource& rows, CompressionEffort effort) {
  return CollectBytes([&](const ByteSink& out) { EncodePng(rows, out, effort); });
}

std::vector<uint8_t> EncodePng(const RgbImage& sheet) {
  const size_t rowBytes = static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.channels);
  return EncodePng(RowSource{
      sheet.width, sheet.height, sheet.channels, [&sheet, rowBytes](int32_t y, uint8_t* row) {
        std::memcpy(row, sheet.bytes.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
      }});
}

void EncodeIndexedPng(const RowSource& indices, const PngPalette& palette, const ByteSink& out,
                      CompressionEffort effort) {
  const PngShape shape = PaletteShape(indices, palette);
  if (effort == CompressionEffort::Default) return WritePng(indices, shape, nullptr, out);
  out(SmallestOf(indices, shape));
}

std::vector<uint8_t> EncodeIndexedPng(const RowSource& indices, const PngPalette& palette,
                                      CompressionEffort effort) {
  return CollectBytes(
      [&](const ByteSink& out) { EncodeIndexedPng(indices, palette, out, effort); });
}

}  // namespace torvelin
