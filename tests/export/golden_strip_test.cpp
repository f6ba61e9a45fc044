// Whole strips of heavy settings, compared byte for byte with files rendered
// by the first, straightforward engine. Any change to the engine's arithmetic,
// draw order or rounding shows up here. Set TORVELIN_UPDATE_GOLDEN=1 to
// rewrite the files (only when a change of output is intended); the run then
// fails on purpose, so a suite run in that mode can never count as a pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "formats/bmp.h"
#include "io/atomic_write.h"
#include "render/palette.h"
#include "settings/effect_settings.h"

namespace torvelin {
namespace {

struct GoldenCase {
  std::string name;
  EffectSettings settings;
  PaletteKind palette;
};

EffectSettings Heaviest(int32_t size, int32_t frames) {
  EffectSettings s;
  s.fieldWidth = s.fieldHeight = size;
  s.frames = frames;
  s.sparkAttempts = 3000;
  s.lineAttempts = 3000;
  s.ringDensity = 100;
  s.ringInnerRadius = 0;
  s.ringOuterRadius = 60;
  s.diffusion = true;
  s.softBlur = true;
  return s;
}

std::vector<GoldenCase> Cases() {
  std::vector<GoldenCase> cases;
  cases.push_back({"defaults", EffectSettings{}, PaletteKind::Fire});
  cases.push_back({"heaviest64", Heaviest(64, 16), PaletteKind::Electra});
  cases.push_back({"heaviest256", Heaviest(256, 3), PaletteKind::Portal});

  EffectSettings lift;
  lift.frames = 40;
  lift.moveUp = true;
  lift.clearField = true;
  lift.sparkAttempts = 40;
  lift.sparkSpread = 4;
  lift.sparkMinRadius = 12;
  lift.lineSize = 30;
  lift.lineLife = 7;
  lift.lineAttempts = 25;
  lift.decay = 100;
  lift.seed = -123456789;
  cases.push_back({"lift", lift, PaletteKind::Portal});

  EffectSettings odd;
  odd.fieldWidth = 37;
  odd.fieldHeight = 23;
  odd.frames = 30;
  odd.ringOuterRadius = -20;
  odd.ringInnerRadius = 40;
  odd.ringOuterSpeed = 20;
  odd.ringInnerSpeed = -20;
  odd.ringDensity = 100;
  odd.diffusion = true;
  odd.lineSize = 0;
  odd.lineAttempts = 200;
  odd.seed = 7;
  cases.push_back({"odd", odd, PaletteKind::GrayScale});

  EffectSettings softGrowth;
  softGrowth.frames = 128;
  softGrowth.softBlur = true;
  softGrowth.decay = 0;
  softGrowth.sparkAttempts = 500;
  softGrowth.sparkSpread = 0;
  softGrowth.ringInnerSpeed = -3;
  softGrowth.ringOuterSpeed = 7;
  cases.push_back({"softgrowth", softGrowth, PaletteKind::Fire});
  return cases;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GoldenStrips, EngineOutputIsUnchanged) {
  const bool update = std::getenv("TORVELIN_UPDATE_GOLDEN") != nullptr;
  for (const auto& c : Cases()) {
    const auto bmp = EncodeBmp(RenderCycleStrip(c.settings, MakePalette(c.palette), 2));
    const auto path = std::filesystem::path(TORVELIN_GOLDEN_DIR) / (c.name + ".bmp");
    if (update) {
      WriteFileAtomically(path, bmp);
      ADD_FAILURE() << "rewrote " << path << "; run again without TORVELIN_UPDATE_GOLDEN";
      continue;
    }
    const auto expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_TRUE(bmp == expected) << c.name << " differs from " << path;
  }
}

}  // namespace
}  // namespace torvelin
