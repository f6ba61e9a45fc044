#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/heat_field.h"
#include "engine/lines.h"
#include "engine/ring.h"
#include "engine/sparks.h"
#include "settings/effect_settings.h"

namespace torvelin {

// Everything a frame's sources read, taken after the cycle's restart (if the
// frame has one). The same state always gives the same points, pools and
// generator state: the heat itself is never read.
struct SourceState {
  EffectSettings settings;
  int32_t frame = 0;
  int32_t frames = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  uint32_t seed = 0;
  SparkPool sparks;
  LinePool lines;
  Ring ring;

  bool operator==(const SourceState&) const = default;
};

// One frame's sources run ahead of the frame: what they started from and what
// they left.
struct SourceFrame {
  SourceState before;
  SparkPool sparks;
  LinePool lines;
  Ring ring;
  uint32_t seed = 0;  // the generator after the sources, before diffusion
  // What the sources wrote, on a field of 0 otherwise: a point written twice
  // holds its last heat, and the heat a source writes is never 0.
  HeatField stamp;
  int64_t nanoseconds = 0;  // the time the worker took
  bool failed = false;      // the sources threw: the frame is run where it is asked for
};

// Writes every cell of `stamp` that is not 0 into `field`, of the same size:
// the field as the sources would have left it.
void PlotStamp(const HeatField& stamp, HeatField& field);

// Whether making the sources ahead pays, from the times of the last frames:
// the sources then overlap diffusion and the filter, so it pays where both
// take long and the sources not much longer than those passes, which the
// engine would otherwise spend waiting for them.
class SourcesAheadGauge {
 public:
  void Add(int64_t sourcesNanoseconds, int64_t passesNanoseconds);
  bool Pays() const;
  void Reset() { *this = {}; }

 private:
  double sources_ = 0;
  double passes_ = 0;
  int32_t frames_ = 0;
};

// Whether a second thread can run beside this one on its own core: the
// process may run on a core more (CoreCount) than the threads already at work
// use, this one included (WorkersAtWork), this thread does not share the
// cores with others already (SharingTheCores), and the build has threads
// (never the WebAssembly build).
bool CanRunSourcesAhead();

// The sources of the frames to come, made on a second core, a few frames
// ahead of the frame being computed: one long-lived worker, handing frames
// over through two counters. The worker sleeps when it is far enough ahead
// and is woken once half its frames are taken, so that the hand-over costs
// one wake-up every few frames, not one per frame.
//
// Knows nothing of the engine: the engine gives it the function that makes
// the next frame (holding the worker's own copy of the engine) and checks
// each frame it takes against its own state.
class SourcePipeline {
 public:
  // Makes the next frame into `frame`; may throw.
  using MakeFrame = std::function<void(SourceFrame& frame)>;

  SourcePipeline() = default;
  // A copy starts with no frames ahead.
  SourcePipeline(const SourcePipeline&) {}
  SourcePipeline& operator=(const SourcePipeline&) {
    Stop();
    return *this;
  }
  SourcePipeline(SourcePipeline&&) noexcept = default;
  SourcePipeline& operator=(SourcePipeline&& other) noexcept {
    Stop();
    shared_ = std::move(other.shared_);
    return *this;
  }
  ~SourcePipeline() { Stop(); }

  bool Running() const { return shared_ != nullptr; }
  // Starts the worker making frames with `make`, one after another.
  void Start(MakeFrame make);
  // The next frame, waiting for it if it is not made yet. Only while running.
  SourceFrame& Next();
  // Done with the frame Next gave: its slot goes back to the worker.
  void Release();
  // Ends the worker and drops the frames made ahead.
  void Stop();

 private:
  static constexpr uint32_t kAhead = 16;
  // A count one thread moves on and the other may sleep on until it does.
  struct Count {
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> sleepers{0};
    // Waits while the count is `old`; then returns it.
    uint32_t WaitWhile(uint32_t old);
    // Sets the count and wakes the thread sleeping on it, if any.
    void Set(uint32_t value);
#if !defined(__linux__)
    std::mutex mutex;
    std::condition_variable moved;
#endif
  };
  struct Shared {
    std::array<SourceFrame, kAhead> frames;
    Count made;   // frames made so far
    Count taken;  // frames released so far
    std::atomic<bool> stopping{false};
    MakeFrame make;
    std::thread worker;
  };
  static void Work(Shared& shared);

  std::unique_ptr<Shared> shared_;
};

}  // namespace torvelin
