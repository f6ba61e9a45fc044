/*
 * Pins down the diffusion pass through its visible effects: which address each neighbour number
 * gives, that the pass only rearranges the field's bytes, and how far it moves the generator. Each
 * Diffuse test fills a field, runs one pass and compares the cells or generator state left behind.
 * An extra or missing draw would shift every number taken from that generator afterwards.
 */
#include "engine/diffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/errors.h"
#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

HeatField Numbered(int32_t w, int32_t h) {
  HeatField field(w, h);
  // Seven is odd, so the first 256 cells get distinct bytes: 1, 8, 15 and so on, with cell 37
  // wrapping from 260 to 4.
  for (size_t i = 0; i < field.Size(); ++i) field.Data()[i] = static_cast<uint8_t>(i * 7 + 1);
  return field;
}

TEST(Diffusion, GetAddrNumbersTheNeighbourhoodRowByRow) {
  const int32_t w = 10;
  // The centre is cell 54, so neighbour 0 is 43, neighbour 4 is the centre itself and neighbour 8
  // is 65.
  const int64_t center = 5 * w + 4;
  const int64_t expected[9] = {center - w - 1, center - w, center - w + 1,
                               center - 1,     center,     center + 1,
                               center + w - 1, center + w, center + w + 1};
  for (int32_t n = 0; n < 9; ++n) EXPECT_EQ(GetAddr(n, center, w), expected[n]);
  for (const int32_t bad : {-1, 9, 1000}) {
    try {
      GetAddr(bad, center, w);
      FAIL();
    } catch (const EngineError& e) {
      EXPECT_EQ(std::string(e.what()), "GetAddr: " + std::to_string(bad) + " is out of range");
    }
  }
}

TEST(Diffusion, OnlySwapsAndDrawsTwicePerCell) {
  // Edge sizes included: the pass must stay inside the field on all of them.
  const int32_t sizes[] = {1, 2, 3, 5, 6, 7, 64};
  for (const int32_t w : sizes) {
    for (const int32_t h : sizes) {
      HeatField field = Numbered(w, h);
      std::vector<uint8_t> before(field.Cells().begin(), field.Cells().end());
      RandomGenerator g;
      g.RandSeed = 12345;
      Diffuse(field, g);
      std::vector<uint8_t> after(field.Cells().begin(), field.Cells().end());
      // Sorting discards positions, so equality means no value was lost, duplicated or altered.
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(before, after) << w << "x" << h;
      // A 3 x 5 field has 3 * 2 = 6 visited cells and costs 12 draws; width 1 or height below 3
      // costs none.
      const int64_t cells = int64_t{std::max(h - 2, 0)} * std::max(w - 1, 0);
      EXPECT_EQ(g.RandSeed, testing::StateAfter(12345, static_cast<uint64_t>(2 * cells)))
          << w << "x" << h;
    }
  }
}

TEST(Diffusion, UniformFieldIsUnchanged) {
  HeatField field(16, 9);
  std::fill(field.Cells().begin(), field.Cells().end(), uint8_t{77});
  RandomGenerator g;
  Diffuse(field, g);
  EXPECT_TRUE(
      std::all_of(field.Cells().begin(), field.Cells().end(), [](uint8_t v) { return v == 77; }));
}

TEST(Diffusion, RightEdgeWrapsToTheStartOfTheRowTwoBelow) {
  // On 3 x 4, (0, 3) is neighbour 8 of (2, 1). The only way its value can reach
  // row 0 within one pass is that swap: later cells cannot reach row 0.
  const int32_t w = 3, h = 4;
  bool reachedTopRow = false;
  for (uint32_t seed = 0; seed < 2000 && !reachedTopRow; ++seed) {
    HeatField field = Numbered(w, h);
    // The twelve cells hold distinct values, so finding this byte in row 0 identifies the cell it
    // came from.
    const uint8_t marker = field.At(0, h - 1);
    RandomGenerator g;
    g.RandSeed = seed;
    Diffuse(field, g);
    for (int32_t x = 0; x < w; ++x) reachedTopRow |= field.At(x, 0) == marker;
  }
  EXPECT_TRUE(reachedTopRow);
}

}  // namespace
}  // namespace torvelin
