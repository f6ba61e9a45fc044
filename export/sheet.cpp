#include "export/sheet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "render/pixel_run.h"

namespace torvelin {

namespace {

int64_t NextPowerOfTwo(int64_t value) {
  int64_t power = 1;
  while (power < value) power *= 2;
  return power;
}

// The sheet's size for a number of columns, before any limit is checked.
struct SheetSize {
  int64_t width, height;
  int64_t Longest() const { return std::max(width, height); }
};

SheetSize MeasureSheet(int64_t cellWidth, int64_t cellHeight, int64_t frameCount, int64_t columns,
                       const ExportOptions& options) {
  const int64_t rows = (frameCount + columns - 1) / columns;
  const int64_t pitchWidth = cellWidth + 2 * int64_t{options.extrude};
  const int64_t pitchHeight = cellHeight + 2 * int64_t{options.extrude};
  SheetSize size{
      2 * int64_t{options.border} + columns * pitchWidth + (columns - 1) * options.spacing,
      2 * int64_t{options.border} + rows * pitchHeight + (rows - 1) * options.spacing};
  if (options.powerOfTwo) size = {NextPowerOfTwo(size.width), NextPowerOfTwo(size.height)};
  return size;
}

// The columns of the most square sheet: the shortest longest side within
// the limit (or at all, if none fits), then the smallest area, then the
// widest.
int64_t MostSquareColumns(int64_t cellWidth, int64_t cellHeight, int64_t frameCount,
                          const ExportOptions& options) {
  int64_t best = 1;
  SheetSize bestSize = MeasureSheet(cellWidth, cellHeight, frameCount, 1, options);
  for (int64_t columns = 2; columns <= frameCount; ++columns) {
    const SheetSize size = MeasureSheet(cellWidth, cellHeight, frameCount, columns, options);
    const auto key = [&options](const SheetSize& s) {
      return std::tuple(s.Longest() > options.maxSize, s.Longest(), s.width * s.height);
    };
    if (key(size) <= key(bestSize)) {
      best = columns;
      bestSize = size;
    }
  }
  return best;
}

// "--columns 8": an option's flag from its row, with a value.
std::string FlagWith(int32_t ExportOptions::*member, int64_t value) {
  return std::string(ExportRowOf(member).flag) + " " + std::to_string(value);
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// "the grid layout with 8 columns gives 2048 x 1024": a layout within the
// limit, found by trying the most square grid at this scale and smaller.
std::string LayoutThatFits(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                           const ExportOptions& options) {
  for (int32_t scale = options.scale; scale >= 1; --scale) {
    ExportOptions grid = options;
    grid.layout = SheetLayout::Grid;
    grid.scale = scale;
    const int64_t cellWidth = int64_t{frameWidth} * scale;
    const int64_t cellHeight = int64_t{frameHeight} * scale;
    const int64_t columns = MostSquareColumns(cellWidth, cellHeight, frameCount, grid);
    const SheetSize size = MeasureSheet(cellWidth, cellHeight, frameCount, columns, grid);
    // Every limit a sheet is held to, so that what is suggested is taken.
    if (size.Longest() <= options.maxSize && size.width * size.height <= kMaxSheetPixels) {
      std::string text =
          std::string(export_rows::kGrid.what) + " " + FlagWith(&ExportOptions::columns, columns);
      if (scale != options.scale) text += " " + FlagWith(&ExportOptions::scale, scale);
      return text + " gives " + SizeText(size.width, size.height);
    }
  }
  // Not even one frame a row fits: say what else makes the sheet larger.
  std::vector<std::string> adding;
  const ExportOptions plain;
  for (int32_t ExportOptions::*room :
       {&ExportOptions::extrude, &ExportOptions::spacing, &ExportOptions::border}) {
    if (options.*room != plain.*room) adding.push_back(FlagWith(room, options.*room));
  }
  if (options.powerOfTwo)
    adding.push_back(std::string(ExportRowOf(&ExportOptions::powerOfTwo).flag));
  std::string text = "fewer or smaller frames are needed";
  for (size_t i = 0; i < adding.size(); ++i) {
    text += i == 0 ? ", or less room around them than " : (i + 1 == adding.size() ? " and " : ", ");
    text += adding[i];
  }
  if (!adding.empty()) text += adding.size() == 1 ? " gives" : " give";
  return text;
}

// The columns the layout gives.
int64_t SheetColumns(int64_t cellWidth, int64_t cellHeight, int32_t frameCount,
                     const ExportOptions& options) {
  switch (options.layout) {
    case SheetLayout::Strip:
      return frameCount;
    case SheetLayout::Vertical:
      return 1;
    case SheetLayout::Grid:
      // The grid keeps the columns asked for, even when fewer frames fill it.
      if (options.columns != kMostSquareColumns) return options.columns;
      return MostSquareColumns(cellWidth, cellHeight, frameCount, options);
    case SheetLayout::kCount:
      break;
  }
  throw std::logic_error("not a sheet layout");
}

// The sheet's size as the options lay it out.
SheetSize LaidOutSize(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                      const ExportOptions& options, int64_t* columns) {
  const int64_t cellWidth = int64_t{frameWidth} * options.scale;
  const int64_t cellHeight = int64_t{frameHeight} * options.scale;
  *columns = SheetColumns(cellWidth, cellHeight, frameCount, options);
  return MeasureSheet(cellWidth, cellHeight, frameCount, *columns, options);
}

std::optional<SheetExcess> ExcessOf(const SheetSize& size, const ExportOptions& options) {
  if (size.Longest() > options.maxSize) return SheetExcess{size.width, size.height, true};
  if (size.width * size.height > kMaxSheetPixels) {
    return SheetExcess{size.width, size.height, false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SheetExcess> FindSheetExcess(int32_t frameWidth, int32_t frameHeight,
                                           int32_t frameCount, const ExportOptions& options) {
  int64_t columns = 0;
  return ExcessOf(LaidOutSize(frameWidth, frameHeight, frameCount, options, &columns), options);
}

SheetGeometry ComputeSheetGeometry(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                                   const ExportOptions& options) {
  if (frameWidth < 1 || frameHeight < 1 || frameCount < 1) {
    throw ExportOptionError("sheet of " + std::to_string(frameCount) + " frames of " +
                            std::to_string(frameWidth) + " x " + std::to_string(frameHeight));
  }
  if (const std::string problem = ExportRangeProblem(options); !problem.empty()) {
    throw ExportOptionError(problem);
  }

  int64_t columns = 0;
  const SheetSize size = LaidOutSize(frameWidth, frameHeight, frameCount, options, &columns);
  const std::optional<SheetExcess> excess = ExcessOf(size, options);
  if (excess && excess->sideAboveLimit) {
    throw ExportOptionError("a sheet of " + SizeText(size.width, size.height) +
                            " pixels has a side above the limit of " +
                            std::to_string(options.maxSize) +
                            " (--max-size; 8192 suits desktop "
                            "WebGL, 16384 desktop GPUs); " +
                            LayoutThatFits(frameWidth, frameHeight, frameCount, options));
  }
  if (excess) {
    throw ExportOptionError("a sheet of " + SizeText(size.width, size.height) +
                            " pixels is larger than " + std::to_string(kMaxSheetPixels) +
                            " pixels in all, the most an export holds; " +
                            LayoutThatFits(frameWidth, frameHeight, frameCount, options));
  }

  SheetGeometry geometry;
  geometry.width = static_cast<int32_t>(size.width);
  geometry.height = static_cast<int32_t>(size.height);
  geometry.columns = static_cast<int32_t>(columns);
  geometry.extrude = options.extrude;
  geometry.frames.reserve(static_cast<size_t>(frameCount));
  const int64_t cellWidth = int64_t{frameWidth} * options.scale;
  const int64_t cellHeight = int64_t{frameHeight} * options.scale;
  const int64_t pitchWidth = cellWidth + 2 * int64_t{options.extrude} + options.spacing;
  const int64_t pitchHeight = cellHeight + 2 * int64_t{options.extrude} + options.spacing;
  for (int64_t k = 0; k < frameCount; ++k) {
    const int64_t x = options.border + options.extrude + (k % columns) * pitchWidth;
    const int64_t y = options.border + options.extrude + (k / columns) * pitchHeight;
    geometry.frames.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y),
                               static_cast<int32_t>(cellWidth), static_cast<int32_t>(cellHeight)});
  }
  return geometry;
}

SheetGeometry SingleFrameGeometry(int32_t frameWidth, int32_t frameHeight, int32_t scale,
                                  bool powerOfTwo) {
  return ComputeSheetGeometry(frameWidth, frameHeight, 1,
                              ExportOptions{.scale = scale, .powerOfTwo = powerOfTwo});
}

std::string SheetSizeWarning(int32_t width, int32_t height) {
  if (std::max(width, height) <= kPortableSheetSide) return {};
  return "a sheet of " + SizeText(width, height) + " pixels has a side above " +
         std::to_string(kPortableSheetSide) +
         ", more than many mobile GPUs and WebGL implementations accept";
}

Rgba TransparentPixel(Bgr opaque) {
  const int alpha = std::max({opaque.red, opaque.green, opaque.blue});
  if (alpha == 0) return {0, 0, 0, 0};
  // Straight colour that, scaled by alpha over black, rounds back to `opaque`.
  const auto unpremultiply = [alpha](uint8_t c) {
    return static_cast<uint8_t>((c * 255 + alpha / 2) / alpha);
  };
  return {unpremultiply(opaque.red), unpremultiply(opaque.green), unpremultiply(opaque.blue),
          static_cast<uint8_t>(alpha)};
}

namespace {

// A sheet pixel's bytes for every heat, packed for writing in runs.
PackedPixels SheetPixelsOf(const Palette& palette, SheetPixels pixels) {
  PackedPixels table{};
  const auto pack = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{d} << 24;
  };
  for (size_t heat = 0; heat < palette.size(); ++heat) {
    const Bgr& c = palette[heat];
    switch (pixels) {
      case SheetPixels::Bgr:
        table[heat] = pack(c.blue, c.green, c.red, 0);
        break;
      case SheetPixels::Rgb:
        table[heat] = pack(c.red, c.green, c.blue, 0);
        break;
      case SheetPixels::Rgba: {
        const Rgba pixel = TransparentPixel(c);
        table[heat] = pack(pixel.red, pixel.green, pixel.blue, pixel.alpha);
        break;
      }
    }
  }
  return table;
}

// What a sheet's rows are composed of: the geometry, and each of its
// frames with the colours of its heats.
struct SheetContent {
  SheetGeometry geometry;
  int32_t scale = 1;
  std::vector<PackedPixels> colourTables;
  struct Frame {
    const HeatField* heat;
    const PackedPixels* colours;
  };
  std::vector<Frame> frames;  // in the geometry's order
};

// Writes sheet row y into `out`, `channels` bytes a pixel: the background
// (bytes of `background`: black, transparent black or its palette index),
// then every frame that reaches the row, scaled, each cell coloured by its
// frame's colours. Around a frame, `extrude` rows and columns repeat its
// nearest edge pixel, so the rows above and below it repeat its edge rows
// and the pixels left and right of it its edge pixels.
void ComposeRow(const SheetContent& content, size_t channels, uint8_t background, int32_t y,
                uint8_t* out) {
  const SheetGeometry& geometry = content.geometry;
  const int32_t scale = content.scale;
  std::memset(out, background, static_cast<size_t>(geometry.width) * channels);
  const int32_t n = geometry.extrude;
  for (size_t k = 0; k < content.frames.size(); ++k) {
    const PixelRect& rect = geometry.frames[k];
    if (y < rect.y - n || y >= rect.y + rect.h + n) continue;
    const HeatField& frame = *content.frames[k].heat;
    const uint8_t* source =
        frame.Data() + static_cast<size_t>(std::clamp(y - rect.y, 0, rect.h - 1) / scale) *
                           static_cast<size_t>(frame.Width());
    uint8_t* const left = out + static_cast<size_t>(rect.x) * channels;
    WriteScaledPixels(source, static_cast<size_t>(frame.Width()), *content.frames[k].colours,
                      channels, scale, left);
    uint8_t* const at = left + static_cast<size_t>(rect.w) * channels;
    const uint8_t* const right = at - channels;
    for (int32_t i = 1; i <= n; ++i) {
      std::memcpy(left - static_cast<size_t>(i) * channels, left, channels);
      std::memcpy(at + static_cast<size_t>(i - 1) * channels, right, channels);
    }
  }
}

// Which line of which frame sheet row y shows, for every frame that reaches
// it, into `lines`: rows alike in this are alike in every pixel (a scaled frame shows
// each line `scale` times, its extruded rows its edge lines).
void RowLines(const SheetContent& content, int32_t y, std::vector<int64_t>& lines) {
  lines.clear();
  const int32_t n = content.geometry.extrude;
  for (size_t k = 0; k < content.frames.size(); ++k) {
    const PixelRect& rect = content.geometry.frames[k];
    if (y < rect.y - n || y >= rect.y + rect.h + n) continue;
    lines.push_back(static_cast<int64_t>(k) << 32 |
                    (std::clamp(y - rect.y, 0, rect.h - 1) / content.scale));
  }
}

void CheckFramesFit(const SheetContent& content) {
  if (content.frames.size() != content.geometry.frames.size()) {
    throw std::invalid_argument("SheetRows: frame count differs from the geometry");
  }
  for (size_t k = 0; k < content.frames.size(); ++k) {
    const PixelRect& rect = content.geometry.frames[k];
    const HeatField& frame = *content.frames[k].heat;
    if (frame.Width() * content.scale != rect.w || frame.Height() * content.scale != rect.h) {
      throw std::invalid_argument("SheetRows: frame " + std::to_string(k) +
                                  " does not fit its rectangle");
    }
  }
}

// The content of a sheet of `frames`, all coloured by `colours`.
std::shared_ptr<SheetContent> ContentOf(std::span<const HeatField> frames,
                                        const SheetGeometry& geometry, int32_t scale,
                                        const PackedPixels& colours) {
  auto content = std::make_shared<SheetContent>();
  content->geometry = geometry;
  content->scale = scale;
  content->colourTables.push_back(colours);
  for (const HeatField& frame : frames) {
    content->frames.push_back({&frame, &content->colourTables.front()});
  }
  CheckFramesFit(*content);
  return content;
}

// The sheet's rows with `channels` bytes a pixel, each row composed once:
// a row like the one asked for before is copied from it.
RowSource ComposedRows(std::shared_ptr<const SheetContent> content, size_t channels,
                       uint8_t background) {
  const SheetGeometry& geometry = content->geometry;
  RowSource rows{geometry.width, geometry.height, static_cast<int32_t>(channels), {}};
  // The row composed last and its lines, and the lines of the row asked
  // for: kept from row to row, so that no row allocates.
  struct LastRow {
    std::vector<int64_t> lines;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> askedLines;
  };
  if (content->scale == 1 && geometry.extrude == 0) {
    // No row repeats one beside it but the background's, which is one fill.
    rows.fillRow = [content, channels, background](int32_t y, uint8_t* row) {
      ComposeRow(*content, channels, background, y, row);
    };
    return rows;
  }
  rows.fillRow = [content, channels, background, last = std::make_shared<LastRow>()](int32_t y,
                                                                                     uint8_t* row) {
    RowLines(*content, y, last->askedLines);
    const size_t size = static_cast<size_t>(content->geometry.width) * channels;
    if (!last->bytes.empty() && last->askedLines == last->lines) {
      std::memcpy(row, last->bytes.data(), size);
      return;
    }
    ComposeRow(*content, channels, background, y, row);
    last->lines.swap(last->askedLines);
    last->bytes.assign(row, row + size);
  };
  return rows;
}

}  // namespace

RowSource SheetRows(std::span<const HeatField> frames, const Palette& palette,
                    const SheetGeometry& geometry, int32_t scale, SheetPixels pixels) {
  const size_t channels = pixels == SheetPixels::Rgba ? 4 : 3;
  return ComposedRows(ContentOf(frames, geometry, scale, SheetPixelsOf(palette, pixels)), channels,
                      0);
}

RowSource SheetRowsOfEffects(std::span<const SheetEffect> effects, const SheetGeometry& geometry,
                             int32_t scale, SheetPixels pixels) {
  auto content = std::make_shared<SheetContent>();
  content->geometry = geometry;
  content->scale = scale;
  content->colourTables.reserve(effects.size());
  for (const SheetEffect& effect : effects) {
    const PackedPixels& colours =
        content->colourTables.emplace_back(SheetPixelsOf(*effect.palette, pixels));
    for (const HeatField& frame : effect.frames) content->frames.push_back({&frame, &colours});
  }
  CheckFramesFit(*content);
  return ComposedRows(std::move(content), pixels == SheetPixels::Rgba ? 4 : 3, 0);
}

Image24 ComposeBgrSheet(std::span<const HeatField> frames, const Palette& palette,
                        const SheetGeometry& geometry, int32_t scale) {
  const RowSource rows = SheetRows(frames, palette, geometry, scale, SheetPixels::Bgr);
  Image24 sheet(rows.width, rows.height);
  for (int32_t y = 0; y < rows.height; ++y) rows.fillRow(y, sheet.Row(y));
  return sheet;
}

namespace {

// Whether some pixel of the sheet is left to the background: no frame, nor
// the rows and columns extruded around it, covers it.
bool BackgroundShows(const SheetGeometry& geometry) {
  const int32_t n = geometry.extrude;
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t y = 0; y < geometry.height; ++y) {
    spans.clear();
    for (const PixelRect& rect : geometry.frames) {
      if (y >= rect.y - n && y < rect.y + rect.h + n)
        spans.emplace_back(rect.x - n, rect.x + rect.w + n);
    }
    std::sort(spans.begin(), spans.end());
    int32_t covered = 0;  // columns 0 .. covered - 1
    for (const auto& [from, to] : spans) {
      if (from > covered) return true;
      covered = std::max(covered, to);
    }
    if (covered < geometry.width) return true;
  }
  return false;
}

}  // namespace

IndexedSheet IndexedSheetRows(std::span<const HeatField> frames, const Palette& palette,
                              const SheetGeometry& geometry, int32_t scale, bool alpha) {
  const std::shared_ptr<SheetContent> content = ContentOf(frames, geometry, scale, {});
  const auto key = [](const std::array<uint8_t, 4>& c) {
    return uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16 | uint32_t{c[3]} << 24;
  };
  IndexedSheet indexed;
  indexed.palette.alpha = alpha;
  // Each heat's pixel takes the first entry of its colour.
  std::unordered_map<uint32_t, uint8_t> firstOfColour;
  PackedPixels indexOfHeat{};
  for (size_t i = 0; i < palette.size(); ++i) {
    const Rgba pixel = alpha ? TransparentPixel(palette[i])
                             : Rgba{palette[i].red, palette[i].green, palette[i].blue, 255};
    const std::array<uint8_t, 4> colour{pixel.red, pixel.green, pixel.blue, pixel.alpha};
    indexed.palette.colours.push_back(colour);
    indexOfHeat[i] = firstOfColour.emplace(key(colour), static_cast<uint8_t>(i)).first->second;
  }
  // The entries the sheet uses: those of the heats its frames hold, and the
  // background's where it shows.
  std::array<bool, 256> heatHeld{};
  for (const HeatField& frame : frames) {
    for (const uint8_t heat : frame.Cells()) heatHeld[heat] = true;
  }
  std::vector<bool> used(palette.size(), false);
  for (size_t heat = 0; heat < palette.size(); ++heat) {
    if (heatHeld[heat]) used[indexOfHeat[heat]] = true;
  }
  uint8_t background = 0;
  if (BackgroundShows(geometry)) {
    const std::array<uint8_t, 4> colour{0, 0, 0, alpha ? uint8_t{0} : uint8_t{255}};
    if (const auto found = firstOfColour.find(key(colour)); found != firstOfColour.end()) {
      background = found->second;
    } else {
      // A colour the palette lacks takes the first entry no pixel uses.
      const auto free = std::find(used.begin(), used.end(), false);
      if (free == used.end()) {
        throw ExportOptionError(
            "an indexed PNG needs 1 palette entries that no frame uses (for the background), "
            "and this palette has fewer; export without --indexed");
      }
      background = static_cast<uint8_t>(free - used.begin());
      indexed.palette.colours[background] = colour;
    }
  }
  content->colourTables.front() = indexOfHeat;
  indexed.indices = ComposedRows(content, 1, background);
  return indexed;
}

}  // namespace torvelin
