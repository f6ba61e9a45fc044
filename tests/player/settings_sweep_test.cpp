// Runs the player (engine and strip recorder) over many settings drawn at random
// (with a fixed seed): every numeric setting anywhere in its range and a
// little beyond, every switch, field sizes from 1 x 1 to 256 x 256. Under the
// sanitizer build this proves that no setting reads or writes outside the
// field or hits undefined behaviour; the only fault allowed is the engine's
// typed error for lifting a field less than six rows high.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "engine/errors.h"
#include "player/player.h"
#include "render/palette.h"
#include "settings/effect_settings.h"

namespace torvelin {
namespace {

class SettingsDraw {
 public:
  explicit SettingsDraw(uint32_t seed) : rng_(seed) {}

  // Anywhere in the range, or up to a tenth of its span beyond either end.
  int32_t Around(SettingRange range) {
    const int64_t slack = (int64_t{range.max} - range.min) / 10 + 1;
    return static_cast<int32_t>(Between(int64_t{range.min} - slack, int64_t{range.max} + slack));
  }
  int64_t Between(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }
  bool Coin() { return Between(0, 1) == 1; }
  int32_t FieldSide() {
    static constexpr int32_t kEdges[] = {1, 2, 3, 5, 6, 7, 255, 256};
    if (Between(0, 2) == 0) return kEdges[Between(0, std::size(kEdges) - 1)];
    return Around(RangeOf(&EffectSettings::fieldWidth));
  }

  // Every row of the settings table: a new setting is swept as soon as it
  // has its row. The seed may be any 32-bit value; sizes favour the edges.
  EffectSettings Next() {
    EffectSettings s;
    for (const SettingRow& row : kSettingRows) {
      if (!row.IsNumber()) {
        s.*row.toggle = Coin();
      } else if (row.number == &EffectSettings::fieldWidth ||
                 row.number == &EffectSettings::fieldHeight) {
        s.*row.number = FieldSide();
      } else if (row.number == &EffectSettings::seed) {
        s.seed = static_cast<int32_t>(Between(INT32_MIN, INT32_MAX));
      } else {
        s.*row.number = Around(row.range);
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

// Plays a fresh start and records cycle `cycle`, as the save button pressed
// during the cycle before it would.
Image24 RecordCycle(const EffectSettings& settings, const Palette& palette, int32_t cycle) {
  Player player(settings);
  player.SetPalette(palette);
  int32_t restarts = 0;
  player.SetCycleStartObserver([&restarts](const FireEngine&) { ++restarts; });
  player.Start();
  // Cycle 1 needs no restart, so cycle K - 1 begins at restart K - 2.
  while (restarts < cycle - 2) player.AdvanceFrame();
  player.RequestRecording();
  while (!player.AdvanceFrame()) {
  }
  return player.Strip();
}

// The settings are drawn in one sequence and shared out among shards, which
// run in parallel (each takes every kShards-th setting).
constexpr int kShards = 4;

class SettingsSweep : public ::testing::TestWithParam<int> {};

TEST_P(SettingsSweep, EverySettingRunsThreeWholeCyclesSafely) {
  constexpr int kSettings = 300;
  constexpr int32_t kCycle = 4;  // cycles 1 to 3 run whole, cycle 4 is recorded
  SettingsDraw draw(20261214);
  int64_t frames = 0;
  int expectedFaults = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSettings; ++i) {
    const EffectSettings s = draw.Next();
    if (i % kShards != GetParam()) continue;
    const int32_t width = RangeOf(&EffectSettings::fieldWidth).Clamp(s.fieldWidth);
    const int32_t height = RangeOf(&EffectSettings::fieldHeight).Clamp(s.fieldHeight);
    const int32_t cycleLength = RangeOf(&EffectSettings::frames).Clamp(s.frames);
    const auto palette = MakePalette(static_cast<PaletteKind>(i % 4));
    const std::string where = "setting " + std::to_string(i) + ": " + std::to_string(width) +
                              " x " + std::to_string(height) + ", " + std::to_string(cycleLength) +
                              " frames";
    if (s.moveUp && height < 6) {
      try {
        RecordCycle(s, palette, kCycle);
        ADD_FAILURE() << where << ": lifting a short field did not fail";
      } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("at least 6 rows"), std::string::npos) << e.what();
      }
      ++expectedFaults;
      continue;
    }
    const Image24 strip = RecordCycle(s, palette, kCycle);
    EXPECT_EQ(strip.Width(), width * cycleLength) << where;
    EXPECT_EQ(strip.Height(), height) << where;
    frames += int64_t{cycleLength} * kCycle;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ sweep    ] shard " << GetParam() << " of " << kSettings << " settings ("
            << expectedFaults << " expected faults), " << frames << " frames in " << seconds
            << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, SettingsSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace torvelin
