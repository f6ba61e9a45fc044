#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/second_core.h"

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

// The bytes of one frame in the file: its control block, its descriptor and
// its compressed pixels. Each frame's compression starts afresh, so they are
// made in a GIF of their own, after its screen and before its trailer.
std::vector<uint8_t> FrameBytes(const FrameLayout& layout,
                                const std::array<GifPixelType, 256>& indexOfHeat,
                                const HeatField& frame) {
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
  EGifGCBToExtension(&layout.control, controlBytes);
  if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) ==
      GIF_ERROR) {
    Fail("frame control", gif->Error);
  }
  if (EGifPutImageDesc(gif.get(), 0, 0, layout.width, layout.height, false, nullptr) == GIF_ERROR) {
    Fail("frame", gif->Error);
  }
  // One scaled row at a time: each row of the frame, widened, given `scale`
  // times.
  std::vector<GifPixelType> scaledRow(static_cast<size_t>(layout.width));
  const uint8_t* cells = frame.Data();
  for (int y = 0; y < layout.height; ++y) {
    if (y % layout.scale == 0) {
      const uint8_t* source =
          cells + static_cast<size_t>(y / layout.scale) * static_cast<size_t>(layout.frameWidth);
      for (int32_t x = 0; x < layout.frameWidth; ++x) {
        const auto begin = scaledRow.begin() + static_cast<std::ptrdiff_t>(x) * layout.scale;
        std::fill(begin, begin + layout.scale, indexOfHeat[source[x]]);
      }
    }
    if (EGifPutLine(gif.get(), scaledRow.data(), layout.width) == GIF_ERROR) {
      Fail("pixels", gif->Error);
    }
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) Fail("close", error);
  // The trailer, one byte, ends that GIF and not this frame.
  if (bytes.size() <= screenEnd || bytes.back() != ';') {
    throw std::runtime_error("GIF encoding failed: a frame without its trailer");
  }
  return {bytes.begin() + static_cast<std::ptrdiff_t>(screenEnd), bytes.end() - 1};
}

}  // namespace

void EncodeGif(std::span<const HeatField> frames, const Palette& palette, int32_t scale,
               bool transparent, int32_t delayCentiseconds, GifPlayback playback,
               const ByteSink& out, const std::function<void(size_t framesDone)>& framesDone) {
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

  // Frames are compressed ahead on the other cores while the one before is
  // written, a few at a time, each whole in memory until its turn.
  const size_t ahead = HasSecondCore() ? kFramesAhead : 0;
  std::deque<std::future<std::vector<uint8_t>>> coming;
  size_t started = 0;
  for (size_t k = 0; k < frames.size(); ++k) {
    for (; started < frames.size() && started <= k + ahead; ++started) {
      coming.push_back(OnSecondCore([&layout, &indexOfHeat, frame = &frames[started]] {
        return FrameBytes(layout, indexOfHeat, *frame);
      }));
    }
    const std::vector<uint8_t> bytes = coming.front().get();
    coming.pop_front();
    out(bytes);
    if (framesDone) framesDone(k + 1);
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) failed("close", error);
}

}  // namespace torvelin
