#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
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

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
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

std::vector<uint8_t> EncodeGif(std::span<const Image24> frames, const Palette& palette,
                               int32_t scale, bool transparent, int32_t delayCentiseconds,
                               GifPlayback playback) {
  if (frames.empty()) throw std::invalid_argument("EncodeGif: no frames");
  const int width = frames.front().Width() * scale;
  const int height = frames.front().Height() * scale;

  // Indices first, unscaled, so that a stray colour fails before giflib is
  // involved; each colour is looked up once.
  const std::unordered_map<uint32_t, int> index = IndexOfColour(palette);
  std::vector<std::vector<GifPixelType>> indexed;
  indexed.reserve(frames.size());
  for (const Image24& frame : frames) {
    if (frame.Width() * scale != width || frame.Height() * scale != height) {
      throw std::invalid_argument("EncodeGif: frames differ in size");
    }
    std::vector<GifPixelType>& pixels = indexed.emplace_back();
    pixels.reserve(static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()));
    for (int32_t y = 0; y < frame.Height(); ++y) {
      const uint8_t* bgr = frame.Row(y);
      for (int32_t x = 0; x < frame.Width(); ++x, bgr += 3) {
        const auto found = index.find(Key(bgr[0], bgr[1], bgr[2]));
        if (found == index.end()) {
          throw std::invalid_argument("EncodeGif: a colour outside the palette");
        }
        pixels.push_back(static_cast<GifPixelType>(found->second));
      }
    }
  }

  GifColorType colours[256];
  for (size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  }
  std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(256, colours));
  if (!map) throw std::runtime_error("GIF encoding failed: no memory for the colour table");

  std::vector<uint8_t> bytes;
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, WriteToVector, &error));
  if (!gif) Fail("open", error);
  // Extensions need GIF89a, which giflib only picks by itself in its
  // whole-file mode.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width, height, kPaletteBits, 0, map.get()) == GIF_ERROR) {
    Fail("screen", gif->Error);
  }

  // The NETSCAPE2.0 block with a loop count of 0: repeat forever. Without it
  // a GIF plays once and stays on its last frame.
  if (playback == GifPlayback::Forever) {
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), sizeof kLoop, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
      Fail("loop block", gif->Error);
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
  const int32_t frameWidth = frames.front().Width();
  std::vector<GifPixelType> scaledRow(static_cast<size_t>(width));
  for (const std::vector<GifPixelType>& pixels : indexed) {
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) ==
        GIF_ERROR) {
      Fail("frame control", gif->Error);
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) {
      Fail("frame", gif->Error);
    }
    for (int y = 0; y < height; ++y) {
      if (y % scale == 0) {
        const GifPixelType* source =
            pixels.data() + static_cast<size_t>(y / scale) * static_cast<size_t>(frameWidth);
        for (int32_t x = 0; x < frameWidth; ++x) {
          const auto begin = scaledRow.begin() + static_cast<std::ptrdiff_t>(x) * scale;
          std::fill(begin, begin + scale, source[x]);
        }
      }
      if (EGifPutLine(gif.get(), scaledRow.data(), width) == GIF_ERROR) {
        Fail("pixels", gif->Error);
      }
    }
  }
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) Fail("close", error);
  return bytes;
}

}  // namespace torvelin
