// Frames whose sources were made ahead on a second core against the same
// frames run one stage after another: the same heat, generator state, frame
// counters and source pools after every frame, whatever the settings and
// whatever is changed between frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/diffusion.h"
#include "engine/engine.h"
#include "engine/source_pipeline.h"
#include "tests/support/engine_access.h"
#include "tests/support/generator_steps.h"

namespace torvelin {
namespace {

using Access = FireEngineTestAccess;

// What a caller of the engine may do before a frame.
enum class Change { None, Settings, Frames, CycleLength, Generator, Restart, Heat, Observer };

struct Case {
  EffectSettings settings;
  int32_t frames = 0;  // frames to run
  // Before frame k (counting from 0) the change changes[k], if any.
  std::vector<Change> changes;
  // The frames run on past the cycle's end rather than restarting.
  std::vector<bool> runOn;
};

class RandomCase {
 public:
  explicit RandomCase(uint32_t seed) : rng_(seed) {}

  int32_t Between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng_);
  }
  bool OneIn(int32_t n) { return Between(1, n) == 1; }

  // Any settings within their ranges, the small and odd ones often: fields
  // of one row or column, sources far off the field, edges that meet.
  EffectSettings Settings() {
    EffectSettings s;
    const auto side = [this] { return OneIn(4) ? Between(1, 5) : Between(6, 90); };
    s.fieldWidth = side();
    s.fieldHeight = side();
    s.seed = Between(-100000, 100000);
    s.frames = OneIn(3) ? Between(1, 4) : Between(5, 40);
    s.decay = Between(0, 1000);
    s.softBlur = OneIn(2);
    s.moveUp = s.fieldHeight >= 8 && OneIn(4);
    s.diffusion = !OneIn(4);
    s.clearField = OneIn(3);
    s.sparksOn = !OneIn(5);
    s.sparkAttempts = Between(1, OneIn(3) ? 3000 : 20);
    s.sparkSpread = Between(0, 10);
    s.sparkMinRadius = Between(0, 10);
    s.linesOn = !OneIn(5);
    s.lineAttempts = Between(1, OneIn(3) ? 3000 : 20);
    s.lineSize = Between(0, 30);
    s.lineLife = Between(1, 10);
    s.ringOn = !OneIn(5);
    s.ringOuterRadius = Between(0, 100);
    s.ringInnerRadius = Between(0, 100);
    s.ringOuterSpeed = Between(-20, 20);
    s.ringInnerSpeed = Between(-20, 20);
    s.ringDensity = Between(1, 100);
    s.sourceCenterX = OneIn(4) ? Between(-100, 200) : Between(0, 100);
    s.sourceCenterY = OneIn(4) ? Between(-100, 200) : Between(0, 100);
    s.sourceWidth = OneIn(2) ? 0 : Between(0, 100);
    s.wrapX = OneIn(3);
    return ClampToRanges(s);
  }

  Case Make() {
    Case c;
    c.settings = Settings();
    c.frames = Between(1, 90);
    for (int32_t k = 0; k < c.frames; ++k) {
      c.changes.push_back(OneIn(6) ? static_cast<Change>(Between(1, 7)) : Change::None);
      c.runOn.push_back(OneIn(8));
    }
    return c;
  }

  std::mt19937 rng_;
};

// Runs the case on `engine`, the changes applied the same way every time,
// and returns what the engine shows after each frame.
struct Shown {
  std::vector<uint8_t> heat;
  uint32_t seed;
  int32_t frame;
  bool restartsNext;
  SparkPool sparks;
  LinePool lines;
  Ring ring;

  bool operator==(const Shown&) const = default;
};

std::vector<Shown> RunCase(const Case& c, Access::SourcesAhead mode, RandomCase changes,
                           int64_t* madeAhead = nullptr) {
  FireEngine engine(c.settings);
  Access::SetSourcesAhead(engine, mode);
  engine.StartAnimation();
  std::vector<Shown> shown;
  for (int32_t k = 0; k < c.frames; ++k) {
    switch (c.changes[static_cast<size_t>(k)]) {
      case Change::None:
        break;
      case Change::Settings: {
        // The field keeps its size; a field too short is never lifted.
        EffectSettings changed = changes.Settings();
        changed.fieldWidth = c.settings.fieldWidth;
        changed.fieldHeight = c.settings.fieldHeight;
        changed.moveUp = changed.moveUp && changed.fieldHeight >= 8;
        engine.ChangeSettings(changed);
        break;
      }
      case Change::Frames:
        engine.SetFrames(changes.Between(1, 40));
        break;
      case Change::CycleLength:
        engine.SetCycleLength(changes.Between(1, 60));
        break;
      case Change::Generator:
        Access::Generator(engine).RandSeed = static_cast<uint32_t>(changes.Between(0, 1 << 30));
        break;
      case Change::Restart:
        Access::RestartCycle(engine);
        break;
      case Change::Heat:
        Access::Heat(engine).ClearHeat();
        break;
      case Change::Observer:
        // Frames timed stage by stage run here; taking it off again lets
        // them be made ahead once more.
        if (changes.OneIn(2)) {
          engine.SetStageObserver([](Stage) {});
        } else {
          engine.SetStageObserver({});
        }
        break;
    }
    const bool runOn = c.runOn[static_cast<size_t>(k)];
    engine.AdvanceFrame(runOn ? AtCycleEnd::RunOn : AtCycleEnd::Restart);
    shown.push_back({{engine.Heat().Cells().begin(), engine.Heat().Cells().end()},
                     engine.GeneratorState(),
                     engine.Frame(),
                     engine.RestartsNext(),
                     engine.Sparks(),
                     engine.Lines(),
                     engine.RingSource()});
  }
  if (madeAhead != nullptr) *madeAhead += Access::FramesMadeAhead(engine);
  return shown;
}

TEST(SourcesAhead, FramesMadeAheadAreTheFramesRunHereOnRandomSettings) {
  constexpr uint32_t kCases = 400;
  int64_t frames = 0;
  int64_t madeAhead = 0;
  for (uint32_t seed = 0; seed < kCases; ++seed) {
    RandomCase random(seed);
    const Case c = random.Make();
    // The changes draw from a generator of their own, the same for both runs.
    const std::vector<Shown> here =
        RunCase(c, Access::SourcesAhead::Never, RandomCase(seed + 1'000'000));
    const std::vector<Shown> ahead =
        RunCase(c, Access::SourcesAhead::Always, RandomCase(seed + 1'000'000), &madeAhead);
    frames += c.frames;
    ASSERT_EQ(here.size(), ahead.size());
    for (size_t k = 0; k < here.size(); ++k) {
      ASSERT_TRUE(here[k] == ahead[k])
          << "case " << seed << ", frame " << k << " (" << c.settings.fieldWidth << " x "
          << c.settings.fieldHeight << ")";
    }
  }
  // Most frames were made ahead: the first of each run and those after a
  // change are run here.
  EXPECT_GT(madeAhead, frames / 2) << madeAhead << " of " << frames;
}

TEST(SourcesAhead, HeavyFramesMadeAheadAreTheFramesRunHere) {
  // The settings the worker pays for, over several cycles and restarts.
  for (const bool wraps : {false, true}) {
    EffectSettings s;
    s.fieldWidth = 256;
    s.fieldHeight = 200;
    s.frames = 20;
    s.diffusion = true;
    s.softBlur = true;
    s.sparkAttempts = 3000;
    s.lineAttempts = 3000;
    s.ringDensity = 100;
    s.ringInnerRadius = 0;
    s.ringOuterRadius = 60;
    s.wrapX = wraps;
    const Case c{s, 70, std::vector<Change>(70, Change::None), std::vector<bool>(70, false)};
    const std::vector<Shown> here = RunCase(c, Access::SourcesAhead::Never, RandomCase(0));
    int64_t madeAhead = 0;
    const std::vector<Shown> ahead =
        RunCase(c, Access::SourcesAhead::Always, RandomCase(0), &madeAhead);
    for (size_t k = 0; k < here.size(); ++k) ASSERT_TRUE(here[k] == ahead[k]) << "frame " << k;
    EXPECT_EQ(madeAhead, c.frames - 1);  // all but the first
    // Where the frames' times decide, whichever way they do.
    const std::vector<Shown> wherePays = RunCase(c, Access::SourcesAhead::WherePays, RandomCase(0));
    for (size_t k = 0; k < here.size(); ++k) ASSERT_TRUE(here[k] == wherePays[k]) << "frame " << k;
  }
}

TEST(SourcesAhead, NeverMadeAheadWhereTheyCannotPay) {
  // Fields too small, no diffusion to overlap, frames timed stage by stage:
  // every frame is run here, whatever the frames' times.
  EffectSettings small;  // the defaults, 64 x 64
  small.diffusion = true;
  EffectSettings still;
  still.fieldWidth = 256;
  still.fieldHeight = 256;
  still.sparkAttempts = 3000;
  still.diffusion = false;
  EffectSettings timed = still;
  timed.diffusion = true;
  const std::pair<EffectSettings, bool> cases[] = {{small, false}, {still, false}, {timed, true}};
  for (const auto& [settings, observed] : cases) {
    FireEngine engine(settings);
    Access::SetSourcesAhead(engine, Access::SourcesAhead::WherePays);
    if (observed) engine.SetStageObserver([](Stage) {});
    engine.StartAnimation();
    for (int32_t k = 0; k < 40; ++k) engine.AdvanceFrame();
    EXPECT_EQ(Access::FramesMadeAhead(engine), 0) << settings.fieldWidth;
  }
}

TEST(SourcesAhead, DiffusionDrawsAreThoseTheDiffusionPassMakes) {
  for (const bool wraps : {false, true}) {
    for (int32_t w = 1; w <= 7; ++w) {
      for (int32_t h = 1; h <= 7; ++h) {
        HeatField field(w, h);
        field.SetWrapsAcross(wraps);
        RandomGenerator random;
        random.RandSeed = 12345;
        Diffuse(field, random);
        EXPECT_EQ(testing::DrawsBetween(12345, random.RandSeed),
                  static_cast<int64_t>(DiffusionDraws(w, h, wraps)))
            << w << " x " << h << (wraps ? " joined" : "");
      }
    }
    HeatField wide(256, 256);
    wide.SetWrapsAcross(wraps);
    RandomGenerator random;
    Diffuse(wide, random);
    EXPECT_EQ(testing::DrawsBetween(0, random.RandSeed),
              static_cast<int64_t>(DiffusionDraws(256, 256, wraps)));
  }
}

TEST(SourcesAhead, AStampPlottedOverAFieldGivesTheFieldPlottedDirectly) {
  // Overlapping points, the later heat winning, points off the field, and
  // fields whose size is not a multiple of the sixteen cells merged at once.
  for (const auto& [w, h] : {std::pair{9, 8}, std::pair{16, 5}, std::pair{33, 7}}) {
    HeatField direct(w, h);
    for (size_t i = 0; i < direct.Size(); ++i) direct.Data()[i] = static_cast<uint8_t>(i * 37);
    HeatField field = direct;
    HeatField stamp(w, h);
    RandomGenerator random;
    RandomGenerator same = random;
    for (int32_t i = 0; i < 300; ++i) {
      const int32_t x = i * 7 % (w + 2) - 1;
      const int32_t y = i % (h + 1);
      direct.PlotHot(x, y, random);
      stamp.PlotHot(x, y, same);
    }
    PlotStamp(stamp, field);
    EXPECT_EQ(field, direct) << w << " x " << h;
    EXPECT_NE(field, stamp) << w << " x " << h;  // the cells not plotted kept their heat
  }
}

}  // namespace
}  // namespace torvelin
