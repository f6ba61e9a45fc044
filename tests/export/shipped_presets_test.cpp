// Every preset that ships renders as its loop mode promises: a loop without a
// visible jump back, or a one-shot that ends on a black frame; and none runs
// into the frame's edges, except a tileable one (edges joined) into its left
// and right edges, whose join must not show.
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

// Whether any pixel of the outermost row or column (only the rows for a
// frame that tiles side by side) differs from the colour of zero heat.
bool TouchesEdge(const Image24& frame, const Palette& palette, bool tiles) {
  const Image24 black = [&] {
    Image24 image(frame.Width(), frame.Height());
    HeatField cold(frame.Width(), frame.Height());
    RenderFrame(cold, palette, image);
    return image;
  }();
  for (int32_t y = 0; y < frame.Height(); ++y) {
    for (int32_t x = 0; x < frame.Width(); ++x) {
      const bool side = !tiles && (x == 0 || x == frame.Width() - 1);
      const bool edge = side || y == 0 || y == frame.Height() - 1;
      if (!edge) continue;
      for (int c = 0; c < 3; ++c) {
        if (frame.Row(y)[3 * x + c] != black.Row(y)[3 * x + c]) return true;
      }
    }
  }
  return false;
}

// Whether both outermost columns burn at least half as much as the median
// column: frames that tile must not leave a cold stripe at the join, which
// the edge jump alone would not see (two cold edges do not differ).
bool EdgesBurnLikeTheRest(const CycleFrames& cycle) {
  const int32_t width = cycle.fields.front().Width();
  std::vector<uint64_t> heat(static_cast<size_t>(width), 0);
  for (const HeatField& field : cycle.fields) {
    for (int32_t y = 0; y < field.Height(); ++y) {
      for (int32_t x = 0; x < width; ++x) heat[static_cast<size_t>(x)] += field.At(x, y);
    }
  }
  const uint64_t left = heat.front();
  const uint64_t right = heat.back();
  std::sort(heat.begin(), heat.end());
  const uint64_t median = heat[heat.size() / 2];
  return median > 0 && 2 * left >= median && 2 * right >= median;
}

TEST(ShippedPresets, EachLoopsWithoutAJumpOrEndsBlackInsideTheFrame) {
  const std::vector<std::filesystem::path> files = ShippedPresets();
  EXPECT_GE(files.size(), 12u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Preset preset = LoadPreset(file);
    EXPECT_NE(preset.loop.mode, LoopMode::Restart) << "a shipped preset loops or plays once";
    const Palette palette = MakePalette(preset.palette);
    const CycleFrames cycle = RenderCycleFrames(preset.settings, palette, 2, preset.loop);
    if (preset.loop.mode == LoopMode::OneShot) {
      EXPECT_EQ(cycle.LastFrameHeat(), 0);
    } else {
      EXPECT_LE(LoopJump(cycle), kVisibleLoopJump);
      EXPECT_TRUE(cycle.seamless);
    }
    const bool tiles = preset.settings.wrapX;
    if (tiles) {
      EXPECT_LE(EdgeJump(cycle), kVisibleEdgeJump);
      EXPECT_TRUE(EdgesBurnLikeTheRest(cycle));
    }
    for (size_t k = 0; k < cycle.Count(); ++k) {
      EXPECT_FALSE(TouchesEdge(cycle.Frame(k), palette, tiles)) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace torvelin
