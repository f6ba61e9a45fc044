#include "cycle_render.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine.h"
#include "export.h"
#include "render.h"
#include "sheet.h"

namespace torvelin {

namespace {

std::vector<uint8_t> FieldCopy(const FireEngine& engine) {
  return {engine.Heat().Cells().begin(), engine.Heat().Cells().end()};
}

// As the program starts: generator state 0, frame count from `settings`.
FireEngine StartedEngine(const EffectSettings& settings) {
  FireEngine engine(settings);
  engine.SetFrames(settings.frames);
  engine.StartAnimation();
  return engine;
}

// Runs whole passes of `engine` (restart check and stages, end of frame) until
// its `restarts`-th restart from now, then renders and records that cycle,
// frame 1 to the frame count the engine had when it restarted. The engine's
// cycle-start handler is replaced.
CycleFrames RecordAfterRestarts(FireEngine& engine, const Palette& palette, int32_t restarts) {
  int32_t seen = 0;
  std::vector<uint8_t> startField;
  bool cleared = false;
  engine.SetCycleStartHandler([&] {
    if (++seen != restarts) return;
    // The field as the previous cycle left it, before any clear.
    startField = FieldCopy(engine);
    cleared = engine.ClearsOnRestart();
  });
  CycleFrames cycle;
  for (;;) {
    engine.RunCycleStep();
    if (seen == restarts) {
      RenderFrame(engine.Heat(), palette,
                  cycle.frames.emplace_back(engine.FieldWidth(), engine.FieldHeight()));
      if (engine.Frame() >= engine.Frames()) {
        cycle.seamless = (cleared && engine.ClearsOnRestart()) || FieldCopy(engine) == startField;
        return cycle;
      }
    }
    engine.EndFrame();
  }
}

}  // namespace

CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette,
                              int32_t cycle) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleFrames: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  FireEngine engine = StartedEngine(settings);
  // Cycle 1 starts without a restart, so cycle K begins at restart K - 1.
  return RecordAfterRestarts(engine, palette, cycle - 1);
}

CycleFrames RenderNextCycle(const FireEngine& live, const Palette& palette, bool lastFrameEnded) {
  // The copy's handler is replaced, so the window's recorder never sees it,
  // and nothing that observes the live engine's stages sees the copy's.
  FireEngine copy(live);
  copy.SetStageObserver(nullptr);
  if (!lastFrameEnded) copy.EndFrame();
  return RecordAfterRestarts(copy, palette, 1);
}

int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last) {
  if (from < 2) from = 2;
  if (settings.clearField) return from;
  FireEngine engine = StartedEngine(settings);
  // At restart r the field is the last one of cycle r; cycle K loops without
  // a seam when cycles K - 1 and K end on the same field.
  std::vector<uint8_t> previous;
  std::vector<uint8_t> current;
  int32_t restarts = 0;
  int32_t found = 0;
  engine.SetCycleStartHandler([&] {
    ++restarts;
    previous.swap(current);
    current = FieldCopy(engine);
    if (restarts >= from && restarts >= 2 && previous == current) found = restarts;
  });
  while (found == 0 && restarts < last) {
    engine.RunCycleStep();
    engine.EndFrame();
  }
  return found;
}

Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle) {
  const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
  const Image24& first = frames.frames.front();
  const SheetGeometry strip = ComputeSheetGeometry(
      first.Width(), first.Height(), static_cast<int32_t>(frames.frames.size()), ExportOptions{});
  return ComposeBgrSheet(frames.frames, strip, 1);
}

}  // namespace torvelin
