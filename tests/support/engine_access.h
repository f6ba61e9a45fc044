#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace torvelin {

// The engine's private state, for tests that place heat or a generator state
// by hand or look at one step of a frame on its own.
class FireEngineTestAccess {
 public:
  static HeatField& Heat(FireEngine& engine) { return engine.heat_; }
  static RandomGenerator& Generator(FireEngine& engine) { return engine.random_; }
  static void AllocHeat(FireEngine& engine, int32_t width, int32_t height) {
    engine.AllocHeat(width, height);
  }
  static void RestartCycle(FireEngine& engine) { engine.RestartCycle(); }
  // Where the sources start, as the engine hands it to them.
  static int32_t SourceCenterX(const FireEngine& engine) { return engine.SourceCenterX(); }
  static SourceSpan SourceSpanOf(const FireEngine& engine) { return engine.CurrentSourceSpan(); }
  // Whether the sources are made ahead on a second thread: at every frame
  // that can be (even on one processor), never, or where the frames' times
  // say it pays.
  using SourcesAhead = FireEngine::SourcesAhead;
  static int64_t FramesMadeAhead(const FireEngine& engine) { return engine.framesMadeAhead_; }
  static void SetSourcesAhead(FireEngine& engine, SourcesAhead mode) {
    engine.sourcesAheadMode_ = mode;
  }
};

}  // namespace torvelin
