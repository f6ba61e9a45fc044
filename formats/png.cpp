#include "formats/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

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

}  // namespace

void EncodePng(const RowSource& rows, const ByteSink& out) {
  if (rows.channels != 3 && rows.channels != 4) {
    throw std::runtime_error("PNG encoding failed: " + std::to_string(rows.channels) + " channels");
  }
  PngWriter writer(out);
  writer.WriteHeader(rows, 8, rows.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  writer.FilterRepeatedRowsOnly();
  writer.Run([&] {
    png_set_sRGB(writer.Png(), writer.Info(), PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(writer.Png(), writer.Info());
  });
  writer.WriteRows(rows);
}

std::vector<uint8_t> EncodePng(const RowSource& rows) {
  return CollectBytes([&rows](const ByteSink& out) { EncodePng(rows, out); });
}

std::vector<uint8_t> EncodePng(const RgbImage& sheet) {
  const size_t rowBytes = static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.channels);
  return EncodePng(RowSource{
      sheet.width, sheet.height, sheet.channels, [&sheet, rowBytes](int32_t y, uint8_t* row) {
        std::memcpy(row, sheet.bytes.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
      }});
}

void EncodeIndexedPng(const RowSource& indices, const PngPalette& palette, const ByteSink& out) {
  const size_t entries = palette.colours.size();
  if (entries == 0 || entries > 256) {
    throw std::runtime_error("PNG encoding failed: a palette of " + std::to_string(entries) +
                             " colours");
  }
  if (indices.channels != 1) throw std::runtime_error("PNG encoding failed: indices of bytes");
  png_color colours[256] = {};
  png_byte alphas[256];
  std::memset(alphas, 255, sizeof alphas);
  int alphaCount = 0;  // up to the last entry that is not opaque
  for (size_t i = 0; i < entries; ++i) {
    const std::array<uint8_t, 4>& colour = palette.colours[i];
    colours[i] = {colour[0], colour[1], colour[2]};
    if (palette.alpha) {
      alphas[i] = colour[3];
      if (colour[3] < 255) alphaCount = static_cast<int>(i) + 1;
    }
  }
  // As few bits per pixel as the palette needs; the rows keep a byte each.
  const int bitDepth = entries > 16 ? 8 : entries > 4 ? 4 : entries > 2 ? 2 : 1;

  PngWriter writer(out);
  writer.WriteHeader(indices, bitDepth, PNG_COLOR_TYPE_PALETTE);
  writer.Run([&] {
    png_set_PLTE(writer.Png(), writer.Info(), colours, static_cast<int>(entries));
    if (alphaCount > 0) png_set_tRNS(writer.Png(), writer.Info(), alphas, alphaCount, nullptr);
    png_set_sRGB(writer.Png(), writer.Info(), PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(writer.Png(), writer.Info());
    if (bitDepth < 8) png_set_packing(writer.Png());
  });
  writer.WriteRows(indices);
}

std::vector<uint8_t> EncodeIndexedPng(const RowSource& indices, const PngPalette& palette) {
  return CollectBytes([&](const ByteSink& out) { EncodeIndexedPng(indices, palette, out); });
}

}  // namespace torvelin
