#include "formats/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace torvelin {
namespace {

// A file read back through libpng as straight RGBA, and its bit depth.
struct Decoded {
  int32_t width = 0;
  int32_t height = 0;
  int bitDepth = 0;
  std::vector<uint8_t> rgba;
};

Decoded Decode(const std::vector<uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw std::runtime_error(image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  Decoded decoded{static_cast<int32_t>(image.width), static_cast<int32_t>(image.height),
                  file.at(24), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  return decoded;
}

// Pixel (x, y) of a test picture: a different value for nearby pixels.
uint8_t Pattern(int32_t x, int32_t y, int32_t channel) {
  // Unsigned, so that large coordinates wrap rather than overflow.
  return static_cast<uint8_t>(static_cast<uint32_t>(x) * 37u + static_cast<uint32_t>(y) * 101u +
                              static_cast<uint32_t>(channel) * 59u);
}

class TrueColourPng : public ::testing::TestWithParam<int32_t> {};

// Rows pulled one at a time come back as they were given, alpha included.
TEST_P(TrueColourPng, ReadsBackPixelForPixel) {
  const int32_t channels = GetParam();
  const RowSource rows{7, 5, channels, [channels](int32_t y, uint8_t* row) {
                         for (int32_t x = 0; x < 7; ++x) {
                           for (int32_t c = 0; c < channels; ++c) {
                             row[x * channels + c] = Pattern(x, y, c);
                           }
                         }
                       }};
  const Decoded png = Decode(EncodePng(rows));
  ASSERT_EQ(png.width, 7);
  ASSERT_EQ(png.height, 5);
  EXPECT_EQ(png.bitDepth, 8);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      const uint8_t* pixel = png.rgba.data() + (y * 7 + x) * 4;
      for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(pixel[c], Pattern(x, y, c)) << x << ", " << y;
      ASSERT_EQ(pixel[3], channels == 4 ? Pattern(x, y, 3) : 255) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RgbAndRgba, TrueColourPng, ::testing::Values(3, 4));

struct PaletteCase {
  size_t colours;
  int bitDepth;  // as few bits as the palette needs
};

std::ostream& operator<<(std::ostream& out, const PaletteCase& c) {
  return out << c.colours << " colours";
}

class IndexedPng : public ::testing::TestWithParam<PaletteCase> {};

// Indices of any palette size come back as their colours, packed into as
// few bits as the palette needs, alphas included.
TEST_P(IndexedPng, ReadsBackAsThePaletteColours) {
  const PaletteCase c = GetParam();
  PngPalette palette;
  palette.alpha = true;
  for (size_t i = 0; i < c.colours; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette.colours.push_back({v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 7),
                               static_cast<uint8_t>(i % 3 == 0 ? 255 : 128)});
  }
  const auto indexAt = [&c](int32_t x, int32_t y) {
    return static_cast<uint8_t>(static_cast<size_t>(x * 3 + y) % c.colours);
  };
  const RowSource indices{13, 4, 1, [&indexAt](int32_t y, uint8_t* row) {
                            for (int32_t x = 0; x < 13; ++x) row[x] = indexAt(x, y);
                          }};
  const Decoded png = Decode(EncodeIndexedPng(indices, palette));
  EXPECT_EQ(png.bitDepth, c.bitDepth);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 13; ++x) {
      const std::array<uint8_t, 4>& colour = palette.colours[indexAt(x, y)];
      const uint8_t* pixel = png.rgba.data() + (y * 13 + x) * 4;
      ASSERT_EQ((std::array<uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), colour)
          << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IndexedPng,
                         ::testing::Values(PaletteCase{2, 1}, PaletteCase{3, 2}, PaletteCase{5, 4},
                                           PaletteCase{16, 4}, PaletteCase{17, 8},
                                           PaletteCase{256, 8}));

TEST(EncodePng, RefusesRowsItCannotWrite) {
  const auto zeros = [](int32_t, uint8_t*) {};
  EXPECT_THROW(EncodePng(RowSource{2, 2, 2, zeros}), std::runtime_error);
  EXPECT_THROW(EncodeIndexedPng(RowSource{2, 2, 1, zeros}, PngPalette{}), std::runtime_error);
  // libpng's own refusal, a picture without pixels, comes out as an exception.
  EXPECT_THROW(EncodePng(RowSource{0, 2, 3, zeros}), std::runtime_error);
}

// A picture for the smallest compression, drawn by `pixel(x, y, channel)`.
struct SmallestCase {
  const char* name;
  int32_t width, height, channels;
  uint8_t (*pixel)(int32_t x, int32_t y, int32_t channel);
};

std::ostream& operator<<(std::ostream& out, const SmallestCase& c) {
  return out << c.name;
}

class SmallestPng : public ::testing::TestWithParam<SmallestCase> {};

// The smallest of the trials shows the default file's pixels in no more
// bytes. It is the same file however many threads compress the trials and
// whether their files are held in memory or the smallest is made again; the
// rows are pulled on the calling thread alone, each once for all the trials
// (and once for the palette picture, and once to make it again).
TEST_P(SmallestPng, TheSameBytesWhateverRunsTheTrialsFromRowsPulledOnceATry) {
  const SmallestCase& c = GetParam();
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int64_t> pulls{0};
  std::atomic<bool> pulledElsewhere{false};
  const RowSource rows{c.width, c.height, c.channels, [&](int32_t y, uint8_t* row) {
                         ++pulls;
                         if (std::this_thread::get_id() != caller) pulledElsewhere = true;
                         for (int32_t x = 0; x < c.width; ++x) {
                           for (int32_t k = 0; k < c.channels; ++k) {
                             row[x * c.channels + k] = c.pixel(x, y, k);
                           }
                         }
                       }};
  const std::vector<uint8_t> plain = EncodePng(rows);
  pulls = 0;
  const std::vector<uint8_t> smallest = EncodePng(rows, CompressionEffort::Smallest);
  EXPECT_LE(pulls, 2 * c.height);
  EXPECT_LE(smallest.size(), plain.size());
  EXPECT_EQ(Decode(smallest).rgba, Decode(plain).rgba);
  constexpr size_t kHeld = size_t{64} << 20;
  for (const TrialWork work : {TrialWork{kHeld, 0}, TrialWork{kHeld, 1}, TrialWork{kHeld, 3},
                               TrialWork{0, 0}, TrialWork{0, 2}}) {
    SCOPED_TRACE(testing::Message()
                 << work.heldBytes << " bytes held, " << work.helpers << " helpers");
    pulls = 0;
    EXPECT_EQ(
        CollectBytes([&](const ByteSink& out) { EncodeSmallestPng(rows, nullptr, out, work); }),
        smallest);
    EXPECT_LE(pulls, (work.heldBytes == 0 ? 3 : 2) * c.height);
  }
  EXPECT_FALSE(pulledElsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SmallestPng,
    ::testing::Values(
        // More colours than a palette holds, every other row repeated.
        SmallestCase{"ManyColours", 40, 30, 3,
                     [](int32_t x, int32_t y, int32_t k) { return Pattern(x, y / 2, k); }},
        // Exactly 256 colours, and one more.
        SmallestCase{"AllOfAPalette", 64, 4, 3,
                     [](int32_t x, int32_t y, int32_t k) {
                       return static_cast<uint8_t>(k == 0 ? x + 64 * y : k * 40);
                     }},
        SmallestCase{"OneMoreThanAPalette", 257, 1, 3,
                     [](int32_t x, int32_t, int32_t k) {
                       return static_cast<uint8_t>(k == 0 ? x : k == 1 ? x / 256 : 7);
                     }},
        // A few colours, some of them see-through, in runs and repeated rows.
        SmallestCase{"FewColoursWithAlpha", 48, 20, 4,
                     [](int32_t x, int32_t y, int32_t k) {
                       const int32_t colour = (x / 3 + y / 4) % 5;
                       return static_cast<uint8_t>(k == 3 ? 255 - colour * 60 : colour * 50 + k);
                     }},
        // Pictures of several bands of rows, which threads compress side by
        // side: many colours, and few (tried as a palette picture too).
        SmallestCase{"ManyColoursInBands", 1500, 100, 3,
                     [](int32_t x, int32_t y, int32_t k) { return Pattern(x / 2, y / 3, k); }},
        // Rows wider than a band, each band a row that repeats the one above
        // in the band before.
        SmallestCase{"RepeatedRowsInBandsOfTheirOwn", 50000, 4, 3,
                     [](int32_t x, int32_t, int32_t k) {
                       return Pattern(static_cast<int32_t>(int64_t{x} * x / 7), 0, k);
                     }},
        SmallestCase{"FewColoursInBands", 1500, 60, 4,
                     [](int32_t x, int32_t y, int32_t k) {
                       const int32_t colour = (x / 7 + y / 5 + x * y / 900) % 9;
                       return static_cast<uint8_t>(k == 3 ? 255 - colour * 20 : colour * 25 + k);
                     }}),
    [](const ::testing::TestParamInfo<SmallestCase>& param) {
      return std::string(param.param.name);
    });

// A palette picture's trials too: the same bytes held or made again.
TEST(SmallestPng, IndexedTheSameBytesHeldOrMadeAgain) {
  PngPalette palette;
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<uint8_t>(i * 16);
    palette.colours.push_back({v, static_cast<uint8_t>(255 - v), 9, 255});
  }
  const RowSource indices{30, 12, 1, [](int32_t y, uint8_t* row) {
                            for (int32_t x = 0; x < 30; ++x) {
                              row[x] = static_cast<uint8_t>((x / 2 + y / 3) % 16);
                            }
                          }};
  const std::vector<uint8_t> held = EncodeIndexedPng(indices, palette, CompressionEffort::Smallest);
  EXPECT_EQ(held, CollectBytes([&](const ByteSink& out) {
              EncodeSmallestPng(indices, &palette, out, {0, 0});
            }));
  EXPECT_LE(held.size(), EncodeIndexedPng(indices, palette).size());
  EXPECT_EQ(Decode(held).rgba, Decode(EncodeIndexedPng(indices, palette)).rgba);
}

// A row that cannot be made (an export stopped) stops the trials however
// many threads run them, and its error comes out.
TEST(SmallestPng, ARowThatFailsStopsTheTrials) {
  for (const size_t helpers : {size_t{0}, size_t{3}}) {
    SCOPED_TRACE(testing::Message() << helpers << " helpers");
    const RowSource rows{1000, 300, 3, [](int32_t y, uint8_t* row) {
                           if (y == 150) throw std::runtime_error("stopped at row 150");
                           for (int32_t x = 0; x < 3000; ++x) row[x] = Pattern(x, y, 0);
                         }};
    try {
      CollectBytes([&](const ByteSink& out) {
        EncodeSmallestPng(rows, nullptr, out, {size_t{64} << 20, helpers});
      });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "stopped at row 150");
    }
  }
}

}  // namespace
}  // namespace torvelin
