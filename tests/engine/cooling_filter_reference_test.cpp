// The vectorised cooling filter against the plain filter it replaced, kept
// here as the reference: per cell over every sum and decay, and whole fields
// of random heat over a table of sizes and every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/cooling_filter.h"
#include "engine/errors.h"

namespace torvelin {
namespace {

// Clamping has to come before the narrowing: a bare cast would turn 318 into 62 and -10 into 246.
uint8_t ClampToByte(int32_t v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Picks neighbour columns for a row of width cells, with the wrap choice fixed at compile time.
// When the sides are joined, every column is computed and columns 0 and width - 1 are neighbours.
// Otherwise computing starts at column 1, so Left never yields -1.
template <bool kWraps>
struct ReferenceColumns {
  int32_t width;
  int32_t First() const { return kWraps ? 0 : 1; }
  int32_t Left(int32_t x) const { return kWraps && x == 0 ? width - 1 : x - 1; }
  // Without wrapping, the last column yields x + 1 = width, which in the row-major array is the
  // first cell of the next row. On width 8, Right(7) is 8 when open and 0 when joined.
  int32_t Right(int32_t x) const { return kWraps && x == width - 1 ? 0 : x + 1; }
};

// Sums five cells but divides by 4, so even heat grows: at decay 0, 5 * 100 / 4 = 125. Rows 0 and
// h - 1 are not written. The buffers c and s must be distinct, because later cells still read the
// old heat of earlier ones.
template <bool kWraps>
void ReferenceSoftBlur(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  const ReferenceColumns<kWraps> columns{w};
  for (int32_t y = 1; y <= h - 2; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = columns.First(); x <= w - 1; ++x) {
      const int32_t l = columns.Left(x);
      const int32_t r = columns.Right(x);
      const int32_t sum = up[x] + mid[l] + mid[x] + mid[r] + down[x];
      // The subtraction must be signed, since decay can exceed the sum. Division truncates towards
      // zero, so -3 / 4 is 0, while -1000 / 4 = -250 is clamped to 0.
      out[x] = ClampToByte((sum - decay) / 4);
    }
  }
}

template <bool kWraps>
void ReferenceNineCell(const uint8_t* c, uint8_t* s, int32_t w, int32_t h, int32_t decay) {
  const ReferenceColumns<kWraps> columns{w};
  // Stops one row sooner than the soft blur. At the open right edge down[r] is down[w], a cell of
  // row y + 2; with y = h - 2 that would be index h * w, one past the array.
  for (int32_t y = 1; y <= h - 3; ++y) {
    const uint8_t* up = c + (y - 1) * w;
    const uint8_t* mid = c + y * w;
    const uint8_t* down = c + (y + 1) * w;
    uint8_t* out = s + y * w;
    for (int32_t x = columns.First(); x <= w - 1; ++x) {
      const int32_t l = columns.Left(x);
      const int32_t r = columns.Right(x);
      // The weights add up to the divisor 14, so at decay 0 an evenly hot area keeps its heat.
      const int32_t sum = up[l] + 2 * up[x] + up[r] + 2 * mid[l] + 2 * mid[x] + 2 * mid[r] +
                          down[l] + 2 * down[x] + down[r];
      out[x] = ClampToByte((sum - decay) / 14);
    }
  }
}

// The filter as it was written first: into a zeroed copy, then copied back or
// lifted six rows.
void ReferenceCoolField(HeatField& field, const CoolingOptions& options) {
  const int32_t w = field.Width();
  const int32_t h = field.Height();
  // The zeros matter: rows and columns the filter skips reach the field from here as 0.
  std::vector<uint8_t> scratch(field.Size(), 0);
  const auto filter =
      options.softBlur ? (field.WrapsAcross() ? ReferenceSoftBlur<true> : ReferenceSoftBlur<false>)
                       : (field.WrapsAcross() ? ReferenceNineCell<true> : ReferenceNineCell<false>);
  filter(field.Data(), scratch.data(), w, h, options.decay);
  if (options.moveUp) {
    // The field has only been read up to this point, so the throw leaves it unchanged.
    if (h < kLiftRows) throw EngineError(LiftProblem(h));
    // Row y + kLiftRows lands on row y, and the last kLiftRows rows of the field keep their heat
    // from before the call. When h equals kLiftRows, nothing is copied.
    std::copy(scratch.begin() + kLiftRows * w, scratch.end(), field.Data());
  } else {
    std::copy(scratch.begin(), scratch.end(), field.Data());
  }
}

TEST(CoolingFilterReference, EveryCellSumAndDecayCoolsAsTheTruncatingDivision) {
  const SettingRange decays = RangeOf(&EffectSettings::decay);
  for (const bool softBlur : {true, false}) {
    const int32_t divisor = softBlur ? 4 : 14;
    // The largest sums are 5 * 255 = 1275 and 14 * 255 = 3570, so the uint16_t casts below lose
    // nothing.
    const int32_t maxSum = (softBlur ? 5 : 14) * 255;
    int64_t mismatches = 0;
    std::string first;
    for (int32_t decay = decays.min; decay <= decays.max; ++decay) {
      for (int32_t sum = 0; sum <= maxSum; ++sum) {
        const auto s = static_cast<uint16_t>(sum), d = static_cast<uint16_t>(decay);
        const uint8_t fast = softBlur ? SoftBlurHeat(s, d) : NineCellHeat(s, d);
        const uint8_t expected = ClampToByte((sum - decay) / divisor);
        // The increment runs only on a mismatch, so all mismatches are counted but only the first
        // is described, giving one failure message per filter.
        if (fast != expected && mismatches++ == 0) {
          first = "sum " + std::to_string(sum) + " decay " + std::to_string(decay) + ": " +
                  std::to_string(fast) + ", expected " + std::to_string(expected);
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << (softBlur ? "soft blur, " : "nine-cell, ") << "first " << first;
  }
}

// Random heat in one of three mixes: any byte; only 0 and 255, so that sums
// reach both ends; mostly hot, near the clamp at 255.
HeatField RandomField(int32_t w, int32_t h, bool wraps, std::mt19937& bits) {
  HeatField field(w, h);
  field.SetWrapsAcross(wraps);
  const auto mix = static_cast<uint32_t>(bits() % 3);
  for (uint8_t& cell : field.Cells()) {
    const auto b = static_cast<uint32_t>(bits());
    // Each mix uses the top bits of one draw: b >> 24 spans 0..255, b >> 31 is 0 or 1 and so gives
    // 0 or 255, and b >> 29 is 0..7 and so gives 248..255.
    cell = mix == 0   ? static_cast<uint8_t>(b >> 24)
           : mix == 1 ? static_cast<uint8_t>((b >> 31) * 255)
                      : static_cast<uint8_t>(255 - (b >> 29));
  }
  return field;
}

TEST(CoolingFilterReference, RandomFieldsOfEverySizeKindMatchThePlainFilter) {
  struct Size {
    int32_t w, h;
  };
  // Tiny fields, both sides of the 16-cell vector block, odd widths, the
  // default and the largest field.
  const Size sizes[] = {{1, 1},  {1, 3},   {2, 2},   {3, 3},   {3, 7},    {2, 9},
                        {7, 6},  {15, 8},  {16, 6},  {17, 9},  {18, 12},  {31, 10},
                        {33, 7}, {47, 13}, {64, 64}, {65, 31}, {256, 256}};
  const SettingRange decays = RangeOf(&EffectSettings::decay);
  std::mt19937 bits(20261214);
  std::vector<uint8_t> scratch(5, 77);  // stale and too small: must not show
  for (const Size size : sizes) {
    const bool large = size.w * size.h > 64 * 64;
    // Every decay on every field but the largest, which takes a spread of them.
    for (int32_t decay = decays.min; decay <= decays.max; decay += large ? 97 : 1) {
      for (int option = 0; option < 8; ++option) {
        // The three bits of option cover all eight combinations; option 5, for example, is soft
        // blur on joined sides without a lift.
        const bool softBlur = option & 1, moveUp = option & 2, wraps = option & 4;
        const CoolingOptions options{decay, softBlur, moveUp};
        const HeatField start = RandomField(size.w, size.h, wraps, bits);
        HeatField expected = start;
        HeatField fast = start;
        // Both filters must refuse the lift, and CoolField must also leave the field as it found
        // it.
        if (moveUp && size.h < kLiftRows) {
          EXPECT_THROW(ReferenceCoolField(expected, options), EngineError);
          EXPECT_THROW(CoolField(fast, options, scratch), EngineError);
          EXPECT_EQ(fast, start);
          continue;
        }
        ReferenceCoolField(expected, options);
        // One scratch vector serves all cases, so each call meets whatever the earlier sizes and
        // options left in it.
        CoolField(fast, options, scratch);
        ASSERT_EQ(fast, expected) << size.w << "x" << size.h << " decay " << decay << " soft "
                                  << softBlur << " lift " << moveUp << " wraps " << wraps;
      }
    }
  }
}

TEST(CoolingFilterReference, DecayOutsideItsRangeIsRefusedByName) {
  std::vector<uint8_t> scratch;
  // The values -1 and 1001 lie just outside the range. The lift is off and the field has 8 rows,
  // so the height error cannot be the one caught.
  for (const int32_t decay : {-1, 1001, 70000}) {
    HeatField field(8, 8);
    try {
      CoolField(field, {decay, false, false}, scratch);
      FAIL() << "no error for decay " << decay;
    } catch (const EngineError& e) {
      EXPECT_NE(
          std::string(e.what()).find("decay " + std::to_string(decay) + " is outside 0..1000"),
          std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace torvelin
