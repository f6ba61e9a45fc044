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

#include "engine/sparks.h"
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
  // The field the previous cycle left at the restart, before any clear.
  std::vector<uint8_t> startField;
};

// A copy of `player` to play on later, without the observer that refers to
// the caller's locals.
Player Snapshot(const Player& player) {
  Player copy(player);
  copy.SetCycleStartObserver({});
  return copy;
}

// Where to keep the player as it stands at frame `frame` of the recorded
// cycle.
struct FrameSnapshot {
  int32_t frame = 0;
  std::optional<Player>* player = nullptr;
};

// Advances `player` until its `restarts`-th restart from now, then records
// the heat of that cycle, frame 1 to the cycle length the engine had when it
// restarted. The player's cycle-start observer is used and then removed.
// `playedBefore`: frames of the first of those cycles played already.
RecordedCycle RecordAfterRestarts(Player& player, int32_t restarts, const ProgressReport& progress,
                                  int64_t playedBefore = 0, FrameSnapshot snapshot = {}) {
  int32_t seen = 0;
  RecordedCycle cycle;
  bool cleared = false;
  player.SetCycleStartObserver([&](const FireEngine& engine) {
    if (++seen != restarts) return;
    cycle.startField = FieldCopy(engine);
    cleared = engine.Settings().clearField;
  });
  // The observer refers to this call's locals, and the player may play on.
  struct ObserverRemoval {
    Player& player;
    ~ObserverRemoval() { player.SetCycleStartObserver({}); }
  } removal{player};
  const FireEngine& engine = player.Engine();
  // Cycles before the recorded one, then the recorded one, at today's length.
  const int64_t total = int64_t{restarts + 1} * engine.Frames();
  for (int64_t done = playedBefore;; ++done) {
    ReportProgress(progress, "rendering", std::min(done, total), total);
    player.AdvanceFrame();
    if (seen != restarts) continue;
    cycle.fields.push_back(engine.Heat());
    if (snapshot.player != nullptr && engine.Frame() == snapshot.frame) {
      *snapshot.player = Snapshot(player);
    }
    if (engine.Frame() >= engine.Frames()) {
      cycle.seamless =
          (cleared && engine.Settings().clearField) || FieldCopy(engine) == cycle.startField;
      return cycle;
    }
  }
}

bool IsBlack(const HeatField& field) {
  const auto cells = field.Cells();
  return std::all_of(cells.begin(), cells.end(), [](uint8_t cell) { return cell == 0; });
}

// Frame k < N of a crossfade of N frames: (N - k) parts of the tail's frame
// n + k and k + 1 parts of frame k, out of N + 1, rounded half up.
void BlendTailInto(HeatField& own, const HeatField& tail, size_t k, int32_t blended) {
  const uint32_t parts = static_cast<uint32_t>(blended) + 1;
  const uint32_t tailParts = parts - 1 - static_cast<uint32_t>(k);
  const uint32_t ownParts = static_cast<uint32_t>(k) + 1;
  const std::span<uint8_t> ownCells = own.Cells();
  const std::span<const uint8_t> tailCells = tail.Cells();
  for (size_t i = 0; i < ownCells.size(); ++i) {
    ownCells[i] = static_cast<uint8_t>(
        (tailParts * tailCells[i] + ownParts * ownCells[i] + parts / 2) / parts);
  }
}

// Blends the N extra frames into the first N and drops them.
void FoldTailIntoStart(std::vector<HeatField>& fields, int32_t blended) {
  const size_t n = fields.size() - static_cast<size_t>(blended);
  for (size_t k = 0; k < static_cast<size_t>(blended); ++k) {
    BlendTailInto(fields[k], std::as_const(fields[n + k]), k, blended);
  }
  fields.resize(n);
}

// Frames 1 to this of a cycle `frames` long run alike in a cycle of any
// greater length, as a crossfade makes it: only towards a cycle's end are
// fewer sources born. Sparks are born until 11 frames before the end,
// living up to SparkPool::kLongestLife frames but no longer than the cycle;
// lines only while they can burn out before it ends.
int32_t FramesAlikeInLongerCycles(const EffectSettings& settings, int32_t frames) {
  int32_t alike = frames;
  if (settings.sparksOn) alike = std::min(alike, frames - SparkPool::kLongestLife);
  if (settings.linesOn) alike = std::min(alike, frames - settings.lineLife - 1);
  return alike;
}

bool SameHeat(const HeatField& a, const HeatField& b) {
  const auto cellsA = a.Cells();
  const auto cellsB = b.Cells();
  return std::equal(cellsA.begin(), cellsA.end(), cellsB.begin(), cellsB.end());
}

// Plays `player` to the last frame of its cycle, keeping each frame in
// `frames` when given.
void PlayToCycleEnd(Player& player, std::vector<HeatField>* frames = nullptr) {
  while (!player.Engine().RestartsNext()) {
    player.AdvanceFrame();
    if (frames != nullptr) frames->push_back(player.Engine().Heat());
  }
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

// Ends a cycle recorded from a player set up by PrepareLoop as `loop` says.
CycleFrames EndLoop(Player& player, RecordedCycle recorded, LoopChoice loop) {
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
    case LoopMode::kCount:
      throw std::logic_error("not a loop mode");
  }

  CycleFrames cycle;
  cycle.framesPerSecond = player.Settings().framesPerSecond;
  cycle.seamless = recorded.seamless;
  cycle.mode = loop.mode;
  cycle.fields = std::move(recorded.fields);
  cycle.palette = player.CurrentPalette();
  return cycle;
}

// Records the cycle `restarts` restarts from now of a player set up by
// PrepareLoop and ends it as `loop` says.
CycleFrames RecordLoop(Player& player, int32_t restarts, LoopChoice loop,
                       const ProgressReport& progress) {
  return EndLoop(player, RecordAfterRestarts(player, restarts, progress), loop);
}

size_t FieldHash(const std::vector<uint8_t>& field) {
  return std::hash<std::string_view>{}({reinterpret_cast<const char*>(field.data()), field.size()});
}

}  // namespace

void RestartFields::Add(std::vector<uint8_t> field) {
  if (orbit_.period != 0 || Full()) return;
  const size_t hash = FieldHash(field);
  const auto [first, end] = byHash_.equal_range(hash);
  for (auto it = first; it != end; ++it) {
    if (fields_[static_cast<size_t>(it->second) - 1] == field) {
      orbit_ = {it->second, next_ - it->second};
      return;
    }
  }
  byHash_.emplace(hash, next_);
  keptBytes_ += field.size();
  fields_.push_back(std::move(field));
  ++next_;
}

void RestartFields::Search(Player& player, int32_t last, const ProgressReport& progress) {
  while (orbit_.period == 0 && !Full() && next_ <= last) {
    if (!player.Engine().RestartsNext()) {
      player.AdvanceFrame();
      continue;
    }
    ReportProgress(progress, "looking for the cycle's twin", next_ - 1, last);
    Add(FieldCopy(player.Engine()));
    // A repeat leaves the player before the restart that repeats.
    if (orbit_.period == 0) player.AdvanceFrame();
  }
}

CycleRenderer::CycleRenderer(const EffectSettings& settings, const Palette& palette,
                             LoopChoice loop)
    : player_(StartedPlayer(settings, palette)), loop_(loop) {
  cycleFrames_ = PrepareLoop(player_, loop_);
  alikeFrames_ = FramesAlikeInLongerCycles(player_.Settings(), cycleFrames_);
}

int32_t CycleRenderer::RestartsToCycle(int32_t cycle, const ProgressReport& progress) {
  // Cycle 1 starts without a restart, so cycle K begins at restart K - 1.
  const int32_t restart = cycle - 1;
  // With the full clear every cycle starts from the same empty field.
  if (player_.Settings().clearField) return 1;
  restarts_.Search(player_, restart - 1, progress);
  const CycleOrbit& orbit = restarts_.Orbit();
  if (orbit.period == 0) return restart - restarts_.Next() + 1;
  // The player stands before a restart that begins from the field restart
  // `start` began from, and so does every restart a whole number of periods
  // later.
  return (restart - orbit.start) % orbit.period + 1;
}

CycleFrames CycleRenderer::Record(int32_t cycle, const ProgressReport& progress) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleFrames: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  if (recorded_) throw std::logic_error("CycleRenderer: a cycle was recorded already");
  recorded_ = true;
  // What CrossfadeLoopJump plays on from; a one-shot runs on instead.
  const bool keepsSnapshots = loop_.mode != LoopMode::OneShot && alikeFrames_ >= 1 && !played_;
  int64_t playedBefore = 0;
  if (keepsSnapshots) {
    // Told as the recording tells them when no search for the cycle's twin
    // comes first (the full clear, or cycle 2): the cycle before, then it.
    const bool searchesFirst = !player_.Settings().clearField && cycle - 2 >= restarts_.Next();
    const int64_t total = 2 * int64_t{player_.Engine().Frames()};
    for (; playedBefore < alikeFrames_; ++playedBefore) {
      if (!searchesFirst) ReportProgress(progress, "rendering", playedBefore, total);
      player_.AdvanceFrame();
    }
    firstCycleAtAlike_ = Snapshot(player_);
  }
  const int32_t restarts = RestartsToCycle(cycle, progress);
  // The recording plays the restarts before its cycle's and that one: when
  // the search got there, the last is the next field to keep.
  const bool keepsItsStart = restarts == 1 && restarts_.Orbit().period == 0;
  if (restarts_.Next() != 1) playedBefore = 0;
  RecordedCycle recorded =
      RecordAfterRestarts(player_, restarts, progress, playedBefore,
                          {alikeFrames_, keepsSnapshots ? &recordedAtAlike_ : nullptr});
  if (keepsItsStart) restarts_.Add(std::move(recorded.startField));
  if (keepsSnapshots && loop_.mode == LoopMode::Crossfade) {
    unblendedStart_.assign(recorded.fields.begin(),
                           recorded.fields.begin() + loop_.crossfadeFrames);
  }
  recordedCycle_ = cycle;
  played_ = true;
  return EndLoop(player_, std::move(recorded), loop_);
}

std::optional<CycleRenderer::Seamless> CycleRenderer::FirstSeamless(
    int32_t from, int32_t last, const ProgressReport& progress) {
  if (recorded_ && loop_.mode == LoopMode::OneShot) {
    throw std::logic_error("CycleRenderer: a one-shot has run on past its cycle");
  }
  played_ = true;
  from = std::max(from, 2);
  const auto playNext = [&] { return RecordLoop(player_, 1, loop_, progress); };
  if (player_.Settings().clearField) {
    if (from > last) return std::nullopt;
    return Seamless{from, playNext()};
  }
  // Cycle K loops without a seam when the fields left at restarts K - 1 and
  // K are the same: the orbit's period is one and K - 1 lies on it.
  restarts_.Search(player_, last, progress);
  const CycleOrbit& orbit = restarts_.Orbit();
  if (orbit.period != 1) return std::nullopt;
  const int32_t first = std::max(from, orbit.start + 1);
  if (first > last) return std::nullopt;
  // The player stands past restart `start`, so the next cycle it plays is
  // every cycle from start + 1 on.
  return Seamless{first, playNext()};
}

CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette, int32_t cycle,
                              LoopChoice loop, const ProgressReport& progress) {
  return CycleRenderer(settings, palette, loop).Record(cycle, progress);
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

// The steps of a loop of `frames`, where step k, from frame k - 1 to frame
// k, is taken from `recordedSteps` when both its frames are those of
// `recorded` at the same places.
LoopSteps StepsOf(std::span<const HeatField* const> frames, const Palette& palette,
                  std::span<const HeatField> recorded = {},
                  std::span<const double> recordedSteps = {}) {
  LoopSteps steps;
  if (frames.size() < 2) return steps;
  const ColourDifference difference(palette);
  const auto isRecorded = [&](size_t k) {
    return k < recorded.size() && frames[k] == &recorded[k];
  };
  for (size_t k = 1; k < frames.size(); ++k) {
    const bool known = k <= recordedSteps.size() && isRecorded(k - 1) && isRecorded(k);
    steps.forward.push_back(known ? recordedSteps[k - 1]
                                  : difference.Mean(*frames[k - 1], *frames[k]));
  }
  steps.back = difference.Mean(*frames.back(), *frames.front());
  return steps;
}

}  // namespace

double MeanAbsoluteDifference(const HeatField& a, const HeatField& b, const Palette& palette) {
  return ColourDifference(palette).Mean(a, b);
}

LoopSteps MeasureLoopSteps(const CycleFrames& cycle) {
  std::vector<const HeatField*> frames;
  frames.reserve(cycle.fields.size());
  for (const HeatField& field : cycle.fields) frames.push_back(&field);
  return StepsOf(frames, cycle.palette);
}

double LoopJump(const LoopSteps& steps) {
  if (steps.forward.empty()) return 0.0;
  return JumpAgainstMedianStep(steps.back, steps.forward);
}

double LoopJump(const CycleFrames& cycle) {
  return LoopJump(MeasureLoopSteps(cycle));
}

// Cycles from the second on run alike in every crossfade as far as the
// alike frames go: the restart reseeds the generator and empties the
// sources, and the sources and the passes draw from the generator the same
// whatever heat the field holds. So a cycle of the crossfade runs as the
// recorded one from the first of those frames where their heat is the same,
// and then ends as the recorded one would have in the longer cycle. Once one
// cycle has started from the field it leaves behind, every later cycle runs
// as it did.
std::optional<double> CycleRenderer::CrossfadeLoopJump(
    int32_t blend, std::span<const HeatField> recorded,
    std::span<const double> recordedSteps) const {
  const LoopChoice crossfade{LoopMode::Crossfade, blend};
  if (const std::string problem = LoopProblem(crossfade, cycleFrames_); !problem.empty()) {
    throw ExportOptionError(problem);
  }
  const auto n = static_cast<size_t>(cycleFrames_);
  const auto alike = static_cast<size_t>(alikeFrames_);
  if (!firstCycleAtAlike_ || !recordedAtAlike_ || recorded.size() < n) return std::nullopt;
  const int32_t length = cycleFrames_ + blend;
  const auto unblended = [&](size_t k) -> const HeatField& {
    return k < unblendedStart_.size() ? unblendedStart_[k] : recorded[k];
  };

  // One cycle of the crossfade: the frames it computed before it ran as the
  // recorded one (all, if it never did), from where it did so.
  struct Cycle {
    std::vector<HeatField> own;
    size_t alikeFrom = 0;
  };
  // How every cycle that runs as the recorded one ends, and the player there.
  std::vector<HeatField> endAsRecorded;
  std::optional<Player> atEndAsRecorded;
  const auto endAsRecordedDoes = [&](Player& player) {
    if (!atEndAsRecorded) {
      Player ending = *recordedAtAlike_;
      ending.SetCycleLength(length);
      PlayToCycleEnd(ending, &endAsRecorded);
      atEndAsRecorded.emplace(std::move(ending));
    }
    player = *atEndAsRecorded;
  };

  // The first cycle runs alike from the start.
  Player player = *firstCycleAtAlike_;
  player.SetCycleLength(length);
  PlayToCycleEnd(player);
  // More cycles than this without settling: rendering afresh finds repeats.
  constexpr int32_t kMostCycles = 4;
  std::optional<Cycle> last;
  for (int32_t c = 2; c <= recordedCycle_; ++c) {
    if (c > kMostCycles) return std::nullopt;
    const HeatField startField = player.Engine().Heat();
    Cycle cycle;
    while (cycle.own.size() < alike) {
      player.AdvanceFrame();
      if (SameHeat(player.Engine().Heat(), unblended(cycle.own.size()))) {
        cycle.alikeFrom = cycle.own.size() + 1;
        break;
      }
      cycle.own.push_back(player.Engine().Heat());
    }
    if (cycle.alikeFrom != 0) {
      endAsRecordedDoes(player);
    } else {
      PlayToCycleEnd(player, &cycle.own);
    }
    last = std::move(cycle);
    if (SameHeat(player.Engine().Heat(), startField)) break;
  }

  // Its frames in order, the first `blend` blended with the extra ones.
  std::vector<const HeatField*> frames;
  const Cycle& cycle = *last;
  if (cycle.alikeFrom == 0) {
    for (const HeatField& field : cycle.own) frames.push_back(&field);
  } else {
    for (size_t k = 0; k < static_cast<size_t>(length); ++k) {
      if (k < cycle.own.size()) {
        frames.push_back(&cycle.own[k]);
      } else if (k < alike) {
        frames.push_back(&unblended(k));
      } else {
        frames.push_back(&endAsRecorded[k - alike]);
      }
    }
  }
  std::vector<HeatField> blended;
  blended.reserve(static_cast<size_t>(blend));
  for (size_t k = 0; k < static_cast<size_t>(blend); ++k) {
    blended.push_back(*frames[k]);
    BlendTailInto(blended.back(), *frames[n + k], k, blend);
    frames[k] = &blended.back();
  }
  frames.resize(n);
  return LoopJump(StepsOf(frames, player.CurrentPalette(), recorded, recordedSteps));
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
  CycleRenderer renderer(settings, MakePalette(PaletteKind::Fire));
  const auto seamless = renderer.FirstSeamless(from, last);
  return seamless ? seamless->cycle : 0;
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
