#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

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
  GifByteType controlBytes[4];
  EGifGCBToExtension(&control, controlBytes);

  // One scaled row at a time: each row of a frame, widened, given `scale`
  // times.
  std::vector<GifPixelType> scaledRow(static_cast<size_t>(width));
  for (size_t k = 0; k < frames.size(); ++k) {
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) ==
        GIF_ERROR) {
      failed("frame control", gif->Error);
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) {
      failed("frame", gif->Error);
    }
    const uint8_t* cells = frames[k].Data();
    for (int y = 0; y < height; ++y) {
      if (y % scale == 0) {
        const uint8_t* source =
            cells + static_cast<size_t>(y / scale) * static_cast<size_t>(frameWidth);
        for (int32_t x = 0; x < frameWidth; ++x) {
          const auto begin = scaledRow.begin() + static_cast<std::ptrdiff_t>(x) * scale;
          std::fill(begin, begin + scale, indexOfHeat[source[x]]);
        }
      }
      if (EGifPutLine(gif.get(), scaledRow.data(), width) == GIF_ERROR) {
        failed("pixels", gif->Error);
      }
    }
    if (framesDone) framesDone(k + 1);
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) failed("close", error);
}

}  // namespace torvelin
