/*
 * Checks that a 24-bit image starts white, keeps its overlapping pixels when resized, and clips
 * whatever is drawn partly or wholly outside it. Position-coded source images are resized or
 * drawn, then each resulting pixel is compared with the source pixel that belongs there, or with
 * white.
 */
#include "render/image.h"

#include <gtest/gtest.h>

namespace torvelin {
namespace {

constexpr uint8_t kWhite = 255;

// Each pixel gets a colour from its position, so any misplaced copy shows.
Image24 Numbered(int32_t width, int32_t height, uint8_t base) {
  Image24 image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = image.Row(y) + x * 3;
      // Blue is unique per position while the width is at most 16 and the sum stays below 256. The
      // 3 x 2 source with base 100 peaks at 100 + 16 + 2 = 118, so it can't be mistaken for the
      // white background.
      pixel[0] = static_cast<uint8_t>(base + y * 16 + x);
      pixel[1] = static_cast<uint8_t>(base + 1);
      pixel[2] = static_cast<uint8_t>(base + 2);
    }
  }
  return image;
}

uint8_t Blue(const Image24& image, int32_t x, int32_t y) {
  return image.Row(y)[x * 3];
}

TEST(Image24, NewImageIsWhiteAndPacked) {
  const Image24 image(3, 2);
  // 3 x 2 pixels of 3 bytes make 18, which leaves no room for padding at the row ends.
  EXPECT_EQ(image.Pixels().size(), 18u);
  for (uint8_t byte : image.Pixels()) EXPECT_EQ(byte, kWhite);
  EXPECT_THROW(Image24(-1, 4), std::invalid_argument);
}

struct ResizeCase {
  int32_t width;
  int32_t height;
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c) {
  return out << c.width << " x " << c.height;
}

class Image24Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Image24Resize, KeepsOverlapAndFillsTheRestWhite) {
  const Image24 original = Numbered(4, 3, 0);
  Image24 image = original;
  image.Resize(GetParam().width, GetParam().height);
  ASSERT_EQ(image.Width(), GetParam().width);
  ASSERT_EQ(image.Height(), GetParam().height);
  for (int32_t y = 0; y < image.Height(); ++y) {
    for (int32_t x = 0; x < image.Width(); ++x) {
      const bool old = x < original.Width() && y < original.Height();
      for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(image.Row(y)[x * 3 + c], old ? original.Row(y)[x * 3 + c] : kWhite)
            << "x=" << x << " y=" << y << " c=" << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Image24Resize,
                         ::testing::Values(ResizeCase{4, 3}, ResizeCase{6, 3}, ResizeCase{4, 5},
                                           ResizeCase{2, 2}, ResizeCase{7, 1}, ResizeCase{1, 6},
                                           ResizeCase{0, 0}));

struct DrawCase {
  int32_t left;
  int32_t top;
};

std::ostream& operator<<(std::ostream& out, const DrawCase& c) {
  return out << "at " << c.left << ", " << c.top;
}

class Image24Draw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(Image24Draw, CopiesTheVisiblePartOnly) {
  const Image24 source = Numbered(3, 2, 100);
  Image24 target(5, 4);
  const DrawCase c = GetParam();
  target.Draw(source, c.left, c.top);
  for (int32_t y = 0; y < target.Height(); ++y) {
    for (int32_t x = 0; x < target.Width(); ++x) {
      // The subtraction is done in 64 bits because x - INT32_MIN doesn't fit in 32.
      const int64_t sx = int64_t{x} - c.left;
      const int64_t sy = int64_t{y} - c.top;
      const bool covered = sx >= 0 && sx < source.Width() && sy >= 0 && sy < source.Height();
      // The narrowing casts run only when covered is true, so sx and sy are then small source
      // coordinates.
      EXPECT_EQ(Blue(target, x, y),
                covered ? Blue(source, static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : kWhite)
          << "x=" << x << " y=" << y;
    }
  }
}

// At 4, 3 only the source's first pixel shows, and at -2, -1 only its last. The next three
// positions lie just past the left, right and bottom edges, and the extreme ones would overflow a
// 32-bit left + width.
INSTANTIATE_TEST_SUITE_P(Positions, Image24Draw,
                         ::testing::Values(DrawCase{0, 0}, DrawCase{2, 2}, DrawCase{4, 3},
                                           DrawCase{-2, -1}, DrawCase{-3, 0}, DrawCase{5, 0},
                                           DrawCase{0, 4}, DrawCase{INT32_MAX, INT32_MAX},
                                           DrawCase{INT32_MIN, INT32_MIN}));

}  // namespace
}  // namespace torvelin
