// The engine's sources made ahead on a second core: while one frame diffuses
// and cools here, the worker's own copy of the engine runs the sources of the
// frames after it. The sources never read the heat, and diffusion takes a
// fixed number of draws, so the worker only needs to jump its generator over
// them. Each frame made ahead is taken only if it was made from exactly the
// state the engine is in; any other frame is run here, as it always was.

#include <chrono>
#include <utility>

#include "engine/diffusion.h"
#include "engine/engine.h"
#include "engine/source_pipeline.h"

namespace torvelin {
namespace {

// Below this many cells diffusion and the filter are too short for the
// hand-over to pay, and the frames are not even timed.
constexpr int64_t kCellsAheadMayPay = 96 * 96;
// Frames run here after frames made ahead did not fit, before trying again:
// settings changed from frame to frame never start the worker each time.
constexpr int32_t kFramesBeforeTryingAgain = 16;
// Frames run here after making them ahead stopped paying.
constexpr int32_t kFramesAfterNotPaying = 64;

GeneratorJump DiffusionJump(int32_t width, int32_t height, const EffectSettings& settings) {
  if (!settings.diffusion) return {};
  return GeneratorJump::Over(DiffusionDraws(width, height, settings.wrapX));
}

int64_t NanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start)
      .count();
}

}  // namespace

bool FireEngine::MightMakeSourcesAhead() const {
  if (onStage_) return false;  // the stages are timed one by one, here
  switch (sourcesAheadMode_) {
    case SourcesAhead::Always:
      return true;
    case SourcesAhead::Never:
      return false;
    case SourcesAhead::WherePays:
      break;
  }
  const int64_t cells = int64_t{FieldWidth()} * FieldHeight();
  return CanRunSourcesAhead() && settings_.diffusion && cells >= kCellsAheadMayPay;
}

bool FireEngine::SourcesAheadPay() const {
  return sourcesAheadMode_ == SourcesAhead::Always || sourcesAheadGauge_.Pays();
}

bool FireEngine::SourcesStartFrom(const SourceState& state) const {
  return state.seed == random_.RandSeed && state.frame == frame_ && state.frames == frames_ &&
         state.width == FieldWidth() && state.height == FieldHeight() &&
         state.centerX == centerX_ && state.centerY == centerY_ && state.settings == settings_ &&
         state.ring == ring_ && state.sparks == sparks_ && state.lines == lines_;
}

bool FireEngine::RunWithSourcesAhead(AtCycleEnd atEnd) {
  if (!MightMakeSourcesAhead()) {
    sourcesAhead_.Stop();
    return false;
  }
  using Clock = std::chrono::steady_clock;
  if (sourcesAhead_.Running()) {
    SourceFrame& frame = sourcesAhead_.Next();
    if (!frame.failed && SourcesStartFrom(frame.before)) {
      PlotStamp(frame.stamp, heat_);
      sparks_ = frame.sparks;
      lines_ = frame.lines;
      ring_ = frame.ring;
      random_.RandSeed = frame.seed;
      ++framesMadeAhead_;
      const int64_t sources = frame.nanoseconds;
      sourcesAhead_.Release();
      const Clock::time_point passesStart = Clock::now();
      RunPasses();
      sourcesAheadGauge_.Add(sources, NanosecondsSince(passesStart));
      if (!SourcesAheadPay()) StopMakingSourcesAhead(kFramesAfterNotPaying);
      return true;
    }
    StopMakingSourcesAhead(kFramesBeforeTryingAgain);
  }
  // Run here, and timed, to see whether making them ahead pays.
  const Clock::time_point sourcesStart = Clock::now();
  RunSources();
  const Clock::time_point passesStart = Clock::now();
  if (framesBeforeAhead_ > 0) {
    --framesBeforeAhead_;
  } else if (SourcesAheadPay()) {
    StartMakingSourcesAhead(atEnd);
  }
  RunPasses();
  sourcesAheadGauge_.Add(
      std::chrono::duration_cast<std::chrono::nanoseconds>(passesStart - sourcesStart).count(),
      NanosecondsSince(passesStart));
  return true;
}

void FireEngine::StopMakingSourcesAhead(int32_t framesBefore) {
  sourcesAhead_.Stop();
  if (sourcesAheadMode_ == SourcesAhead::Always) return;  // at once again
  sourcesAheadGauge_.Reset();
  framesBeforeAhead_ = framesBefore;
}

void FireEngine::StartMakingSourcesAhead(AtCycleEnd atEnd) {
  // The engine as it will stand after this frame's diffusion.
  FireEngine ahead(*this);
  ahead.random_.RandSeed =
      DiffusionJump(FieldWidth(), FieldHeight(), settings_).Apply(random_.RandSeed);
  ahead.frameOnShow_ = true;
  ahead.scratch_ = {};
  sourcesAhead_.Start([ahead = std::move(ahead), atEnd](SourceFrame& frame) mutable {
    ahead.MakeSourcesAhead(frame, atEnd);
  });
}

void FireEngine::MakeSourcesAhead(SourceFrame& frame, AtCycleEnd atEnd) {
  const auto start = std::chrono::steady_clock::now();
  BeginFrame(atEnd);
  frame.before = {settings_, frame_,           frames_, FieldWidth(), FieldHeight(), centerX_,
                  centerY_,  random_.RandSeed, sparks_, lines_,       ring_};
  // The sources never read the heat: they write into the frame's stamp,
  // cleared first, which then holds exactly the points they wrote.
  HeatField& stamp = frame.stamp;
  if (stamp.Width() != FieldWidth() || stamp.Height() != FieldHeight()) {
    stamp = HeatField(FieldWidth(), FieldHeight());
  } else {
    stamp.ClearHeat();
  }
  stamp.SetWrapsAcross(heat_.WrapsAcross());
  std::swap(heat_, stamp);
  struct SwapBack {
    HeatField& heat;
    HeatField& stamp;
    ~SwapBack() { std::swap(heat, stamp); }
  } swapBack{heat_, stamp};
  RunSources();
  frame.sparks = sparks_;
  frame.lines = lines_;
  frame.ring = ring_;
  frame.seed = random_.RandSeed;
  random_.RandSeed = DiffusionJump(FieldWidth(), FieldHeight(), settings_).Apply(frame.seed);
  frameOnShow_ = true;
  frame.nanoseconds = NanosecondsSince(start);
}

}  // namespace torvelin
