#include "export/cycle_render.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
void Report(const ProgressReport& progress, std::string_view what, int64_t done, int64_t total) {
  if (progress && !progress(what, done, total)) throw WorkCancelled();
}

CycleFrames RecordAfterRestarts(Player& player, int32_t restarts,
                                const ProgressReport& progress = {}) {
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
  // Cycles before the recorded one, then the recorded one, at today's length.
  const int64_t total = int64_t{restarts + 1} * engine.Frames();
  for (int64_t done = 0;; ++done) {
    Report(progress, "rendering", std::min(done, total), total);
    player.AdvanceFrame();
    if (seen != restarts) continue;
    cycle.frames.push_back(player.Frame());
    if (engine.Frame() >= engine.Frames()) {
      cycle.seamless = (cleared && engine.Settings().clearField) || FieldCopy(engine) == startField;
      return cycle;
    }
  }
}

// Cycles from the second on depend only on the field they start from: each
// restart reseeds the generator and empties the sources. So once the field
// left at a restart repeats, every later cycle repeats with it. This finds
// the first restart `start` whose field comes back `period` restarts later.
struct CycleOrbit {
  int32_t start = 0;
  int32_t period = 0;  // 0: no repeat found within the restarts looked at
};

CycleOrbit FindOrbit(const EffectSettings& settings, int32_t restarts,
                     const ProgressReport& progress = {}) {
  constexpr size_t kMaxKeptBytes = size_t{256} << 20;
  Player player = StartedPlayer(settings, MakePalette(PaletteKind::Fire));
  std::vector<std::vector<uint8_t>> fields;  // fields[j - 1]: left at restart j
  std::unordered_multimap<size_t, int32_t> byHash;
  size_t keptBytes = 0;
  CycleOrbit orbit;
  player.SetCycleStartObserver([&](const FireEngine& engine) {
    if (orbit.period != 0 || keptBytes > kMaxKeptBytes) return;
    std::vector<uint8_t> field = FieldCopy(engine);
    const size_t hash =
        std::hash<std::string_view>{}({reinterpret_cast<const char*>(field.data()), field.size()});
    const auto [first, last] = byHash.equal_range(hash);
    const auto now = static_cast<int32_t>(fields.size()) + 1;
    for (auto it = first; it != last; ++it) {
      if (fields[static_cast<size_t>(it->second) - 1] == field) {
        orbit = {it->second, now - it->second};
        return;
      }
    }
    byHash.emplace(hash, now);
    keptBytes += field.size();
    fields.push_back(std::move(field));
  });
  while (orbit.period == 0 && static_cast<int32_t>(fields.size()) < restarts &&
         keptBytes <= kMaxKeptBytes) {
    if (player.Engine().RestartsNext()) {
      Report(progress, "looking for the cycle's twin", static_cast<int64_t>(fields.size()),
             restarts);
    }
    player.AdvanceFrame();
  }
  return orbit;
}

}  // namespace

int32_t EquivalentCycle(const EffectSettings& settings, int32_t cycle,
                        const ProgressReport& progress) {
  if (cycle <= 2) return cycle;
  // With the full clear every cycle starts from the same empty field.
  if (settings.clearField) return 2;
  const CycleOrbit orbit = FindOrbit(settings, cycle - 1, progress);
  // Cycle K starts from the field left at restart K - 1.
  if (orbit.period == 0 || cycle - 1 < orbit.start) return cycle;
  return orbit.start + (cycle - 1 - orbit.start) % orbit.period + 1;
}

CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              const ProgressReport& progress) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleFrames: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  Player player = StartedPlayer(settings, palette);
  // Cycle 1 starts without a restart, so cycle K begins at restart K - 1.
  return RecordAfterRestarts(player, EquivalentCycle(settings, cycle, progress) - 1, progress);
}

CycleFrames RenderNextCycle(const Player& live, const ProgressReport& progress) {
  Player copy(live);
  return RecordAfterRestarts(copy, 1, progress);
}

int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last) {
  if (from < 2) from = 2;
  if (settings.clearField) return from;
  // Cycle K loops without a seam when the fields left at restarts K - 1 and
  // K are the same: the orbit's period is one and K - 1 lies on it.
  const CycleOrbit orbit = FindOrbit(settings, last);
  if (orbit.period != 1) return 0;
  const int32_t first = std::max(from, orbit.start + 1);
  return first <= last ? first : 0;
}

Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle) {
  const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
  const Image24& first = frames.frames.front();
  const SheetGeometry strip = ComputeSheetGeometry(
      first.Width(), first.Height(), static_cast<int32_t>(frames.frames.size()), ExportOptions{});
  return ComposeBgrSheet(frames.frames, strip, 1);
}

}  // namespace torvelin
