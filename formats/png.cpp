#include "formats/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fan_out.h"
#include "base/second_core.h"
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

  // Whether each row is to be told if it repeats the one above.
  bool FiltersRepeats() const {
    return filterRepeats_;
  }

  // Row y of the pixels; `repeatsAbove` only counts where FiltersRepeats.
  void WriteRow(int32_t y, const uint8_t* row, bool repeatsAbove) {
    // The first row is written before libpng sets its filters up, so it
    // keeps both on offer (with no row above, the two are the same).
    if (filterRepeats_ && y > 0) {
      const int filter = repeatsAbove ? PNG_FILTER_UP : PNG_FILTER_NONE;
      Run([&] { png_set_filter(png_, 0, filter); });
    }
    Run([&] { png_write_row(png_, row); });
  }

  // The end of the file, after the last row.
  void WriteEnd() {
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

// One file set up for its pixels: its header and the chunks before them.
// `trial` is null for the default compression, whose bytes stay as they
// always were.
std::unique_ptr<PngWriter> StartPng(const RowSource& rows, const PngShape& shape,
                                    const CompressionTrial* trial, const ByteSink& out) {
  auto writer = std::make_unique<PngWriter>(out);
  writer->WriteHeader(rows, shape.bitDepth, shape.colourType);
  if (trial != nullptr) writer->CompressHardest(trial->strategy, trial->filters);
  const bool repeatedRowsRule = trial != nullptr ? trial->filters == 0 : shape.palette == nullptr;
  if (repeatedRowsRule) writer->FilterRepeatedRowsOnly();
  writer->Run([&] {
    if (shape.palette != nullptr) SetPalette(*writer, *shape.palette);
    png_set_sRGB(writer->Png(), writer->Info(), PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(writer->Png(), writer->Info());
    if (shape.bitDepth < 8) png_set_packing(writer->Png());
  });
  return writer;
}

// Pulls every row once, top to bottom, and hands each to `take` with
// whether it repeats the row above (always false unless `compare`).
template <class Take>
void PullRows(const RowSource& rows, bool compare, const Take& take) {
  std::vector<uint8_t> row(rows.RowBytes());
  std::vector<uint8_t> above(compare ? rows.RowBytes() : 0);
  for (int32_t y = 0; y < rows.height; ++y) {
    rows.fillRow(y, row.data());
    const bool repeats = compare && y > 0 && row == above;
    take(y, row.data(), repeats);
    if (compare) row.swap(above);
  }
}

void WritePng(const RowSource& rows, const PngShape& shape, const CompressionTrial* trial,
              const ByteSink& out) {
  const std::unique_ptr<PngWriter> writer = StartPng(rows, shape, trial, out);
  PullRows(rows, writer->FiltersRepeats(),
           [&](int32_t y, const uint8_t* row, bool repeats) { writer->WriteRow(y, row, repeats); });
  writer->WriteEnd();
}

// The ways a picture is compressed for the smallest file: the default,
// then each trial. Of files alike in size, the first is kept.
constexpr size_t kWays = 1 + std::size(kTrials);
const CompressionTrial* TrialOfWay(size_t way) {
  return way == 0 ? nullptr : &kTrials[way - 1];
}

// The most bytes the files of one picture's trials are held in memory
// together; past it only their sizes are counted, and the smallest is made
// again to be written. The trials run on the other cores too, unless this
// thread already shares them.
TrialWork DefaultTrialWork() {
  constexpr size_t kHeldTrialBytes = size_t{32} << 20;
  return {kHeldTrialBytes, OtherCoresToUse()};
}

// A picture compressed every way, each file's size and, while they are
// held, its bytes.
struct TrialFiles {
  std::array<size_t, kWays> sizes{};
  std::array<std::vector<uint8_t>, kWays> bytes;
  bool held = true;

  size_t Smallest() const {
    return static_cast<size_t>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin());
  }
  void Forget() {
    held = false;
    for (std::vector<uint8_t>& file : bytes) std::vector<uint8_t>().swap(file);
  }
};

// The trials' files as they are written, each way by one thread at a time
// and the ways side by side: each counts its size and keeps its bytes
// until the files together outgrow `heldBytes`, from which on none is kept.
class TrialSinks {
 public:
  TrialSinks(TrialFiles& files, size_t heldBytes) : files_(files), heldBytes_(heldBytes) {
    for (size_t way = 0; way < kWays; ++way) {
      sinks_[way] = [this, way](std::span<const uint8_t> more) { Take(way, more); };
    }
  }
  TrialSinks(const TrialSinks&) = delete;
  TrialSinks& operator=(const TrialSinks&) = delete;

  const ByteSink& Of(size_t way) const { return sinks_[way]; }

  // Once every way is written.
  void Finish() {
    if (outgrown_) files_.Forget();
  }

 private:
  void Take(size_t way, std::span<const uint8_t> more) {
    files_.sizes[way] += more.size();
    std::vector<uint8_t>& bytes = files_.bytes[way];
    if (outgrown_) {
      std::vector<uint8_t>().swap(bytes);
      return;
    }
    bytes.insert(bytes.end(), more.begin(), more.end());
    if (held_.fetch_add(more.size()) + more.size() > heldBytes_) outgrown_ = true;
  }

  TrialFiles& files_;
  const size_t heldBytes_;
  std::atomic<size_t> held_{0};
  std::atomic<bool> outgrown_{false};
  std::array<ByteSink, kWays> sinks_;
};

// Rows pulled in bands of about this many bytes, which the ways' threads
// compress while the next band is pulled.
constexpr size_t kBandBytes = size_t{128} << 10;
// Bands held at once for each thread compressing them: enough that a fast
// way need not wait for the slowest.
constexpr size_t kBandsPerThread = 3;

// Consecutive rows of a picture, each with whether it repeats the one
// above.
struct RowBand {
  std::vector<uint8_t> pixels;
  std::vector<bool> repeats;
};

// Every way of compressing `rows` at once, on the calling thread and
// `helpers` beside it, each row pulled once for all of them (on the
// calling thread, in order) and shown to `see(row, repeatsAbove)` too.
template <class See>
TrialFiles CompressEveryWay(const RowSource& rows, const PngShape& shape, size_t heldBytes,
                            size_t helpers, const See& see) {
  TrialFiles files;
  TrialSinks sinks(files, heldBytes);
  std::vector<std::unique_ptr<PngWriter>> writers;
  for (size_t way = 0; way < kWays; ++way) {
    writers.push_back(StartPng(rows, shape, TrialOfWay(way), sinks.Of(way)));
  }
  const size_t rowBytes = rows.RowBytes();
  const auto bandRows =
      static_cast<int32_t>(std::clamp<size_t>(kBandBytes / std::max<size_t>(rowBytes, 1), 1,
                                              static_cast<size_t>(std::max(rows.height, 1))));
  const size_t bands = (static_cast<size_t>(rows.height) + bandRows - 1) / bandRows;
  std::vector<RowBand> slots(helpers == 0 ? 1 : kBandsPerThread * (helpers + 1));
  for (RowBand& band : slots) {
    band.pixels.resize(rowBytes * static_cast<size_t>(bandRows));
    band.repeats.resize(static_cast<size_t>(bandRows));
  }
  std::vector<uint8_t> above(rowBytes);  // the last row pulled
  const auto firstRow = [bandRows](size_t band) { return static_cast<int32_t>(band) * bandRows; };
  const auto rowCount = [&rows, bandRows, firstRow](size_t band) {
    return std::min(bandRows, rows.height - firstRow(band));
  };
  FanOut({bands, kWays, slots.size(),
          [&](size_t band, size_t slot) {
            RowBand& into = slots[slot];
            for (int32_t i = 0; i < rowCount(band); ++i) {
              const int32_t y = firstRow(band) + i;
              uint8_t* row = into.pixels.data() + rowBytes * static_cast<size_t>(i);
              rows.fillRow(y, row);
              const bool repeats = y > 0 && std::memcmp(row, above.data(), rowBytes) == 0;
              into.repeats[static_cast<size_t>(i)] = repeats;
              see(static_cast<const uint8_t*>(row), repeats);
              std::memcpy(above.data(), row, rowBytes);
            }
          },
          [&](size_t way, size_t band, size_t slot) {
            const RowBand& from = slots[slot];
            PngWriter& writer = *writers[way];
            for (int32_t i = 0; i < rowCount(band); ++i) {
              writer.WriteRow(firstRow(band) + i,
                              from.pixels.data() + rowBytes * static_cast<size_t>(i),
                              from.repeats[static_cast<size_t>(i)]);
            }
            if (band + 1 == bands) writer.WriteEnd();
          }},
         helpers);
  sinks.Finish();
  return files;
}

// The smallest file found so far: its bytes, or how to make them again.
struct SmallestFile {
  size_t size = 0;
  std::vector<uint8_t> bytes;  // empty when it is to be made again
  RowSource rows;
  PngShape shape;
  size_t way = 0;

  // Takes the smallest of `files` if it is smaller.
  void Consider(TrialFiles& files, const RowSource& from, const PngShape& as) {
    const size_t best = files.Smallest();
    if (!rows.fillRow || files.sizes[best] < size) {
      *this = {files.sizes[best], std::move(files.bytes[best]), from, as, best};
    }
    files.Forget();
  }
  void WriteTo(const ByteSink& out) const {
    if (!bytes.empty()) return out(bytes);
    WritePng(rows, shape, TrialOfWay(way), out);
  }
};

void SmallestPng(const RowSource& rows, const PngShape& shape, const ByteSink& out,
                 const TrialWork& work) {
  TrialFiles files =
      CompressEveryWay(rows, shape, work.heldBytes, work.helpers, [](const uint8_t*, bool) {});
  SmallestFile smallest;
  smallest.Consider(files, rows, shape);
  smallest.WriteTo(out);
}

// Colours as keys: red, green, blue and alpha from the high byte down.
uint32_t ColourKey(const uint8_t* pixel, int32_t channels) {
  const uint32_t alpha = channels == 4 ? pixel[3] : 255;
  return uint32_t{pixel[0]} << 24 | uint32_t{pixel[1]} << 16 | uint32_t{pixel[2]} << 8 | alpha;
}

// The colours of a picture as far as a palette holds them, each with its
// palette index: a flat table, eight times larger than a palette, of which
// a colour takes the first free slot from its hash on.
class ColourTable {
 public:
  ColourTable() { slots_.fill(kFree); }

  // Adds the colours of a row of pixels; a pixel like the one before it
  // is not looked up again. Stops once there are more than a palette holds.
  void Add(const uint8_t* row, int32_t width, int32_t channels) {
    uint32_t last = 0;
    for (int32_t x = 0; x < width && !TooMany(); ++x) {
      const uint32_t key = ColourKey(row + static_cast<ptrdiff_t>(x) * channels, channels);
      if (x > 0 && key == last) continue;
      last = key;
      const size_t slot = SlotOf(key);
      if (slots_[slot] == kFree) {
        keys_[slot] = key;
        slots_[slot] = 0;
        colours_.push_back(key);
      }
    }
  }
  bool TooMany() const { return colours_.size() > 256; }

  // The colours that are not opaque first, so that tRNS stays short, then
  // by their keys; each takes its place as its index.
  PngPalette NumberColours() {
    std::sort(colours_.begin(), colours_.end(), [](uint32_t a, uint32_t b) {
      const bool aOpaque = (a & 255) == 255;
      const bool bOpaque = (b & 255) == 255;
      return aOpaque != bOpaque ? bOpaque : a < b;
    });
    PngPalette palette;
    for (size_t i = 0; i < colours_.size(); ++i) {
      const uint32_t key = colours_[i];
      palette.colours.push_back({static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
                                 static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
      if ((key & 255) != 255) palette.alpha = true;
      slots_[SlotOf(key)] = static_cast<uint16_t>(i);
    }
    return palette;
  }

  // The indices of a row of pixels, every colour of which was added.
  void Index(const uint8_t* row, int32_t width, int32_t channels, uint8_t* out) const {
    uint32_t last = 0;
    uint8_t index = 0;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t key = ColourKey(row + static_cast<ptrdiff_t>(x) * channels, channels);
      if (x == 0 || key != last) {
        const size_t slot = SlotOf(key);
        if (slots_[slot] == kFree) throw std::logic_error("PNG rows changed between readings");
        index = static_cast<uint8_t>(slots_[slot]);
        last = key;
      }
      out[x] = index;
    }
  }

 private:
  static constexpr size_t kSlots = 2048;  // a power of two
  static constexpr uint16_t kFree = 0xffff;

  // The slot that holds `key`, or the free one where it would go.
  size_t SlotOf(uint32_t key) const {
    size_t slot = (key * 0x9e3779b1u) >> 21;  // the top 11 bits: 2048 slots
    while (slots_[slot] != kFree && keys_[slot] != key) slot = (slot + 1) % kSlots;
    return slot;
  }

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint16_t, kSlots> slots_{};  // each colour's index, or kFree
  std::vector<uint32_t> colours_;
};

// A true-colour picture of at most 256 colours as palette indices, each
// row indexed as it is pulled; a row like the one pulled before takes its
// indices.
struct PaletteRows {
  PngPalette palette;
  RowSource indices;
};

PaletteRows AsPaletteRows(const RowSource& rows, ColourTable&& colours) {
  PaletteRows result;
  result.palette = colours.NumberColours();
  struct Last {
    std::vector<uint8_t> colours;
    std::vector<uint8_t> indices;
    bool any = false;
  };
  result.indices = RowSource{
      rows.width, rows.height, 1,
      [rows, table = std::make_shared<const ColourTable>(std::move(colours)),
       last = std::make_shared<Last>(Last{std::vector<uint8_t>(rows.RowBytes()),
                                          std::vector<uint8_t>(static_cast<size_t>(rows.width)),
                                          false})](int32_t y, uint8_t* out) {
        std::vector<uint8_t> colourRow(rows.RowBytes());
        rows.fillRow(y, colourRow.data());
        if (!last->any || colourRow != last->colours) {
          table->Index(colourRow.data(), rows.width, rows.channels, last->indices.data());
          last->colours.swap(colourRow);
          last->any = true;
        }
        std::memcpy(out, last->indices.data(), last->indices.size());
      }};
  return result;
}

// The smallest of every way of writing a true-colour picture and, when it
// has at most 256 colours, its palette picture.
void SmallestTrueColourPng(const RowSource& rows, const ByteSink& out, const TrialWork& work) {
  const PngShape shape = TrueColourShape(rows);
  ColourTable colours;
  TrialFiles files = CompressEveryWay(rows, shape, work.heldBytes, work.helpers,
                                      [&](const uint8_t* row, bool repeats) {
                                        if (!repeats && !colours.TooMany())
                                          colours.Add(row, rows.width, rows.channels);
                                      });
  SmallestFile smallest;
  smallest.Consider(files, rows, shape);
  if (!colours.TooMany()) {
    const PaletteRows indexed = AsPaletteRows(rows, std::move(colours));
    const PngShape paletteShape = PaletteShape(indexed.indices, indexed.palette);
    TrialFiles paletteFiles = CompressEveryWay(indexed.indices, paletteShape, work.heldBytes,
                                               work.helpers, [](const uint8_t*, bool) {});
    smallest.Consider(paletteFiles, indexed.indices, paletteShape);
    smallest.WriteTo(out);
    return;
  }
  smallest.WriteTo(out);
}

}  // namespace

void EncodeSmallestPng(const RowSource& rows, const PngPalette* palette, const ByteSink& out,
                       const TrialWork& work) {
  if (palette == nullptr) return SmallestTrueColourPng(rows, out, work);
  SmallestPng(rows, PaletteShape(rows, *palette), out, work);
}

int PngRowPasses(CompressionEffort effort, bool paletteRows) {
  if (effort == CompressionEffort::Default) return 1;
  // A true-colour picture is tried as a palette picture as well.
  return paletteRows ? 1 : 2;
}

void EncodePng(const RowSource& rows, const ByteSink& out, CompressionEffort effort) {
  if (effort == CompressionEffort::Default)
    return WritePng(rows, TrueColourShape(rows), nullptr, out);
  SmallestTrueColourPng(rows, out, DefaultTrialWork());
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
  EncodeSmallestPng(indices, &palette, out, DefaultTrialWork());
}

std::vector<uint8_t> EncodeIndexedPng(const RowSource& indices, const PngPalette& palette,
                                      CompressionEffort effort) {
  return CollectBytes(
      [&](const ByteSink& out) { EncodeIndexedPng(indices, palette, out, effort); });
}

}  // namespace torvelin
