// Sources spread along a segment (source width) and a field whose left and
// right edges meet (wrap across): the edges of both settings, and that with
// the edges joined no column, the seam included, is treated differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/cooling_filter.h"
#include "engine/diffusion.h"
#include "engine/engine.h"
#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

EffectSettings SparksOnly(int32_t width, int32_t height) {
  EffectSettings s;
  s.fieldWidth = width;
  s.fieldHeight = height;
  s.clearField = true;
  s.frames = 128;  // sparks are born until frame 117: hundreds of births
  s.linesOn = false;
  s.ringOn = false;
  s.sparkAttempts = 40;
  s.sparkSpread = 0;
  return s;
}

// The columns sparks were born at over the first frames of the second cycle,
// brought into the field.
std::set<int32_t> BirthColumns(const EffectSettings& settings, int frames) {
  FireEngine engine(settings);
  engine.StartAnimation();
  while (!engine.RestartsNext()) engine.AdvanceFrame();
  std::set<int32_t> columns;
  for (int k = 0; k < frames; ++k) {
    engine.AdvanceFrame();
    for (const TParticle& p : engine.Sparks().Particles()) {
      if (p.Active)
        columns.insert(((p.X % settings.fieldWidth) + settings.fieldWidth) % settings.fieldWidth);
    }
  }
  return columns;
}

std::vector<uint8_t> FieldAfter(const EffectSettings& settings, int frames) {
  FireEngine engine(settings);
  engine.StartAnimation();
  for (int k = 0; k < frames; ++k) engine.AdvanceFrame();
  return {engine.Heat().Cells().begin(), engine.Heat().Cells().end()};
}

// Each row turned right by `by` columns.
std::vector<uint8_t> Rolled(const std::vector<uint8_t>& cells, int32_t width, int32_t by) {
  std::vector<uint8_t> rolled(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto x = static_cast<int32_t>(i % static_cast<size_t>(width));
    const size_t row = i - static_cast<size_t>(x);
    rolled[row + static_cast<size_t>((x + by) % width)] = cells[i];
  }
  return rolled;
}

int ColumnHeat(const std::vector<uint8_t>& cells, int32_t width, int32_t x) {
  int sum = 0;
  for (size_t i = static_cast<size_t>(x); i < cells.size(); i += static_cast<size_t>(width)) {
    sum += cells[i];
  }
  return sum;
}

TEST(WideSources, EdgesOfWidthAndWrap) {
  struct Case {
    std::string name;
    std::function<void(EffectSettings&)> set;
    std::function<void(const std::set<int32_t>& born, const std::vector<uint8_t>& field,
                       const EffectSettings&)>
        check;
  };
  const Case cases[] = {
      {"width 100 %, edges apart: born along the whole row but the outermost column",
       [](EffectSettings& s) { s.sourceWidth = 100; },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>&, const EffectSettings&) {
         ASSERT_FALSE(born.empty());
         EXPECT_EQ(*born.begin(), 1);  // column 0 is skipped, as a centre there is
         EXPECT_EQ(*born.rbegin(), 63);
         EXPECT_EQ(born.size(), 63u);
       }},
      {"width 100 %, edges joined: column 0 too",
       [](EffectSettings& s) {
         s.sourceWidth = 100;
         s.wrapX = true;
       },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>&, const EffectSettings&) {
         EXPECT_EQ(born.size(), 64u);
       }},
      {"a field one cell wide, edges apart: nothing is born, nothing drawn",
       [](EffectSettings& s) {
         s.fieldWidth = 1;
         s.sourceWidth = 100;
       },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>& field, const EffectSettings&) {
         EXPECT_TRUE(born.empty());
         EXPECT_TRUE(std::all_of(field.begin(), field.end(), [](uint8_t v) { return v == 0; }));
       }},
      {"a field one cell wide, edges joined: its one column burns",
       [](EffectSettings& s) {
         s.fieldWidth = 1;
         s.sourceWidth = 100;
         s.wrapX = true;
       },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>& field, const EffectSettings&) {
         EXPECT_EQ(born, std::set<int32_t>{0});
         EXPECT_GT(ColumnHeat(field, 1, 0), 0);
       }},
      {"centre on the left border, edges apart: half the segment is outside",
       [](EffectSettings& s) {
         s.sourceCenterX = 0;
         s.sourceWidth = 50;
       },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>& field,
          const EffectSettings& s) {
         ASSERT_FALSE(born.empty());
         EXPECT_EQ(*born.begin(), 1);
         EXPECT_EQ(*born.rbegin(), 15);
         EXPECT_EQ(ColumnHeat(field, s.fieldWidth, s.fieldWidth - 1), 0);
       }},
      {"centre on the right border, edges joined: heat on both sides of the seam",
       [](EffectSettings& s) {
         s.sourceCenterX = 100;
         s.wrapX = true;
       },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>& field,
          const EffectSettings& s) {
         EXPECT_EQ(born, std::set<int32_t>{0});
         EXPECT_GT(ColumnHeat(field, s.fieldWidth, 1), 0);
         EXPECT_GT(ColumnHeat(field, s.fieldWidth, s.fieldWidth - 1), 0);
         EXPECT_EQ(ColumnHeat(field, s.fieldWidth, s.fieldWidth / 2), 0);
       }},
      {"centre on the border, no width, edges apart: skipped as always",
       [](EffectSettings& s) { s.sourceCenterX = 100; },
       [](const std::set<int32_t>& born, const std::vector<uint8_t>&, const EffectSettings&) {
         EXPECT_TRUE(born.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectSettings settings = SparksOnly(64, 64);
    c.set(settings);
    const std::set<int32_t> born = BirthColumns(settings, 100);
    c.check(born, FieldAfter(settings, 16 + 5), settings);
  }
}

// With the edges joined every column is alike: moving the centre by k columns
// moves the whole picture by k, across the seam too. Sparks, ring, both
// filters and the lift, with the centre on the edge and beside it.
TEST(WideSources, JoinedEdgesTreatEveryColumnAlike) {
  struct Case {
    bool softBlur;
    bool moveUp;
    int32_t width;
    int32_t centerFrom, centerTo;  // percent
  };
  const Case cases[] = {{false, false, 0, 50, 100},
                        {true, false, 30, 50, 0},
                        {false, true, 60, 25, 100},
                        {true, true, 100, 75, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "soft " << c.softBlur << " up " << c.moveUp << " width "
                                      << c.width << " from " << c.centerFrom);
    EffectSettings s = SparksOnly(64, 48);
    s.frames = 16;
    s.wrapX = true;
    s.ringOn = true;
    s.sparkSpread = 2;
    s.softBlur = c.softBlur;
    s.moveUp = c.moveUp;
    s.sourceWidth = c.width;
    s.decay = c.softBlur ? 600 : 300;
    s.sourceCenterX = c.centerFrom;
    const std::vector<uint8_t> from = FieldAfter(s, 16 + 7);
    s.sourceCenterX = c.centerTo;
    const std::vector<uint8_t> to = FieldAfter(s, 16 + 7);
    const int32_t shift = (64 * c.centerTo / 100 - 64 * c.centerFrom / 100 + 64) % 64;
    EXPECT_GT(ColumnHeat(to, 64, 0) + ColumnHeat(to, 64, 63), 0) << "the seam carries heat";
    EXPECT_EQ(Rolled(from, 64, shift), to);
  }
}

TEST(WideSources, JoinedFiltersWrapAHotCellAtTheSeam) {
  // One hot cell in column 0: each filter spreads it into column W-1 exactly
  // as into column 1.
  for (const bool softBlur : {false, true}) {
    HeatField field(6, 5);
    field.SetWrapsAcross(true);
    field.At(0, 2) = 200;
    std::vector<uint8_t> scratch;
    CoolField(field, {0, softBlur, false}, scratch);
    for (int32_t y = 0; y < 5; ++y) {
      EXPECT_EQ(field.At(5, y), field.At(1, y)) << "soft " << softBlur << " row " << y;
    }
    EXPECT_GT(field.At(5, 2), 0);
    EXPECT_GT(field.At(0, 2), 0);  // column 0 is computed too
  }
  HeatField one(1, 6);
  one.SetWrapsAcross(true);
  std::fill(one.Cells().begin(), one.Cells().end(), uint8_t{100});
  std::vector<uint8_t> scratch;
  CoolField(one, {0, false, false}, scratch);
  EXPECT_EQ(one.At(0, 1), 100);  // its own neighbour on both sides
}

TEST(WideSources, JoinedDiffusionVisitsEveryColumnAndKeepsTheValues) {
  HeatField field(7, 5);
  field.SetWrapsAcross(true);
  for (size_t i = 0; i < field.Size(); ++i) field.Cells()[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> before(field.Cells().begin(), field.Cells().end());
  RandomGenerator g;
  g.RandSeed = 99;
  Diffuse(field, g);
  std::vector<uint8_t> after(field.Cells().begin(), field.Cells().end());
  EXPECT_NE(before, after);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
  EXPECT_EQ(g.RandSeed, testing::StateAfter(99, 2 * 3 * 7));  // rows 1..H-2, every column
  EXPECT_EQ(GetWrappedAddr(3, 0, 1, field), 1 * 7 + 6);       // left of column 0
  EXPECT_EQ(GetWrappedAddr(8, 6, 3, field), 4 * 7 + 0);       // below right of the last
}

TEST(WideSources, PlotHotWrapsOnlyWhenTheEdgesMeet) {
  struct Case {
    bool wraps;
    int32_t x;
    int32_t plotted;  // column written, or -1
  };
  const Case cases[] = {{false, 0, -1}, {false, 9, -1}, {false, -1, -1}, {false, 4, 4},
                        {true, 0, 0},   {true, 9, 9},   {true, -1, 9},   {true, 10, 0},
                        {true, -21, 9}, {true, 1027, 7}};
  for (const Case& c : cases) {
    HeatField field(10, 6);
    field.SetWrapsAcross(c.wraps);
    RandomGenerator g;
    field.PlotHot(c.x, 2, g);
    for (int32_t x = 0; x < 10; ++x) {
      EXPECT_EQ(field.At(x, 2) != 0, x == c.plotted) << c.wraps << " " << c.x << " at " << x;
    }
    EXPECT_EQ(g.RandSeed != 0, c.plotted >= 0) << "a draw only for a plotted cell";
  }
}

TEST(WideSources, SegmentDrawsOnlyWhenItHasWidth) {
  RandomGenerator g;
  g.RandSeed = 5;
  EXPECT_EQ((SourceSpan{0, false}).DrawColumn(32, g), 32);
  EXPECT_EQ(g.RandSeed, 5u);
  const SourceSpan span{64, false};
  std::set<int32_t> columns;
  for (int k = 0; k < 2000; ++k) columns.insert(span.DrawColumn(32, g));
  EXPECT_EQ(*columns.begin(), 0);
  EXPECT_EQ(*columns.rbegin(), 63);
  EXPECT_EQ(columns.size(), 64u);
  // A line grows away from the nearest point of the segment: straight up or
  // down above it, outward beyond its ends; an endless one has no ends.
  EXPECT_EQ((SourceSpan{10, false}).NearestColumn(32, 30), 30);
  EXPECT_EQ((SourceSpan{10, false}).NearestColumn(32, 50), 36);
  EXPECT_EQ((SourceSpan{10, false}).NearestColumn(32, 2), 27);
  EXPECT_EQ((SourceSpan{64, true}).NearestColumn(32, 2000), 2000);
  EXPECT_EQ((SourceSpan{0, false}).NearestColumn(32, 50), 32);
}

}  // namespace
}  // namespace torvelin
