#include "export/cycle_render.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "export/sheet.h"

namespace torvelin {

namespace {

std::vector<uint8_t> FieldCopy(const FireEngine& engine) {
  return {engine.Heat().Cells().begin(), engine.Heat().Cells().end()};
}

// As the program starts: generator state 0, frame count from `settings`.
Player StartedPlayer(const EffectSettings& settings, const Palette& palette) {
  Player player(settings);
  player.SetPalette(palette);
  player.Start();
  return player;
}

// Advances `player` until its `restarts`-th restart from now, then records
// that cycle, frame 1 to the frame count the engine had when it restarted.
// The player's cycle-start observer is replaced.
CycleFrames RecordAfterRestarts(Player& player, int32_t restarts) {
  int32_t seen = 0;
  std::vector<uint8_t> startField;
  bool cleared = false;
  player.SetCycleStartObserver([&](const FireEngine& engine) {
    if (++seen != restarts) return;
    // The field as the previous cycle left it, before any clear.
    startField = FieldCopy(engine);
    cleared = engine.Settings().clearField;
  });
  CycleFrames cycle;
  cycle.framesPerSecond = player.Settings().framesPerSecond;
  const FireEngine& engine = player.Engine();
  for (;;) {
    player.AdvanceFrame();
    if (seen != restarts) continue;
    cycle.frames.push_back(player.Frame());
    if (engine.Frame() >= engine.Frames()) {
      cycle.seamless = (cleared && engine.Settings().clearField) || FieldCopy(engine) == startField;
      return cycle;
    }
  }
}

}  // namespace

CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette,
                              int32_t cycle) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleFrames: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  Player player = StartedPlayer(settings, palette);
  // Cycle 1 starts without a restart, so cycle K begins at restart K - 1.
  return RecordAfterRestarts(player, cycle - 1);
}

CycleFrames RenderNextCycle(const Player& live) {
  Player copy(live);
  return RecordAfterRestarts(copy, 1);
}

int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last) {
  if (from < 2) from = 2;
  if (settings.clearField) return from;
  Player player = StartedPlayer(settings, MakePalette(PaletteKind::Fire));
  // At restart r the field is the last one of cycle r; cycle K loops without
  // a seam when cycles K - 1 and K end on the same field.
  std::vector<uint8_t> previous;
  std::vector<uint8_t> current;
  int32_t restarts = 0;
  int32_t found = 0;
  player.SetCycleStartObserver([&](const FireEngine& engine) {
    ++restarts;
    previous.swap(current);
    current = FieldCopy(engine);
    if (restarts >= from && restarts >= 2 && previous == current) found = restarts;
  });
  while (found == 0 && restarts < last) player.AdvanceFrame();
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
