/*
 * Pins down the bytes EncodeBmp writes, first as one small file compared whole with a literal,
 * then through a table of sizes where only the length and dimension fields are read back. U32At
 * decodes those fields without help from the encoder, and the expected row lengths are written out
 * by hand, so the padding rule is checked and not repeated.
 */
#include "formats/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace torvelin {
namespace {

TEST(EncodeBmp, SmallImageByteByByte) {
  // 3 pixels of 3 bytes: every row needs 3 bytes of padding.
  Image24 image(3, 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t i = 0; i < 9; ++i) image.Row(y)[i] = static_cast<uint8_t>(10 * y + i + 1);
  }
  // 54 header bytes and two rows of 9 + 3 bytes make the 78 in the file header; the rows alone are
  // the 24 image bytes.
  const std::vector<uint8_t> expected = {
      'B', 'M', 78, 0,  0,  0,  0,  0,  0,  0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0,  3,  0,  0,  0,  2,  0, 0,  0, 1, 0,
      24,  0,                           // size, width, height, planes, bpp
      0,   0,   0,  0,  24, 0,  0,  0,  // BI_RGB, image bytes
      0,   0,   0,  0,  0,  0,  0,  0,  0,  0, 0,  0, 0, 0,
      0,   0,                                          // resolution, colours
      11,  12,  13, 14, 15, 16, 17, 18, 19, 0, 0,  0,  // bottom row first
      1,   2,   3,  4,  5,  6,  7,  8,  9,  0, 0,  0,  // then the top row
  };
  EXPECT_EQ(EncodeBmp(image), expected);
}

// Little-endian; each byte is widened before its shift, since 24 places could overflow an int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

struct SizeCase {
  int32_t width;
  int32_t height;
  // Width times 3, rounded up to a multiple of 4: 5 pixels take 15 bytes, so 16.
  uint32_t paddedRow;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
  return out << c.width << " x " << c.height;
}

class EncodeBmpSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EncodeBmpSize, HeaderSizesMatchThePaddedRows) {
  const SizeCase c = GetParam();
  const std::vector<uint8_t> bytes = EncodeBmp(Image24(c.width, c.height));
  const uint32_t imageBytes = c.paddedRow * static_cast<uint32_t>(c.height);
  // Fatal, because U32At indexes without a bounds check.
  ASSERT_EQ(bytes.size(), 54u + imageBytes);
  EXPECT_EQ(U32At(bytes, 2), 54u + imageBytes);
  EXPECT_EQ(U32At(bytes, 18), static_cast<uint32_t>(c.width));
  EXPECT_EQ(U32At(bytes, 22), static_cast<uint32_t>(c.height));
  EXPECT_EQ(U32At(bytes, 34), imageBytes);
}

// The last case has 98304 * 256 = 25165824 image bytes, enough to reach the fourth byte of the
// size fields.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodeBmpSize,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{2, 3, 8}, SizeCase{4, 1, 12},
                                           SizeCase{5, 2, 16}, SizeCase{1024, 64, 3072},
                                           SizeCase{32768, 256, 98304}));

}  // namespace
}  // namespace torvelin
