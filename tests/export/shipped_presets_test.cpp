// Every preset that ships renders as its loop mode promises: a loop without a
// visible jump back, or a one-shot that ends on a black frame; and none runs
// into the frame's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "render/frame_render.h"
#include "render/palette.h"
#include "settings/preset.h"

namespace torvelin {
namespace {

std::vector<std::filesystem::path> ShippedPresets() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TORVELIN_PRESETS_DIR)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether any pixel of the outermost row or column differs from the colour
// of zero heat.
bool TouchesEdge(const Image24& frame, const Palette& palette) {
  const Image24 black = [&] {
    Image24 image(frame.Width(), frame.Height());
    HeatField cold(frame.Width(), frame.Height());
    RenderFrame(cold, palette, image);
    return image;
  }();
  for (int32_t y = 0; y < frame.Height(); ++y) {
    for (int32_t x = 0; x < frame.Width(); ++x) {
      const bool edge = x == 0 || y == 0 || x == frame.Width() - 1 || y == frame.Height() - 1;
      if (!edge) continue;
      for (int c = 0; c < 3; ++c) {
        if (frame.Row(y)[3 * x + c] != black.Row(y)[3 * x + c]) return true;
      }
    }
  }
  return false;
}

TEST(ShippedPresets, EachLoopsWithoutAJumpOrEndsBlackInsideTheFrame) {
  const std::vector<std::filesystem::path> files = ShippedPresets();
  EXPECT_GE(files.size(), 8u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Preset preset = LoadPreset(file);
    EXPECT_NE(preset.loop.mode, LoopMode::Restart) << "a shipped preset loops or plays once";
    const Palette palette = MakePalette(preset.palette);
    const CycleFrames cycle = RenderCycleFrames(preset.settings, palette, 2, preset.loop);
    if (preset.loop.mode == LoopMode::OneShot) {
      EXPECT_EQ(cycle.lastFrameHeat, 0);
    } else {
      EXPECT_LE(LoopJump(cycle), kVisibleLoopJump);
      EXPECT_TRUE(cycle.seamless);
    }
    for (size_t k = 0; k < cycle.Count(); ++k) {
      EXPECT_FALSE(TouchesEdge(cycle.Frame(k), palette)) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace torvelin
