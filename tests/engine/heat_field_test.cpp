/*
 * Checks PlotHot through both of its effects, the cell it writes and the generator state it
 * advances, because a plotted cell costs one draw and a rejected one costs none. The size check
 * and the engine test cover allocation: StartAnimation allocates the field first, and a later
 * request must leave it alone.
 */
#include "engine/heat_field.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/errors.h"
#include "tests/support/engine_access.h"

namespace torvelin {
namespace {

TEST(HeatField, PlotHotOutsideTheDrawableAreaChangesNothingAndDrawsNothing) {
  struct Case {
    int32_t x, y;
  };
  const int32_t w = 8, h = 7;
  // With w = 8 and h = 7 the drawable cells are x 1..6 and y 1..4: one border row on top but two
  // at the bottom, y 5 and 6.
  const Case outside[] = {{0, 3}, {w - 1, 3}, {3, 0}, {3, h - 2}, {3, h - 1}, {-5, 3}, {3, 99}};
  for (const auto& c : outside) {
    HeatField field(w, h);
    RandomGenerator g;
    g.RandSeed = 42;
    field.PlotHot(c.x, c.y, g);
    EXPECT_EQ(g.RandSeed, 42u) << c.x << "," << c.y;
    EXPECT_TRUE(
        std::all_of(field.Cells().begin(), field.Cells().end(), [](uint8_t v) { return v == 0; }));
  }
}

TEST(HeatField, PlotHotInsideWritesOnly254Or255WhateverTheOldValue) {
  HeatField field(8, 7);
  RandomGenerator g;
  int hot255 = 0;
  for (int old = 0; old < 256; ++old) {
    for (int32_t y = 1; y <= 4; ++y) {
      for (int32_t x = 1; x <= 6; ++x) {
        field.At(x, y) = static_cast<uint8_t>(old);
        // A step s * 134775813 + 1 can't return s, as s * 134775812 is even, so an unchanged state
        // means no draw.
        const uint32_t before = g.RandSeed;
        field.PlotHot(x, y, g);
        EXPECT_NE(g.RandSeed, before);
        EXPECT_TRUE(field.At(x, y) == 254 || field.At(x, y) == 255);
        hot255 += field.At(x, y) == 255;
      }
    }
  }
  EXPECT_GT(hot255, 0);
}

TEST(HeatField, RejectsEmptySizes) {
  EXPECT_THROW(HeatField(0, 5), EngineError);
}

TEST(HeatField, SecondAllocationKeepsFieldAndContents) {
  EffectSettings settings;
  FireEngine engine(settings);
  engine.StartAnimation();
  FireEngineTestAccess::Heat(engine).At(5, 6) = 77;
  FireEngineTestAccess::AllocHeat(engine, 10, 10);
  EXPECT_EQ(engine.FieldWidth(), 64);
  EXPECT_EQ(engine.FieldHeight(), 64);
  EXPECT_EQ(engine.Heat().At(5, 6), 77);
}

}  // namespace
}  // namespace torvelin
