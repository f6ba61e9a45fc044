#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/made_ahead.h"

namespace torvelin {

namespace {

constexpr int kPaletteBits = 8;

uint32_t Key(uint8_t blue, uint8_t green, uint8_t red) {
  return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// The first palette index of every colour the palette holds.
std::unordered_map<uint32_t, int> IndexOfColour(const Palette& palette) {
  std::unordered_map<uint32_t, int> index;
  for (size_t i = 0; i < palette.size(); ++i) {
    index.try_emplace(Key(palette[i].blue, palette[i].green, palette[i].red), static_cast<int>(i));
  }
  return index;
}

// giflib's output: an exception must not cross its C frames, so it is kept
// and giflib told the write failed.
struct SinkOutput {
  const ByteSink& out;
  std::exception_ptr error;
};

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
  auto* output = static_cast<SinkOutput*>(gif->UserData);
  if (output->error) return 0;
  try {
    output->out({data, static_cast<size_t>(length)});
  } catch (...) {
    output->error = std::current_exception();
    return 0;
  }
  return length;
}

[[noreturn]] void Fail(const char* step, int error) {
  const char* text = GifErrorString(error);
  throw std::runtime_error(std::string("GIF encoding failed at ") + step + ": " +
                           (text != nullptr ? text : "unknown error"));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
};

struct MapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// What every frame of one GIF shares.
struct FrameLayout {
  int32_t frameWidth;
  int width, height, scale;
  const ColorMapObject* map;
  GraphicsControlBlock control;
};

// Frames compressed ahead of the one being written, where there are cores.
constexpr size_t kFramesAhead = 2;

// A rectangle of the screen, in scaled pixels.
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// One image of the file: where it lies, how it is shown and its rows.
struct FramePiece {
  GraphicsControlBlock control;
  ScreenRect rect;
  // Writes row y of the rectangle (0 is its top), rect.width indices.
  std::function<void(int y, GifPixelType* row)> fillRow;
};

// The bytes of one frame in the file: its control block, its descriptor and
// its compressed pixels. Each frame's compression starts afresh, so they are
// made in a GIF of their own, after its screen and before its trailer.
std::vector<uint8_t> FrameBytes(const FrameLayout& layout, const FramePiece& piece) {
  std::vector<uint8_t> bytes;
  const ByteSink collect = [&bytes](std::span<const uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  };
  SinkOutput output{collect, nullptr};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&output, WriteToSink, &error));
  if (!gif) Fail("open", error);
  EGifSetGifVersion(gif.get(), true);
  ColorMapObject* map = GifMakeMapObject(layout.map->ColorCount, layout.map->Colors);
  if (map == nullptr)
    throw std::runtime_error("GIF encoding failed: no memory for the colour table");
  const std::unique_ptr<ColorMapObject, MapFreer> ownMap(map);
  if (EGifPutScreenDesc(gif.get(), layout.width, layout.height, kPaletteBits, 0, map) ==
      GIF_ERROR) {
    Fail("screen", gif->Error);
  }
  const size_t screenEnd = bytes.size();
  GifByteType controlBytes[4];
  EGifGCBToExtension(&piece.control, controlBytes);
  if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) ==
      GIF_ERROR) {
    Fail("frame control", gif->Error);
  }
  const ScreenRect& rect = piece.rect;
  if (EGifPutImageDesc(gif.get(), rect.left, rect.top, rect.width, rect.height, false, nullptr) ==
      GIF_ERROR) {
    Fail("frame", gif->Error);
  }
  std::vector<GifPixelType> row(static_cast<size_t>(rect.width));
  for (int y = 0; y < rect.height; ++y) {
    piece.fillRow(y, row.data());
    if (EGifPutLine(gif.get(), row.data(), rect.width) == GIF_ERROR) Fail("pixels", gif->Error);
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) Fail("close", error);
  // The trailer, one byte, ends that GIF and not this frame.
  if (bytes.size() <= screenEnd || bytes.back() != ';') {
    throw std::runtime_error("GIF encoding failed: a frame without its trailer");
  }
  return {bytes.begin() + static_cast<std::ptrdiff_t>(screenEnd), bytes.end() - 1};
}

// The frame's palette indices, unscaled, a cell each.
std::vector<GifPixelType> FrameIndices(const std::array<GifPixelType, 256>& indexOfHeat,
                                       const HeatField& frame) {
  std::vector<GifPixelType> indices(static_cast<size_t>(frame.Width()) *
                                    static_cast<size_t>(frame.Height()));
  const uint8_t* cells = frame.Data();
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = indexOfHeat[cells[i]];
  return indices;
}

// The whole frame, as the default writes every frame: each row of the
// frame widened and given `scale` times.
FramePiece WholeFrame(const FrameLayout& layout, std::vector<GifPixelType> indices) {
  return {layout.control,
          {0, 0, layout.width, layout.height},
          [&layout, indices = std::move(indices)](int y, GifPixelType* row) {
            const GifPixelType* source =
                indices.data() +
                static_cast<size_t>(y / layout.scale) * static_cast<size_t>(layout.frameWidth);
            for (int32_t x = 0; x < layout.frameWidth; ++x) {
              std::fill(row + static_cast<std::ptrdiff_t>(x) * layout.scale,
                        row + static_cast<std::ptrdiff_t>(x + 1) * layout.scale, source[x]);
            }
          }};
}

// The smallest rectangle of cells where `keep(cell)` holds, or one cell in
// the corner when it holds nowhere (an image has at least one pixel).
template <class Keep>
ScreenRect CellsWhere(int32_t frameWidth, int32_t frameHeight, const Keep& keep) {
  int left = frameWidth, top = frameHeight, right = -1, bottom = -1;
  for (int32_t y = 0; y < frameHeight; ++y) {
    for (int32_t x = 0; x < frameWidth; ++x) {
      if (!keep(static_cast<size_t>(y) * static_cast<size_t>(frameWidth) + static_cast<size_t>(x)))
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The cells `cells` (a rectangle of cells) of `indices`, scaled, with each
// cell where `hide(cell)` holds written as `hidden`.
FramePiece CroppedFrame(const FrameLayout& layout, GraphicsControlBlock control, ScreenRect cells,
                        std::vector<GifPixelType> indices, std::function<bool(size_t cell)> hide,
                        GifPixelType hidden) {
  const int scale = layout.scale;
  const ScreenRect rect{cells.left * scale, cells.top * scale, cells.width * scale,
                        cells.height * scale};
  return {control, rect,
          [&layout, cells, indices = std::move(indices), hide = std::move(hide), hidden](
              int y, GifPixelType* row) {
            const size_t rowStart = static_cast<size_t>(cells.top + y / layout.scale) *
                                    static_cast<size_t>(layout.frameWidth);
            for (int x = 0; x < cells.width; ++x) {
              const size_t cell = rowStart + static_cast<size_t>(cells.left + x);
              const GifPixelType index = hide && hide(cell) ? hidden : indices[cell];
              std::fill(row + static_cast<std::ptrdiff_t>(x) * layout.scale,
                        row + static_cast<std::ptrdiff_t>(x + 1) * layout.scale, index);
            }
          }};
}

// The smallest of the ways to write frame k that show the same picture:
// with a transparent background, the frame cropped to its visible cells
// (each frame clears its rectangle before the next, and the rest of the
// screen is clear already); on an opaque one, the first frame whole and
// each later one cropped to the cells that changed, with the unchanged cells
// inside either kept or made transparent through an index no colour uses.
std::vector<uint8_t> SmallestFrameBytes(const FrameLayout& layout,
                                        const std::array<GifPixelType, 256>& indexOfHeat,
                                        const HeatField& frame, const HeatField* before,
                                        std::optional<GifPixelType> unusedIndex) {
  std::vector<GifPixelType> indices = FrameIndices(indexOfHeat, frame);
  const int32_t width = frame.Width();
  const int32_t height = frame.Height();
  if (layout.control.TransparentColor != NO_TRANSPARENT_COLOR) {
    const auto clear = static_cast<GifPixelType>(layout.control.TransparentColor);
    const ScreenRect cells =
        CellsWhere(width, height, [&](size_t cell) { return indices[cell] != clear; });
    return FrameBytes(layout,
                      CroppedFrame(layout, layout.control, cells, std::move(indices), {}, 0));
  }
  if (before == nullptr) return FrameBytes(layout, WholeFrame(layout, std::move(indices)));
  const std::vector<GifPixelType> shown = FrameIndices(indexOfHeat, *before);
  const ScreenRect cells =
      CellsWhere(width, height, [&](size_t cell) { return indices[cell] != shown[cell]; });
  std::vector<uint8_t> smallest =
      FrameBytes(layout, CroppedFrame(layout, layout.control, cells, indices, {}, 0));
  if (unusedIndex) {
    GraphicsControlBlock control = layout.control;
    control.TransparentColor = *unusedIndex;
    std::vector<uint8_t> holed =
        FrameBytes(layout, CroppedFrame(
                               layout, control, cells, std::move(indices),
                               [&shown, &frame, &indexOfHeat](size_t cell) {
                                 return indexOfHeat[frame.Data()[cell]] == shown[cell];
                               },
                               *unusedIndex));
    if (holed.size() < smallest.size()) smallest = std::move(holed);
  }
  return smallest;
}

// An index that no heat is written as, if there is one.
std::optional<GifPixelType> UnusedIndex(const std::array<GifPixelType, 256>& indexOfHeat,
                                        size_t heats) {
  std::array<bool, 256> used{};
  for (size_t heat = 0; heat < heats; ++heat) used[indexOfHeat[heat]] = true;
  for (size_t index = 256; index-- > 0;) {
    if (!used[index]) return static_cast<GifPixelType>(index);
  }
  return std::nullopt;
}

}  // namespace

void EncodeGif(std::span<const HeatField> frames, const Palette& palette, int32_t scale,
               bool transparent, int32_t delayCentiseconds, GifPlayback playback,
               const ByteSink& out, const std::function<void(size_t framesDone)>& framesDone,
               CompressionEffort effort) {
  if (frames.empty()) throw std::invalid_argument("EncodeGif: no frames");
  const int32_t frameWidth = frames.front().Width();
  const int32_t frameHeight = frames.front().Height();
  for (const HeatField& frame : frames) {
    if (frame.Width() != frameWidth || frame.Height() != frameHeight) {
      throw std::invalid_argument("EncodeGif: frames differ in size");
    }
  }
  const int width = frameWidth * scale;
  const int height = frameHeight * scale;

  // The index each heat is written as: the first entry of its colour.
  const std::unordered_map<uint32_t, int> firstOfColour = IndexOfColour(palette);
  std::array<GifPixelType, 256> indexOfHeat{};
  for (size_t heat = 0; heat < palette.size(); ++heat) {
    const Bgr& colour = palette[heat];
    indexOfHeat[heat] =
        static_cast<GifPixelType>(firstOfColour.at(Key(colour.blue, colour.green, colour.red)));
  }

  GifColorType colours[256];
  for (size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  }
  std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(256, colours));
  if (!map) throw std::runtime_error("GIF encoding failed: no memory for the colour table");

  SinkOutput output{out, nullptr};
  const auto failed = [&output](const char* step, int error) {
    if (output.error) std::rethrow_exception(output.error);
    Fail(step, error);
  };
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&output, WriteToSink, &error));
  if (!gif) failed("open", error);
  // Extensions need GIF89a, which giflib only picks by itself in its
  // whole-file mode.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width, height, kPaletteBits, 0, map.get()) == GIF_ERROR) {
    failed("screen", gif->Error);
  }

  // The NETSCAPE2.0 block with a loop count of 0: repeat forever. Without it
  // a GIF plays once and stays on its last frame.
  if (playback == GifPlayback::Forever) {
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), sizeof kLoop, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
      failed("loop block", gif->Error);
    }
  }

  GraphicsControlBlock control{};
  // Without clearing, a transparent pixel would show the frame before it.
  control.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCentiseconds;
  control.TransparentColor = transparent ? 0 : NO_TRANSPARENT_COLOR;
  const FrameLayout layout{frameWidth, width, height, scale, map.get(), control};
  const std::optional<GifPixelType> unusedIndex = UnusedIndex(indexOfHeat, palette.size());

  // Frames are compressed ahead on the other cores while the one before is
  // written, a few at a time, each whole in memory until its turn.
  std::vector<FileProducer> frameBytes;
  for (const HeatField& frame : frames) {
    frameBytes.push_back([&layout, &indexOfHeat, &frames, effort, &unusedIndex,
                          frame = &frame](const ByteSink& to) {
      if (effort == CompressionEffort::Smallest) {
        return to(SmallestFrameBytes(layout, indexOfHeat, *frame,
                                     frame == frames.data() ? nullptr : frame - 1, unusedIndex));
      }
      to(FrameBytes(layout, WholeFrame(layout, FrameIndices(indexOfHeat, *frame))));
    });
  }
  std::vector<FileProducer*> inTurn;
  for (FileProducer& producer : frameBytes) inTurn.push_back(&producer);
  const MadeAhead madeAhead(inTurn, kFramesAhead);
  for (size_t k = 0; k < frames.size(); ++k) {
    frameBytes[k](out);
    if (framesDone) framesDone(k + 1);
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) failed("close", error);
}

}  // namespace torvelin
