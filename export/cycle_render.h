#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/heat_field.h"
#include "player/player.h"
#include "render/image.h"
#include "render/palette.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"

namespace torvelin {

// Told how far long work has come (`done` of `total` steps of `what`);
// returns false to stop the work, which then throws WorkCancelled.
using ProgressReport = std::function<bool(std::string_view what, int64_t done, int64_t total)>;

class WorkCancelled : public std::runtime_error {
 public:
  WorkCancelled() : std::runtime_error("cancelled") {}
};

// Tells `progress`, if any, and throws WorkCancelled when it says to stop.
void ReportProgress(const ProgressReport& progress, std::string_view what, int64_t done,
                    int64_t total);

// The frames of one loop, in order, and the rate they play at. A frame is
// kept as its heat, a byte a cell, and coloured by the palette only when it
// is written or shown.
struct CycleFrames {
  std::vector<HeatField> fields;
  Palette palette{};
  int32_t framesPerSecond = EffectSettings{}.framesPerSecond;
  // Played in a loop it shows no seam: the cycle starts from the field it
  // leaves behind (always so with the full clear). Without the clear the
  // first cycles carry heat left by earlier, different ones.
  bool seamless = false;
  LoopMode mode = LoopMode::Restart;
  // Variants of one effect, one after another (RecordVariants): how many
  // frames each has. Empty: one animation of every frame.
  std::vector<size_t> variantLengths;

  size_t Count() const { return fields.size(); }
  // The hottest cell of the last frame: 0 when the cycle ends black.
  int32_t LastFrameHeat() const;
  // Frame k in colour, as the window shows it.
  Image24 Frame(size_t k) const;
};

// Cycles from the second on depend only on the field left at their restart:
// each restart reseeds the generator and empties the sources. So once that
// field repeats, every later cycle repeats with it: from restart `start`
// on, the field comes back every `period` restarts.
struct CycleOrbit {
  int32_t start = 0;
  int32_t period = 0;  // 0: no repeat found within the restarts looked at
};

// The fields the restarts of one played animation began from, 1 to Next() -
// 1, kept to find where they start repeating (the orbit).
class RestartFields {
 public:
  // Plays `player`, which stands just before restart Next(), comparing the
  // field each restart begins from with those before, until one repeats or
  // restart `last` has been compared. The player is left just before the
  // restart where it stopped, so that what it plays next is not played twice.
  void Search(Player& player, int32_t last, const ProgressReport& progress);
  // Adds the field restart Next() began from, seen by a recording that played
  // past it.
  void Add(std::vector<uint8_t> field);
  int32_t Next() const { return next_; }
  const CycleOrbit& Orbit() const { return orbit_; }

 private:
  // Past this many bytes of fields the search stops, with no orbit found.
  static constexpr size_t kMaxKeptBytes = size_t{256} << 20;
  bool Full() const { return keptBytes_ > kMaxKeptBytes; }

  std::vector<std::vector<uint8_t>> fields_;  // fields_[j - 1]: left at restart j
  std::unordered_multimap<size_t, int32_t> byHash_;
  size_t keptBytes_ = 0;
  int32_t next_ = 1;
  CycleOrbit orbit_;
};

// A freshly started animation (generator state 0) played towards the cycles
// asked of it, remembering the fields its restarts began from, so that a
// second question about it (a seamless cycle after a recorded one) goes on
// from where the first stopped instead of playing everything again.
class CycleRenderer {
 public:
  CycleRenderer(const EffectSettings& settings, const Palette& palette, LoopChoice loop = {});

  // Cycle `cycle` (>= 2, since the first cycle starts without a restart),
  // ended as the loop says. Once only: a one-shot runs on past its cycle.
  CycleFrames Record(int32_t cycle, const ProgressReport& progress = {});

  // The first cycle from `from` (>= 2) to `last` that loops without a seam,
  // with its frames, if there is one; after Record, `from` lies past the
  // recorded cycle.
  struct Seamless {
    int32_t cycle = 0;
    CycleFrames frames;
  };
  std::optional<Seamless> FirstSeamless(int32_t from, int32_t last,
                                        const ProgressReport& progress = {});

  // After Record, given the frames it returned (those of the recorded cycle
  // first) and, if measured, their LoopSteps' forward steps: the LoopJump of
  // that cycle ended by a crossfade of `blend` frames instead, exactly as
  // rendering it afresh would measure it, worked out from what the recording
  // saw and the few frames a longer cycle changes. Nothing when that would
  // not be much quicker than rendering it afresh. Throws ExportOptionError
  // for a crossfade longer than the cycle.
  std::optional<double> CrossfadeLoopJump(int32_t blend, std::span<const HeatField> recorded,
                                          std::span<const double> recordedSteps = {}) const;

 private:
  // Restarts from where the player stands to the one that begins cycle
  // `cycle` or its twin.
  int32_t RestartsToCycle(int32_t cycle, const ProgressReport& progress);

  Player player_;
  LoopChoice loop_;
  RestartFields restarts_;
  bool recorded_ = false;
  bool played_ = false;
  // The cycle's length before any crossfade lengthens it, and how many of its
  // first frames run alike in every longer cycle.
  int32_t cycleFrames_ = 0;
  int32_t alikeFrames_ = 0;
  // Kept by Record for CrossfadeLoopJump: the player at the last alike frame
  // of the first cycle and of the recorded one, and the recorded cycle's
  // first frames as they were before its own crossfade blended them.
  std::optional<Player> firstCycleAtAlike_;
  std::optional<Player> recordedAtAlike_;
  std::vector<HeatField> unblendedStart_;
  int32_t recordedCycle_ = 0;
};

// The cycle `live` would show next: runs a copy of it to its next restart and
// records that whole cycle, as a recording requested now would. `live` is
// not changed.
//
// With `loop`, in heat before the palette:
// - Restart: that cycle as it plays (n frames, the engine's frame count);
// - Crossfade N (1 <= N <= n): every cycle runs n + N frames, its sources
//   going on as in a longer cycle; frame k < N of the result is
//   (N - k) / (N + 1) of frame n + k blended with (k + 1) / (N + 1) of frame
//   k, rounded half up, so the last frame leads into the first like any other
//   step. n frames, marked seamless;
// - OneShot: the cycle, then frames run on without a restart until the field
//   is all zero, at most kOneShotLongestTail more (LastFrameHeat() says whether
//   it got there).
// Throws ExportOptionError for a crossfade longer than the cycle.
CycleFrames RenderNextCycle(const Player& live, LoopChoice loop = {},
                            const ProgressReport& progress = {});
// CycleRenderer's Record on a renderer of its own.
CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              LoopChoice loop = {}, const ProgressReport& progress = {});
// The frames of RenderCycleFrames side by side, as a recording holds them.
Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle);

// How much the jump from the last frame back to the first stands out: the
// mean absolute difference over every colour channel between the last frame
// and the first, divided by the median of that difference between
// consecutive frames. 1 is a typical step; 0 for fewer than two frames or
// when nothing changes; infinity when only the jump back changes anything.
double LoopJump(const CycleFrames& cycle);
// What LoopJump holds against each other: the mean absolute difference over
// every colour channel of each step, forward[k - 1] from frame k - 1 to frame
// k, and of the step back from the last frame to the first. Measured once
// for a cycle, they serve each question about it.
struct LoopSteps {
  std::vector<double> forward;
  double back = 0.0;
};
LoopSteps MeasureLoopSteps(const CycleFrames& cycle);
double LoopJump(const LoopSteps& steps);
// Above this the jump back is seen as a seam; a loop meant to run without
// one stays at or below it.
inline constexpr double kVisibleLoopJump = 1.3;
// How much the join shows when each frame is tiled side by side with itself:
// the mean absolute difference over every colour channel between the last
// column and the first, over all frames, divided by the median of that
// difference between neighbouring columns. Read like LoopJump: 1 is a
// typical step, 0 for frames under two columns wide or when no column
// differs, infinity when only the join differs.
double EdgeJump(const CycleFrames& cycle);
inline constexpr double kVisibleEdgeJump = kVisibleLoopJump;
// The mean absolute difference over every colour channel of two frames of
// one size, coloured by `palette`.
double MeanAbsoluteDifference(const HeatField& a, const HeatField& b, const Palette& palette);

// CycleRenderer's FirstSeamless cycle on a renderer of its own, or 0.
int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last);

}  // namespace torvelin
