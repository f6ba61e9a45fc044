#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/cooling_filter.h"
#include "engine/diffusion.h"
#include "engine/engine.h"
#include "engine/ring.h"
#include "engine/sparks.h"
#include "export/cycle_render.h"
#include "render/frame_render.h"
#include "render/palette.h"
#include "settings/heaviest_settings.h"

namespace torvelin {
namespace {

// One frame of the engine, cycle restarts included as they come. Its time is
// the process's: the sources the engine makes ahead on a second core count.
void AdvanceFrame(benchmark::State& state, const EffectSettings& settings) {
  FireEngine engine(settings);
  engine.StartAnimation();
  for (auto _ : state) {
    engine.AdvanceFrame();
    benchmark::DoNotOptimize(engine.Heat().Data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(AdvanceFrame, defaults_64x64, EffectSettings{})->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(AdvanceFrame, heaviest_64x64, HeaviestSettings(64))->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(AdvanceFrame, heaviest_256x256, HeaviestSettings(256))->MeasureProcessCPUTime();

// The processor time this thread has used: unlike a wall clock, it does not
// count the time other processes on a loaded machine take.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadCpuClock, duration>;
  static time_point now() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return time_point(std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec));
  }
};

// What one reading of the thread's clock costs, in nanoseconds: a system call
// on most systems, so it is taken off every stage's time.
double ClockReadingCost() {
  constexpr int kReadings = 2000;
  const auto start = ThreadCpuClock::now();
  for (int i = 0; i < kReadings; ++i) benchmark::DoNotOptimize(ThreadCpuClock::now());
  return std::chrono::duration<double, std::nano>(ThreadCpuClock::now() - start).count() /
         (kReadings + 1);
}

// One whole pass (engine stages, then rendering), with the processor time of
// each stage as counters in nanoseconds per frame, the cost of reading the
// clock taken off.
void StagesPerFrame(benchmark::State& state, const EffectSettings& settings) {
  using Clock = ThreadCpuClock;
  const double reading = ClockReadingCost();
  FireEngine engine(settings);
  engine.StartAnimation();
  const Palette palette = MakePalette(PaletteKind::Fire);
  Image24 frame(engine.FieldWidth(), engine.FieldHeight());

  constexpr size_t kStages = 6;  // Stage::Restart .. Stage::Filter
  std::array<double, kStages + 1> totals{};
  Clock::time_point last;
  engine.SetStageObserver([&](Stage stage) {
    const auto now = Clock::now();
    totals[static_cast<size_t>(stage)] +=
        std::chrono::duration<double, std::nano>(now - last).count() - reading;
    last = now;
  });
  for (auto _ : state) {
    last = Clock::now();
    engine.AdvanceFrame();
    RenderFrame(engine.Heat(), palette, frame);
    totals[kStages] +=
        std::chrono::duration<double, std::nano>(Clock::now() - last).count() - reading;
    benchmark::DoNotOptimize(frame.Row(0));
  }
  const char* names[kStages + 1] = {"restart",   "sparks", "lines", "ring",
                                    "diffusion", "filter", "render"};
  for (size_t i = 0; i <= kStages; ++i) {
    state.counters[names[i]] = benchmark::Counter(totals[i], benchmark::Counter::kAvgIterations);
  }
}

BENCHMARK_CAPTURE(StagesPerFrame, defaults_64x64, EffectSettings{});
BENCHMARK_CAPTURE(StagesPerFrame, heaviest_64x64, HeaviestSettings(64));
BENCHMARK_CAPTURE(StagesPerFrame, heaviest_256x256, HeaviestSettings(256));

void RenderFrameBench(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  EffectSettings settings;
  settings.fieldWidth = size;
  settings.fieldHeight = size;
  FireEngine engine(settings);
  engine.StartAnimation();
  for (int i = 0; i < 8; ++i) engine.AdvanceFrame();
  const Palette palette = MakePalette(PaletteKind::Fire);
  Image24 frame(size, size);
  for (auto _ : state) {
    RenderFrame(engine.Heat(), palette, frame);
    benchmark::DoNotOptimize(frame.Row(0));
  }
}
BENCHMARK(RenderFrameBench)->Name("RenderFrame")->Arg(64)->Arg(256);

// What the renderer does by default with 128 frames: cycle 1 unrecorded, then
// cycle 2 into the strip.
void RenderStrip128(benchmark::State& state) {
  EffectSettings settings;
  settings.frames = 128;
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (auto _ : state) {
    Image24 strip = RenderCycleStrip(settings, palette, 2);
    benchmark::DoNotOptimize(strip.Row(0));
  }
}
BENCHMARK(RenderStrip128)->Unit(benchmark::kMillisecond);

// One diffusion pass over a square field, the draws side by side against one
// at a time; the CPU column is this thread's processor time.
void DiffusionPass(benchmark::State& state, void (*pass)(HeatField&, RandomGenerator&),
                   bool wraps) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  HeatField field(size, size);
  field.SetWrapsAcross(wraps);
  for (size_t i = 0; i < field.Size(); ++i) field.Data()[i] = static_cast<uint8_t>(i * 37);
  RandomGenerator random;
  for (auto _ : state) {
    pass(field, random);
    benchmark::DoNotOptimize(field.Data());
  }
}
BENCHMARK_CAPTURE(DiffusionPass, streams, &Diffuse, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(DiffusionPass, reference, &DiffuseReference, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(DiffusionPass, streams_joined, &Diffuse, true)->Arg(256);
BENCHMARK_CAPTURE(DiffusionPass, reference_joined, &DiffuseReference, true)->Arg(256);

// One ring drawn on its own, the most points (2000) with the widest band, on
// a 256 x 256 field where every point lands and a 64 x 64 one where the band
// reaches past the field, so that points land and miss at random.
void RingPoints(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  HeatField field(size, size);
  const RingSettings settings{0, 0, RangeOf(&EffectSettings::ringDensity).max};
  Ring ring;
  ring.Reset(0, RangeOf(&EffectSettings::ringOuterRadius).max);
  RandomGenerator random;
  for (auto _ : state) {
    ring.DrawRing(field, size / 2, size / 2, settings, random);
    benchmark::DoNotOptimize(field.Data());
  }
  state.SetItemsProcessed(state.iterations() * ring.PointCount(settings.density));
}
BENCHMARK(RingPoints)->Arg(64)->Arg(256);

// One spark cloud of 55 points drawn on its own, every point landing.
void SparkCloudPoints(benchmark::State& state) {
  HeatField field(64, 64);
  TParticle cloud;
  cloud.X = 32;
  cloud.Y = 32;
  cloud.Radius = 12;
  cloud.Density = 54;
  const SparkPool pool;
  RandomGenerator random;
  for (auto _ : state) {
    pool.DrawParticle(cloud, field, random);
    benchmark::DoNotOptimize(field.Data());
  }
  state.SetItemsProcessed(state.iterations() * (cloud.Density + 1));
}
BENCHMARK(SparkCloudPoints);

// The cooling filter alone on a field of random heat that is kept hot (each
// pass starts from the same field), with the options given as
// size, soft blur, lift and whether the edges meet.
void CoolFieldBench(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  HeatField source(size, size);
  source.SetWrapsAcross(state.range(3) != 0);
  uint32_t bits = 12345;
  for (uint8_t& cell : source.Cells()) {
    bits = bits * 1103515245u + 12345u;
    cell = static_cast<uint8_t>(bits >> 24);
  }
  const CoolingOptions options{EffectSettings{}.decay, state.range(1) != 0, state.range(2) != 0};
  HeatField field = source;
  std::vector<uint8_t> scratch;
  for (auto _ : state) {
    std::copy(source.Cells().begin(), source.Cells().end(), field.Cells().begin());
    CoolField(field, options, scratch);
    benchmark::DoNotOptimize(field.Data());
  }
}
BENCHMARK(CoolFieldBench)
    ->Name("CoolField")
    ->ArgNames({"size", "soft", "lift", "wraps"})
    ->Args({64, 0, 0, 0})
    ->Args({256, 0, 0, 0})
    ->Args({256, 1, 0, 0})
    ->Args({256, 1, 1, 0})
    ->Args({256, 0, 0, 1});

}  // namespace
}  // namespace torvelin
