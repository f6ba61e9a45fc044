/*
 * Drives a small player frame by frame and checks what it shows and records against images the
 * tests capture or render for themselves. Start comes before the first AdvanceFrame, and a
 * recording request waits for the next cycle to begin. The settings test never starts the player,
 * since range limits and the frame count can be read without playing.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/frame_render.h"
#include "tests/support/small_settings.h"

namespace torvelin {
namespace {

EffectSettings Small() {
  return testing::SmallSettings({.sparks = 30});
}

Image24 Rendered(const Player& player, const Palette& palette) {
  Image24 image(player.Engine().FieldWidth(), player.Engine().FieldHeight());
  RenderFrame(player.Engine().Heat(), palette, image);
  return image;
}

TEST(Player, RecordsTheNextWholeCycleOnceAndSaysWhenItIsDone) {
  Player player(Small());
  player.Start();
  player.AdvanceFrame();
  player.AdvanceFrame();
  player.RequestRecording();
  EXPECT_FALSE(player.CanRequestRecording());
  // Frames 3 and 4 of the first cycle, then the whole second cycle.
  std::vector<Image24> recorded;
  int done = 0;
  // Ten passes run four frames beyond the end of the recording, so a second finish would push done
  // above 1.
  for (int pass = 0; pass < 10; ++pass) {
    const bool finished = player.AdvanceFrame();
    const bool inSecondCycle = pass >= 2 && pass < 6;
    if (inSecondCycle) recorded.push_back(player.Frame());
    if (finished) {
      ++done;
      EXPECT_EQ(pass, 5) << "the recording ends with the last frame of the next cycle";
      EXPECT_TRUE(player.CanRequestRecording());
      const Image24& strip = player.Strip();
      ASSERT_EQ(strip.Width(), 12 * 4);
      ASSERT_EQ(recorded.size(), 4u);
      for (int32_t k = 0; k < 4; ++k) {
        Image24 column(12, 10);
        // A negative left edge slides frame k of the strip onto the 12-pixel image: k = 2 draws at
        // -24, so strip columns 24 to 35 land on 0 to 11.
        column.Draw(strip, -12 * k, 0);
        EXPECT_EQ(column, recorded[static_cast<size_t>(k)]) << "frame " << k + 1;
      }
    }
  }
  EXPECT_EQ(done, 1);
}

TEST(Player, FrameIsTheFieldThroughThePaletteOfItsOwnFrame) {
  Player player(Small());
  player.Start();
  const Palette fire = MakePalette(PaletteKind::Fire);
  const Palette portal = MakePalette(PaletteKind::Portal);
  for (int i = 0; i < 3; ++i) player.AdvanceFrame();
  EXPECT_EQ(player.Frame(), Rendered(player, fire));
  // A palette chosen while a frame is on show colours the next one.
  player.SetPalette(portal);
  EXPECT_EQ(player.Frame(), Rendered(player, fire));
  player.AdvanceFrame();
  EXPECT_EQ(player.Frame(), Rendered(player, portal));
}

TEST(Player, KeepsSettingsInRangeAndTheCycleLengthUntilRefreshed) {
  Player player(Small());
  player.ChangeSetting(&EffectSettings::decay, 5000);
  player.ChangeSetting(&EffectSettings::frames, 7);
  EXPECT_EQ(player.Settings().decay, 1000);
  // The new length waits for RefreshFrames, while decay is already limited to 1000.
  EXPECT_EQ(player.Engine().Frames(), 4);
  player.RefreshFrames();
  EXPECT_EQ(player.Engine().Frames(), 7);
  player.ChangeSetting(&EffectSettings::ringOn, false);
  EXPECT_FALSE(player.Settings().ringOn);
}

}  // namespace
}  // namespace torvelin
