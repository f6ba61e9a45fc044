/*
 * Checks how lines are drawn, aged, spawned and continued from one another. Most tests compare two
 * things: the cells or end points produced, and the generator state, which reveals how many draws
 * were used. Where the result is random, a second generator with the same seed repeats the
 * expected draws in the expected order, so swapping two draws in the pool fails the test even if
 * the shape looks right.
 */
#include "engine/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

using Cell = std::pair<int32_t, int32_t>;

TEST(Lines, WalkPlotsNPointsFromTheStartCell) {
  struct Case {
    TLine line;
    std::set<Cell> cells;
    int points;  // PlotHot calls, each one draw inside the area
  };
  const Case cases[] = {
      {{1, 3, 10, 10, 13, 10}, {{10, 10}, {11, 10}, {12, 10}}, 4},  // 12 twice, 13 never
      {{1, 3, 10, 10, 11, 10}, {{10, 10}, {11, 10}}, 2},
      {{1, 3, 11, 10, 10, 10}, {{11, 10}}, 2},  // the reverse plots its start twice
      {{1, 3, 7, 7, 7, 7}, {{7, 7}}, 1},        // both ends equal: a point
      {{1, 3, 10, 10, 10, 13}, {{10, 10}, {10, 11}, {10, 12}}, 4},
  };
  for (const auto& c : cases) {
    HeatField field(64, 64);
    LinePool pool;
    TLine line = c.line;
    RandomGenerator g;
    pool.UpdateLine(line, field, g);
    std::set<Cell> hot;
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        if (field.At(x, y) != 0) hot.insert({x, y});
      }
    }
    EXPECT_EQ(hot, c.cells) << c.line.X1 << "," << c.line.Y1 << " -> " << c.line.X2 << ","
                            << c.line.Y2;
    // The set of hot cells can't show a cell plotted twice, but the generator can: 10 to 13 heats
    // three cells yet must cost four draws.
    EXPECT_EQ(g.RandSeed, testing::StateAfter(0, static_cast<uint64_t>(c.points)));
    EXPECT_EQ(line.Life, 2);
  }
}

TEST(Lines, DiesAtZeroButIsDrawnThatFrame) {
  HeatField field(64, 64);
  LinePool pool;
  // Life 1 falls to 0 in this one update, so the slot is freed in the same call that still plots
  // the start cell.
  pool.InitLine(0, 5, 5, 6, 5, 1);
  RandomGenerator g;
  pool.UpdateLines(field, g);
  EXPECT_EQ(pool.Lines()[0].Active, 0);
  EXPECT_GE(field.At(5, 5), 254);
}

TEST(Lines, CreatedOnlyIfTheyCanDieBeforeTheCycleEnds) {
  HeatField field(64, 64);
  for (int32_t frame = 1; frame <= 16; ++frame) {
    // A fresh pool and seed for every frame keep one frame's lines from counting in the next.
    LinePool pool;
    RandomGenerator g;
    pool.SpawnLines(32, 32, frame, 16, LineSettings{}, g);
    const bool any = std::any_of(pool.Lines().begin(), pool.Lines().end(),
                                 [](const TLine& l) { return l.Active != 0; });
    EXPECT_EQ(any, frame <= 12) << frame;
    // From 0 the state comes back to 0 only after 2^32 draws, so a zero here means that the late
    // frames 13 to 16 return before drawing at all.
    EXPECT_EQ(g.RandSeed == 0u, frame > 12);
  }
}

TEST(Lines, FullPoolDrawsNothing) {
  HeatField field(64, 64);
  LinePool pool;
  for (int i = 0; i < LinePool::kSlots; ++i) pool.InitLine(i, 1, 1, 2, 2, 5);
  RandomGenerator g;
  pool.SpawnLines(32, 32, 1, 16, {3000, 12, 3}, g);
  EXPECT_EQ(g.RandSeed, 0u);
}

TEST(Lines, ContinueWithoutParentTriesFortyTimesThenUsesTheCentre) {
  for (const int32_t size : {0, 1, 12, 30}) {
    HeatField field(64, 48);
    LinePool pool;
    RandomGenerator g;
    g.RandSeed = 99;
    pool.ContinueLine(32, 24, size, 3, g);
    RandomGenerator ref;
    ref.RandSeed = 99;
    // The pool is empty, so all forty picks miss, and each still costs a draw.
    for (int i = 0; i < 40; ++i) ref.Random(80);
    // The end is drawn before the start, and the start's y before its x. Each value lies in centre
    // - size + 1 to centre + size, so size 12 gives x from 21 to 44. Size 0 still makes all four
    // draws, and every one returns 0.
    const int32_t x2 = 32 + size - ref.Random(2 * size);
    const int32_t y2 = 24 + size - ref.Random(2 * size);
    const int32_t y1 = 24 + size - ref.Random(2 * size);
    const int32_t x1 = 32 + size - ref.Random(2 * size);
    const TLine& l = pool.Lines()[0];
    EXPECT_EQ(l.Active, 1);
    EXPECT_EQ(l.Life, 3);
    EXPECT_EQ(std::vector<int32_t>({l.X1, l.Y1, l.X2, l.Y2}),
              std::vector<int32_t>({x1, y1, x2, y2}))
        << size;
    EXPECT_EQ(g.RandSeed, ref.RandSeed);
    if (size == 0) {
      EXPECT_EQ(std::vector<int32_t>({l.X1, l.Y1, l.X2, l.Y2}),
                std::vector<int32_t>({32, 24, 32, 24}));
    }
  }
}

TEST(Lines, ContinuationStartsAtTheParentsEndAndPointsOutward) {
  // Parent in slot 5 ends at (40, 32): dx = 8, dy = 0 from the centre (32, 32).
  for (const int32_t size : {0, 12}) {
    HeatField field(64, 64);
    LinePool pool;
    pool.InitLine(5, 32, 32, 40, 32, 3);
    // Seed 2 is the first that fits: its next state 269551627 times 80 is 21564130160, whose high
    // word is 5.
    uint32_t seed = 0;
    // Find a seed whose first Random(80) picks slot 5.
    for (;; ++seed) {
      RandomGenerator probe;
      probe.RandSeed = seed;
      if (probe.Random(80) == 5) break;
    }
    RandomGenerator g;
    g.RandSeed = seed;
    pool.ContinueLine(32, 32, size, 4, g);
    RandomGenerator ref;
    ref.RandSeed = seed;
    ref.Random(80);
    // dist = round(sqrt(64) + 1) = 9
    const int32_t nx = ref.Random(size) + (size * 8) / 9 - size / 2;
    // For size 12, nx is 0..11 + 96 / 9 - 6 = 4..15, so the child always moves right, away from
    // the centre, while ny is -6..5. Integer division cuts 96 / 9 to 10.
    const int32_t ny = ref.Random(size) + 0 - size / 2;
    // The child takes the free slot 0; the parent stays in slot 5.
    const TLine& child = pool.Lines()[0];
    EXPECT_EQ(child.X1, 40);
    EXPECT_EQ(child.Y1, 32);
    EXPECT_EQ(child.X2, 40 + nx);
    EXPECT_EQ(child.Y2, 32 + ny);
    EXPECT_EQ(child.Life, 4);
    EXPECT_EQ(g.RandSeed, ref.RandSeed);
    if (size == 0) {
      EXPECT_EQ(child.X2, 40);
      EXPECT_EQ(child.Y2, 32);
    }
  }
}

}  // namespace
}  // namespace torvelin
