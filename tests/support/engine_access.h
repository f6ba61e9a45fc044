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
};

}  // namespace torvelin
