#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/heat_field.h"
#include "engine/lines.h"
#include "engine/random.h"
#include "engine/ring.h"
#include "engine/source_pipeline.h"
#include "engine/source_span.h"
#include "engine/sparks.h"
#include "settings/effect_settings.h"

namespace torvelin {

// Why the engine cannot run these settings (after bringing them into range),
// or empty when it can: everything that would stop it with an EngineError.
std::string SettingsProblem(const EffectSettings& settings);

// What a frame past the cycle's last one does.
enum class AtCycleEnd {
  Restart,  // begins the next cycle, as the animation always does
  RunOn,    // goes on with the same cycle: no source is born any more, the
            // ring keeps moving and the field keeps cooling (for exports)
};

// The stages of one frame, in the order they run.
enum class Stage { Restart, Sparks, Lines, Ring, Diffusion, Filter };

// The effect engine: the heat field, the two source pools, the ring radii, the
// frame counters, the random generator and its own copy of the settings,
// advanced one whole frame at a time.
//
// Each stage reads the settings when it runs, so a change takes effect from
// the next read (the table of settings says when that is). `Frames`, the cycle
// length, is the engine's own copy of the frame count, refreshed only by
// SetFrames.
class FireEngine {
 public:
  // With the field's edges joined, the sources draw from a centre at least
  // this many cells to the right of the real one, a whole number of turns
  // around the field: every column they reach is then positive, where
  // truncation rounds down alike in every column, and the field wraps each
  // one back.
  static constexpr int32_t kJoinedEdgesOffset = 1024;

  explicit FireEngine(const EffectSettings& settings = {});

  // Field size, sources, field allocation, frame 1, centre. Leaves the
  // generator as it is: the first cycle runs from its current state.
  void StartAnimation();
  // Ends the frame on show (if any), restarts the cycle when it is over, then
  // runs the sources, the diffusion pass and the cooling filter.
  void AdvanceFrame(AtCycleEnd atEnd = AtCycleEnd::Restart);
  // Whether the next AdvanceFrame begins a new cycle.
  bool RestartsNext() const;

  const EffectSettings& Settings() const { return settings_; }
  // Kept with every number brought into its range.
  void ChangeSettings(const EffectSettings& settings) { settings_ = ClampToRanges(settings); }
  void SetFrames(int32_t frames) { frames_ = RangeOf(&EffectSettings::frames).Clamp(frames); }
  int32_t Frames() const { return frames_; }
  // A cycle longer than the frame count allows, for exports that render past
  // a cycle's end with its sources still running; SetFrames undoes it.
  static constexpr int32_t kLongestCycle = 256;
  void SetCycleLength(int32_t frames);

  // Sets the generator from the clock (New RandSeed) and returns its state.
  uint32_t Randomize();
  uint32_t GeneratorState() const { return random_.RandSeed; }

  // Called as each stage of a frame finishes (also the ones switched off);
  // lets benchmarks time the stages of real frames.
  void SetStageObserver(std::function<void(Stage)> observer) { onStage_ = std::move(observer); }

  // The number of the frame on show, 1 to Frames (beyond, when run on).
  int32_t Frame() const { return frame_; }
  bool Started() const { return !heat_.Empty(); }
  const HeatField& Heat() const { return heat_; }
  int32_t FieldWidth() const { return heat_.Width(); }
  int32_t FieldHeight() const { return heat_.Height(); }
  int32_t CenterX() const { return centerX_; }
  int32_t CenterY() const { return centerY_; }
  const SparkPool& Sparks() const { return sparks_; }
  const LinePool& Lines() const { return lines_; }
  const Ring& RingSource() const { return ring_; }

 private:
  friend class FireEngineTestAccess;

  // The sources' centre from the settings (at start and at every restart).
  void PlaceCenter();
  // The segment across the centre that sparks and lines start along.
  SourceSpan CurrentSourceSpan() const;
  // The centre's column as the sources draw from it (see kJoinedEdgesOffset).
  int32_t SourceCenterX() const;
  void EndFrame() { ++frame_; }
  void RestartCycle();
  void ResetSources();
  void AllocHeat(int32_t width, int32_t height);
  void StageDone(Stage stage) {
    if (onStage_) onStage_(stage);
  }
  // Ends the frame on show and restarts the cycle when it is over.
  void BeginFrame(AtCycleEnd atEnd);
  // The sparks, lines and ring: they write the heat but never read it.
  void RunSources();
  // Diffusion and the cooling filter.
  void RunPasses();

  // The sources made ahead on a second core (engine/sources_ahead.cpp).
  enum class SourcesAhead { WherePays, Always, Never };
  // Runs this frame's sources and passes where the sources may be made
  // ahead: taking them from the frames made ahead if they were made from the
  // state the engine is in, else here, starting to make them ahead where that
  // pays. False where they are never made ahead: then nothing has run.
  bool RunWithSourcesAhead(AtCycleEnd atEnd);
  bool MightMakeSourcesAhead() const;
  bool SourcesAheadPay() const;
  bool SourcesStartFrom(const SourceState& state) const;
  void StartMakingSourcesAhead(AtCycleEnd atEnd);
  // Then runs `framesBefore` frames here before it may start again.
  void StopMakingSourcesAhead(int32_t framesBefore);
  // On the worker's own copy: the next frame's sources into `frame`.
  void MakeSourcesAhead(SourceFrame& frame, AtCycleEnd atEnd);

  EffectSettings settings_;
  HeatField heat_;
  SparkPool sparks_;
  LinePool lines_;
  Ring ring_;
  RandomGenerator random_;
  std::vector<uint8_t> scratch_;
  std::function<void(Stage)> onStage_;
  int32_t frame_ = 1;
  int32_t frames_ = 16;
  // Whether a frame has been computed and is on show: the next advance ends it.
  bool frameOnShow_ = false;
  int32_t centerX_ = 0;
  int32_t centerY_ = 0;
  SourcePipeline sourcesAhead_;
  // Where the frames' times say it pays; Always and Never are for tests.
  SourcesAhead sourcesAheadMode_ = SourcesAhead::WherePays;
  SourcesAheadGauge sourcesAheadGauge_;
  // Frames to run here before making sources ahead again, after frames made
  // ahead did not fit.
  int32_t framesBeforeAhead_ = 0;
  int64_t framesMadeAhead_ = 0;  // taken from the worker, for tests
};

}  // namespace torvelin
