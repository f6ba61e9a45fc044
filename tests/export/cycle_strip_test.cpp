#include <gtest/gtest.h>

#include "export/cycle_render.h"
#include "tests/support/small_settings.h"

namespace torvelin {
namespace {

EffectSettings Small(int32_t seed) {
  return testing::SmallSettings(
      {.width = 24, .height = 20, .frames = 5, .seed = seed, .clear = true});
}

TEST(RenderCycleStrip, HasOneFieldPerFrameSideBySide) {
  const Image24 strip = RenderCycleStrip(Small(1), MakePalette(PaletteKind::Fire), 2);
  EXPECT_EQ(strip.Width(), 24 * 5);
  EXPECT_EQ(strip.Height(), 20);
}

// The first cycle runs from generator state 0 whatever the seed; only a strip
// that really holds a later cycle depends on the seed.
TEST(RenderCycleStrip, RecordsACycleAfterARestart) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  const Image24 seed1 = RenderCycleStrip(Small(1), palette, 2);
  EXPECT_NE(seed1, RenderCycleStrip(Small(2), palette, 2));
  // With the field cleared at each restart, every later cycle is the same.
  EXPECT_EQ(seed1, RenderCycleStrip(Small(1), palette, 3));
  EXPECT_EQ(seed1, RenderCycleStrip(Small(1), palette, 6));
}

TEST(RenderCycleStrip, RejectsTheFirstCycle) {
  EXPECT_THROW(RenderCycleStrip(EffectSettings{}, MakePalette(PaletteKind::Fire), 1),
               std::invalid_argument);
}

}  // namespace
}  // namespace torvelin
