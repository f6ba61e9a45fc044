/*
 * Checks the cooling filter on small fields whose results can be worked out by hand, so the
 * expected values are plain numbers rather than the output of a second filter. Each test fills a
 * field, cools it in place through one helper and compares cells. Together they fix which rows and
 * columns are computed, what the lift leaves behind, how the open right edge reads, and when a
 * lift is refused.
 */
#include "engine/cooling_filter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/errors.h"

namespace torvelin {
namespace {

HeatField Uniform(int32_t w, int32_t h, uint8_t value) {
  HeatField field(w, h);
  std::fill(field.Cells().begin(), field.Cells().end(), value);
  return field;
}

void Cool(HeatField& field, int32_t decay, bool softBlur, bool moveUp) {
  std::vector<uint8_t> scratch(3, 99);  // stale scratch must not leak into the result
  CoolField(field, {decay, softBlur, moveUp}, scratch);
}

TEST(CoolingFilter, UniformFieldWithoutLift) {
  struct Case {
    bool softBlur;
    uint8_t value;
    int32_t decay;
    uint8_t computed;
    // An offset added to the height: with h = 8, -3 makes row 5 the last computed one and -2 makes
    // it row 6.
    int32_t lastComputedRow;  // rows below stay 0
  };
  // Nine-cell heat is (14 * value - decay) / 14: for 100 and 20, 1380 / 14 truncates to 98. Soft
  // blur is (5 * value - decay) / 4: for 255 and 0, 1275 / 4 = 318 is clamped to 255.
  const Case cases[] = {
      {false, 100, 0, 100, -3}, {false, 100, 420, 70, -3}, {false, 100, 20, 98, -3},
      {false, 20, 420, 0, -3},  {true, 100, 0, 125, -2},   {true, 100, 420, 20, -2},
      {true, 255, 0, 255, -2},  {false, 0, 0, 0, -3},      {true, 0, 1000, 0, -2},
  };
  const int32_t w = 9, h = 8;
  for (const auto& c : cases) {
    HeatField field = Uniform(w, h, c.value);
    Cool(field, c.decay, c.softBlur, false);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const bool computed = y >= 1 && x >= 1 && y <= h + c.lastComputedRow;
        EXPECT_EQ(field.At(x, y), computed ? c.computed : 0)
            << "soft " << c.softBlur << " value " << int{c.value} << " decay " << c.decay << " at "
            << x << "," << y;
      }
    }
  }
}

TEST(CoolingFilter, LiftMovesASingleHotCellSixRowsUp) {
  for (const bool softBlur : {false, true}) {
    for (const uint8_t hot : {uint8_t{254}, uint8_t{255}}) {
      HeatField field(64, 64);
      field.At(10, 30) = hot;
      Cool(field, 0, softBlur, true);
      for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          // The hot cell starts in row 30, so its spread is centred on row 24 after the lift.
          const int dx = std::abs(x - 10), dy = std::abs(y - 24);
          uint8_t expected = 0;
          if (softBlur) {
            // All five cells weigh the same, and both 254 / 4 and 255 / 4 truncate to 63.
            if (dx + dy <= 1) expected = 63;
          } else if (dx <= 1 && dy <= 1) {
            // Corners have weight 1 and the rest weight 2: 254 / 14 gives 18 and 508 / 14 gives
            // 36, and 255 gives the same.
            expected = (dx == 1 && dy == 1) ? 18 : 36;
          }
          EXPECT_EQ(field.At(x, y), expected) << softBlur << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(CoolingFilter, LiftLeavesUncomputedRowsAndColumnZero) {
  for (const bool softBlur : {false, true}) {
    const int32_t w = 12, h = 16;
    HeatField field = Uniform(w, h, 200);
    Cool(field, 0, softBlur, true);
    for (int32_t x = 0; x < w; ++x) {
      // Row h - 7 receives row h - 1, which neither filter computes. Row h - 8 receives row h - 2,
      // which only the soft blur reaches, giving 5 * 200 / 4 = 250.
      EXPECT_EQ(field.At(x, h - 7), 0);
      EXPECT_EQ(field.At(x, h - 8), softBlur ? (x == 0 ? 0 : 250) : 0);
      for (int32_t y = h - 6; y < h; ++y) EXPECT_EQ(field.At(x, y), 200);
    }
    for (int32_t y = 0; y <= h - 7; ++y) EXPECT_EQ(field.At(0, y), 0);
  }
}

TEST(CoolingFilter, RightEdgeReadsTheNextRowsFirstCell) {
  // Only the first cell of row 2 is hot: it is the right neighbour of (W-1, 1).
  HeatField field(6, 6);
  field.At(0, 2) = 140;
  Cool(field, 0, false, false);
  EXPECT_EQ(field.At(5, 1), 140 * 2 / 14);  // weight 2: same row, right
  EXPECT_EQ(field.At(5, 2), 140 / 14);      // weight 1: row above, right
  EXPECT_EQ(field.At(1, 2), 140 * 2 / 14);
}

TEST(CoolingFilter, LiftOnAFieldLessThanSixRowsHighIsATypedError) {
  for (int32_t h = 1; h < 6; ++h) {
    HeatField field = Uniform(4, h, 50);
    const HeatField before = field;
    try {
      Cool(field, 0, false, true);
      FAIL() << "no error for height " << h;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find("6 rows"), std::string::npos) << e.what();
    }
  }
  // Six rows is the smallest height accepted, although no row is then left to move up.
  HeatField six = Uniform(4, 6, 50);
  EXPECT_NO_THROW(Cool(six, 0, false, true));
}

TEST(CoolingFilter, TinyFieldsComputeNothing) {
  for (int32_t w = 1; w <= 3; ++w) {
    for (int32_t h = 1; h <= 3; ++h) {
      HeatField field = Uniform(w, h, 255);
      Cool(field, 0, false, false);
      // The nine-cell filter runs from row 1 to row h - 3, so it needs at least four rows. The old
      // 255s must still be replaced by zeros.
      EXPECT_TRUE(
          std::all_of(field.Cells().begin(), field.Cells().end(), [](uint8_t v) { return v == 0; }))
          << w << "x" << h;
    }
  }
}

}  // namespace
}  // namespace torvelin
