#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cooling_filter.h"
#include "heat_field.h"
#include "lines.h"
#include "random.h"
#include "ring.h"
#include "settings.h"
#include "sparks.h"

namespace torvelin {

// The stages of one pass, in the order they run.
enum class Stage { Restart, Sparks, Lines, Ring, Diffusion, Filter };

// The effect engine: the heat field, the two source pools, the ring radii, the
// frame counters and the random generator, stepped one frame at a time.
//
// Settings are read through `settings` at the moment each stage needs them,
// clamped into their ranges. `Frames` is the engine's own copy of the frame
// count, refreshed only by the caller through SetFrames.
class FireEngine {
 public:
  explicit FireEngine(const EffectSettings& settings);

  // Field size, sources, field allocation, frame 1, centre. Leaves the
  // generator as it is: the first cycle runs from its current state.
  void StartAnimation();
  // Restart check, sources, diffusion, cooling filter.
  void RunCycleStep();
  void EndFrame() { ++frame_; }

  void RestartCycle();
  void ResetSources();
  void AllocHeat(int32_t width, int32_t height);

  // Called at every restart after the sources are reset and before the
  // optional clear: where a requested recording begins.
  void SetCycleStartHandler(std::function<void()> handler) { onCycleStart_ = std::move(handler); }
  // Called as each stage of RunCycleStep finishes (also the ones switched
  // off); lets benchmarks time the stages of real passes.
  void SetStageObserver(std::function<void(Stage)> observer) { onStage_ = std::move(observer); }

  void SetFrames(int32_t frames) { frames_ = ranges::kFrames.Clamp(frames); }
  int32_t Frames() const { return frames_; }
  // Whether the next restart clears the field (read as the restart reads it).
  bool ClearsOnRestart() const { return settings_.clearField; }
  int32_t Frame() const { return frame_; }
  bool Started() const { return !heat_.Empty(); }

  const HeatField& Heat() const { return heat_; }
  HeatField& Heat() { return heat_; }
  int32_t FieldWidth() const { return heat_.Width(); }
  int32_t FieldHeight() const { return heat_.Height(); }
  int32_t CenterX() const { return centerX_; }
  int32_t CenterY() const { return centerY_; }

  RandomGenerator& Generator() { return random_; }
  const RandomGenerator& Generator() const { return random_; }
  const SparkPool& Sparks() const { return sparks_; }
  const LinePool& Lines() const { return lines_; }
  const Ring& RingSource() const { return ring_; }

 private:
  void StageDone(Stage stage) {
    if (onStage_) onStage_(stage);
  }

  const EffectSettings& settings_;
  HeatField heat_;
  SparkPool sparks_;
  LinePool lines_;
  Ring ring_;
  RandomGenerator random_;
  std::vector<uint8_t> scratch_;
  std::function<void()> onCycleStart_;
  std::function<void(Stage)> onStage_;
  int32_t frame_ = 1;
  int32_t frames_ = 16;
  int32_t centerX_ = 0;
  int32_t centerY_ = 0;
};

}  // namespace torvelin
