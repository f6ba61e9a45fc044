#include "export/cycle_render.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "export/export_options.h"
#include "export/sheet.h"
#include "render/frame_render.h"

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

struct RecordedCycle {
  std::vector<HeatField> fields;
  bool seamless = false;
};

// Advances `player` until its `restarts`-th restart from now, then records
// the heat of that cycle, frame 1 to the cycle length the engine had when it
// restarted. The player's cycle-start observer is replaced.
RecordedCycle RecordAfterRestarts(Player& player, int32_t restarts,
                                  const ProgressReport& progress) {
  int32_t seen = 0;
  std::vector<uint8_t> startField;
  bool cleared = false;
  player.SetCycleStartObserver([&](const FireEngine& engine) {
    if (++seen != restarts) return;
    // The field as the previous cycle left it, before any clear.
    startField = FieldCopy(engine);
    cleared = engine.Settings().clearField;
  });
  RecordedCycle cycle;
  const FireEngine& engine = player.Engine();
  // Cycles before the recorded one, then the recorded one, at today's length.
  const int64_t total = int64_t{restarts + 1} * engine.Frames();
  for (int64_t done = 0;; ++done) {
    ReportProgress(progress, "rendering", std::min(done, total), total);
    player.AdvanceFrame();
    if (seen != restarts) continue;
    cycle.fields.push_back(engine.Heat());
    if (engine.Frame() >= engine.Frames()) {
      cycle.seamless = (cleared && engine.Settings().clearField) || FieldCopy(engine) == startField;
      return cycle;
    }
  }
}

bool IsBlack(const HeatField& field) {
  const auto cells = field.Cells();
  return std::all_of(cells.begin(), cells.end(), [](uint8_t cell) { return cell == 0; });
}

// Frame k < N becomes (N - k) parts of frame n + k and k + 1 parts of frame k,
// out of N + 1, rounded half up; the N extra frames are dropped.
void FoldTailIntoStart(std::vector<HeatField>& fields, int32_t blended) {
  const size_t n = fields.size() - static_cast<size_t>(blended);
  const uint32_t parts = static_cast<uint32_t>(blended) + 1;
  for (size_t k = 0; k < static_cast<size_t>(blended); ++k) {
    const uint32_t tailParts = parts - 1 - static_cast<uint32_t>(k);
    const uint32_t ownParts = static_cast<uint32_t>(k) + 1;
    std::span<uint8_t> own = fields[k].Cells();
    const std::span<const uint8_t> tail = std::as_const(fields[n + k]).Cells();
    for (size_t i = 0; i < own.size(); ++i) {
      own[i] = static_cast<uint8_t>((tailParts * tail[i] + ownParts * own[i] + parts / 2) / parts);
    }
  }
  fields.resize(n);
}

// Sets `player` up to end its cycles as `loop` says: a crossfade runs every
// cycle N frames longer. Returns the recorded cycle's length.
int32_t PrepareLoop(Player& player, LoopChoice loop) {
  const int32_t frames = player.Engine().Frames();
  if (const std::string problem = LoopProblem(loop, frames); !problem.empty()) {
    throw ExportOptionError(problem);
  }
  if (loop.mode == LoopMode::Crossfade) player.SetCycleLength(frames + loop.crossfadeFrames);
  return frames;
}

// Records the cycle `restarts` restarts from now of a player set up by
// PrepareLoop and ends it as `loop` says.
CycleFrames RecordLoop(Player& player, int32_t restarts, LoopChoice loop,
                       const ProgressReport& progress) {
  RecordedCycle recorded = RecordAfterRestarts(player, restarts, progress);
  switch (loop.mode) {
    case LoopMode::Restart:
      break;
    case LoopMode::Crossfade:
      FoldTailIntoStart(recorded.fields, loop.crossfadeFrames);
      recorded.seamless = true;
      break;
    case LoopMode::OneShot:
      for (int32_t extra = 0; extra < kOneShotLongestTail && !IsBlack(recorded.fields.back());
           ++extra) {
        player.AdvanceFrame(AtCycleEnd::RunOn);
        recorded.fields.push_back(player.Engine().Heat());
      }
      // Played once, it has no seam to show.
      recorded.seamless = true;
      break;
  }

  CycleFrames cycle;
  cycle.framesPerSecond = player.Settings().framesPerSecond;
  cycle.seamless = recorded.seamless;
  cycle.mode = loop.mode;
  cycle.fields = std::move(recorded.fields);
  cycle.palette = player.CurrentPalette();
  return cycle;
}

// Cycles from the second on depend only on the field left at their restart:
// each restart reseeds the generator and empties the sources. So once that
// field repeats, every later cycle repeats with it. This finds the first
// restart `start` whose field comes back `period` restarts later.
struct CycleOrbit {
  int32_t start = 0;
  int32_t period = 0;  // 0: no repeat found within the restarts looked at
};

// How far a search for the orbit got: the player searched is about to make
// restart `next`.
struct OrbitSearch {
  CycleOrbit orbit;
  int32_t next = 1;
};

// Plays `player`, a player at its start, comparing the field each restart
// begins from with those before, until one repeats (the orbit) or restart
// `last` has been compared. The player is left just before the restart where
// it stopped, so that what it plays next is not played twice.
OrbitSearch SearchOrbit(Player& player, int32_t last, const ProgressReport& progress) {
  constexpr size_t kMaxKeptBytes = size_t{256} << 20;
  std::vector<std::vector<uint8_t>> fields;  // fields[j - 1]: left at restart j
  std::unordered_multimap<size_t, int32_t> byHash;
  size_t keptBytes = 0;
  for (int32_t next = 1;;) {
    if (!player.Engine().RestartsNext()) {
      player.AdvanceFrame();
      continue;
    }
    if (next > last || keptBytes > kMaxKeptBytes) return {{}, next};
    ReportProgress(progress, "looking for the cycle's twin", next - 1, last);
    std::vector<uint8_t> field = FieldCopy(player.Engine());
    const size_t hash =
        std::hash<std::string_view>{}({reinterpret_cast<const char*>(field.data()), field.size()});
    const auto [first, end] = byHash.equal_range(hash);
    for (auto it = first; it != end; ++it) {
      if (fields[static_cast<size_t>(it->second) - 1] == field) {
        return {{it->second, next - it->second}, next};
      }
    }
    byHash.emplace(hash, next);
    keptBytes += field.size();
    fields.push_back(std::move(field));
    player.AdvanceFrame();
    ++next;
  }
}

// Plays `player`, a player at its start, towards cycle `cycle` (>= 2) and
// returns how many restarts from where it stands begin that cycle or its
// twin: a far cycle is played as its near twin, from the field where the
// search for the twin stopped, so no pass is played twice.
int32_t RestartsToCycle(Player& player, int32_t cycle, const ProgressReport& progress) {
  // Cycle 1 starts without a restart, so cycle K begins at restart K - 1.
  const int32_t restart = cycle - 1;
  // With the full clear every cycle starts from the same empty field.
  if (restart <= 1 || player.Settings().clearField) return 1;
  const OrbitSearch search = SearchOrbit(player, restart - 1, progress);
  if (search.orbit.period == 0) return restart - search.next + 1;
  // Restart `next` begins from the field restart `start` began from, and so
  // does every restart a whole number of periods later.
  const CycleOrbit& orbit = search.orbit;
  return (restart - orbit.start) % orbit.period + 1;
}

}  // namespace

CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              LoopChoice loop, const ProgressReport& progress) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleFrames: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  Player player = StartedPlayer(settings, palette);
  PrepareLoop(player, loop);
  return RecordLoop(player, RestartsToCycle(player, cycle, progress), loop, progress);
}

CycleFrames RenderNextCycle(const Player& live, LoopChoice loop, const ProgressReport& progress) {
  Player copy(live);
  PrepareLoop(copy, loop);
  return RecordLoop(copy, 1, loop, progress);
}

void ReportProgress(const ProgressReport& progress, std::string_view what, int64_t done,
                    int64_t total) {
  if (progress && !progress(what, done, total)) throw WorkCancelled();
}

int32_t CycleFrames::LastFrameHeat() const {
  if (fields.empty()) return 0;
  const auto cells = fields.back().Cells();
  return cells.empty() ? 0 : *std::max_element(cells.begin(), cells.end());
}

Image24 CycleFrames::Frame(size_t k) const {
  const HeatField& field = fields.at(k);
  Image24 frame(field.Width(), field.Height());
  RenderFrame(field, palette, frame);
  return frame;
}

namespace {

// The difference of two heats' colours, summed over the three channels, for
// every pair of heats.
class ColourDifference {
 public:
  explicit ColourDifference(const Palette& palette) : table_(256 * 256) {
    for (size_t h = 0; h < 256; ++h) {
      for (size_t g = 0; g < 256; ++g) {
        const Bgr& p = palette[h];
        const Bgr& q = palette[g];
        table_[h * 256 + g] = static_cast<uint16_t>(
            std::abs(p.blue - q.blue) + std::abs(p.green - q.green) + std::abs(p.red - q.red));
      }
    }
  }

  // The mean over every channel of every cell.
  double Mean(const HeatField& a, const HeatField& b) const {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
      throw std::invalid_argument("frames of different sizes cannot be compared");
    }
    if (a.Empty()) return 0.0;
    const uint8_t* pa = a.Data();
    const uint8_t* pb = b.Data();
    uint64_t sum = 0;
    for (size_t i = 0; i < a.Size(); ++i) sum += table_[size_t{pa[i]} * 256 + pb[i]];
    return static_cast<double>(sum) / static_cast<double>(a.Size() * 3);
  }

  // The mean over every channel between columns a and b, over every row of
  // every frame (all of one size).
  double MeanColumns(std::span<const HeatField> frames, int32_t a, int32_t b) const {
    uint64_t sum = 0;
    uint64_t cells = 0;
    for (const HeatField& frame : frames) {
      for (int32_t y = 0; y < frame.Height(); ++y) {
        sum += table_[size_t{frame.At(a, y)} * 256 + frame.At(b, y)];
      }
      cells += static_cast<uint64_t>(frame.Height());
    }
    return cells == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(cells * 3);
  }

 private:
  std::vector<uint16_t> table_;
};

// A jump against the median of the ordinary steps (sorted here): 0 when
// nothing changes, infinity when only the jump does.
double JumpAgainstMedianStep(double jump, std::vector<double> steps) {
  std::sort(steps.begin(), steps.end());
  const size_t middle = steps.size() / 2;
  const double median =
      steps.size() % 2 == 1 ? steps[middle] : (steps[middle - 1] + steps[middle]) / 2;
  if (median == 0.0) return jump == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return jump / median;
}

}  // namespace

double MeanAbsoluteDifference(const HeatField& a, const HeatField& b, const Palette& palette) {
  return ColourDifference(palette).Mean(a, b);
}

double LoopJump(const CycleFrames& cycle) {
  const std::vector<HeatField>& frames = cycle.fields;
  if (frames.size() < 2) return 0.0;
  const ColourDifference difference(cycle.palette);
  std::vector<double> steps;
  for (size_t k = 1; k < frames.size(); ++k) {
    steps.push_back(difference.Mean(frames[k - 1], frames[k]));
  }
  return JumpAgainstMedianStep(difference.Mean(frames.back(), frames.front()), std::move(steps));
}

double EdgeJump(const CycleFrames& cycle) {
  const std::vector<HeatField>& frames = cycle.fields;
  if (frames.empty()) return 0.0;
  const int32_t width = frames.front().Width();
  for (const HeatField& frame : frames) {
    if (frame.Width() != width || frame.Height() != frames.front().Height()) {
      throw std::invalid_argument("frames of different sizes cannot be compared");
    }
  }
  if (width < 2) return 0.0;
  const ColourDifference difference(cycle.palette);
  std::vector<double> steps;
  for (int32_t x = 1; x < width; ++x) steps.push_back(difference.MeanColumns(frames, x - 1, x));
  return JumpAgainstMedianStep(difference.MeanColumns(frames, width - 1, 0), std::move(steps));
}

int32_t FirstSeamlessCycle(const EffectSettings& settings, int32_t from, int32_t last) {
  if (from < 2) from = 2;
  if (settings.clearField) return from;
  // Cycle K loops without a seam when the fields left at restarts K - 1 and
  // K are the same: the orbit's period is one and K - 1 lies on it.
  Player player = StartedPlayer(settings, MakePalette(PaletteKind::Fire));
  const CycleOrbit orbit = SearchOrbit(player, last, {}).orbit;
  if (orbit.period != 1) return 0;
  const int32_t first = std::max(from, orbit.start + 1);
  return first <= last ? first : 0;
}

Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle) {
  const CycleFrames frames = RenderCycleFrames(settings, palette, cycle);
  const HeatField& first = frames.fields.front();
  // The save button's strip has no size limit: only exports take one.
  const SheetGeometry strip =
      ComputeSheetGeometry(first.Width(), first.Height(), static_cast<int32_t>(frames.Count()),
                           ExportOptions{.maxSize = RangeOf(&ExportOptions::maxSize).max});
  return ComposeBgrSheet(frames.fields, palette, strip, 1);
}

}  // namespace torvelin
