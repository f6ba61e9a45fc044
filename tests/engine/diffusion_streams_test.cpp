// The diffusion pass computes its draws side by side, several generator steps
// apart; these tests hold it to the one-draw-at-a-time pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/diffusion.h"
#include "engine/random.h"
#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

TEST(GeneratorJump, LandsWhereSteppingOneByOneDoes) {
  const uint32_t starts[] = {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu};
  const uint64_t steps[] = {0, 1, 2, 7, 8, 9, 255, 256, 510, 512, 4097, 129540};
  for (const uint32_t start : starts) {
    for (const uint64_t n : steps) {
      EXPECT_EQ(GeneratorJump::Over(n).Apply(start), testing::StateAfter(start, n))
          << "from " << start << " over " << n;
    }
  }
  // Jumps compose in either order, as steps of one generator do.
  const GeneratorJump a = GeneratorJump::Over(37), b = GeneratorJump::Over(1000);
  EXPECT_EQ(a.After(b).Apply(5u), GeneratorJump::Over(1037).Apply(5u));
  EXPECT_EQ(b.After(a).Apply(5u), GeneratorJump::Over(1037).Apply(5u));
}

struct FieldCase {
  int32_t width;
  int32_t height;
};

std::string Name(const FieldCase& c, bool wraps, uint32_t seed) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + (wraps ? " joined" : " plain") +
         " seed " + std::to_string(seed);
}

TEST(DiffusionStreams, MatchesTheReferenceCellForCellAndInTheGeneratorState) {
  const FieldCase cases[] = {// Fields too small for any cell to take a turn, or for a run between
                             // the edges; the last cell's skipped swap on the smallest ones.
                             {1, 1},
                             {1, 2},
                             {1, 3},
                             {1, 4},
                             {2, 1},
                             {2, 2},
                             {2, 3},
                             {2, 4},
                             {3, 1},
                             {3, 2},
                             {3, 3},
                             {3, 4},
                             {4, 3},
                             {1, 64},
                             {64, 1},
                             {64, 2},
                             {2, 64},
                             // Widths around the number of lanes, odd widths, the defaults and the
                             // largest field; rows longer than one buffer of draws, and several.
                             {7, 5},
                             {8, 8},
                             {9, 9},
                             {15, 6},
                             {17, 11},
                             {33, 9},
                             {64, 64},
                             {127, 31},
                             {255, 3},
                             {256, 256},
                             {257, 4},
                             {258, 5},
                             {600, 7}};
  std::mt19937 draw(20261214);  // fixed: the same seeds and fields every run
  for (const FieldCase& c : cases) {
    for (const bool wraps : {false, true}) {
      for (int repeat = 0; repeat < 4; ++repeat) {
        const uint32_t seed = repeat == 0   ? 0u
                              : repeat == 1 ? 0xFFFFFFFFu
                                            : static_cast<uint32_t>(draw());
        HeatField fast(c.width, c.height);
        fast.SetWrapsAcross(wraps);
        for (uint8_t& cell : fast.Cells()) cell = static_cast<uint8_t>(draw());
        HeatField reference = fast;
        RandomGenerator fastRandom, referenceRandom;
        fastRandom.RandSeed = referenceRandom.RandSeed = seed;
        // Three passes in a row: each starts where the last left the generator.
        for (int pass = 0; pass < 3; ++pass) {
          Diffuse(fast, fastRandom);
          DiffuseReference(reference, referenceRandom);
          ASSERT_EQ(fast.Cells().size(), reference.Cells().size());
          ASSERT_TRUE(fast == reference) << Name(c, wraps, seed) << " pass " << pass;
          ASSERT_EQ(fastRandom.RandSeed, referenceRandom.RandSeed)
              << Name(c, wraps, seed) << " pass " << pass;
        }
      }
    }
  }
}

TEST(DiffusionStreams, LastCellSwapsUnlessItsDrawLeavesTheField) {
  // On 3 x 3 only cells (1, 1) and (2, 1) take a turn; (2, 1) is the last,
  // and its neighbour 8 is one past the field. Seeds are looked for that make
  // it draw 8 (the swap is skipped) and that make it swap two distinct cells.
  bool skipped = false, swapped = false;
  for (uint32_t seed = 0; seed < 5000 && !(skipped && swapped); ++seed) {
    RandomGenerator probe;
    probe.RandSeed = testing::StateAfter(seed, 2);  // past cell (1, 1)
    const int32_t a = probe.Random(9), b = probe.Random(9);
    const bool leaves = a == 8 || b == 8;
    if (leaves ? skipped : (swapped || a == b)) continue;
    HeatField fast(3, 3);
    for (size_t i = 0; i < fast.Size(); ++i) fast.Data()[i] = static_cast<uint8_t>(10 + i);
    HeatField reference = fast;
    RandomGenerator fastRandom, referenceRandom;
    fastRandom.RandSeed = referenceRandom.RandSeed = seed;
    Diffuse(fast, fastRandom);
    DiffuseReference(reference, referenceRandom);
    EXPECT_TRUE(fast == reference) << "seed " << seed;
    EXPECT_EQ(fastRandom.RandSeed, testing::StateAfter(seed, 4)) << "seed " << seed;
    (leaves ? skipped : swapped) = true;
  }
  EXPECT_TRUE(skipped);
  EXPECT_TRUE(swapped);
}

}  // namespace
}  // namespace torvelin
