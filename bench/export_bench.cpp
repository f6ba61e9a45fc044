#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <tuple>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "render/palette.h"

// The largest exports of a 256 x 256 field, encoded as the renderer writes
// them (the plan of PlanExport, each file's bytes counted and dropped).
// Besides the time, each reports the size of its files and, on Linux, how far
// the process's peak resident memory rose above what it held before: the
// frames are kept as heat and the encoders hand their bytes on as they make
// them, so the rise stays small whatever the size of the files, one-shots
// with their long tails and long crossfades included. Slow (seconds per
// export); a benchmark, not a test.

namespace torvelin {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// A line of /proc/self/status such as "VmHWM:  123 kB", in bytes; -1 where
// there is none.
int64_t StatusBytes(const std::string& key) {
#ifdef __linux__
  std::ifstream status("/proc/self/status");
  const std::string start = key + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, start.size(), start) == 0) {
      return std::stoll(line.substr(start.size())) * 1024;
    }
  }
#else
  (void)key;
#endif
  return -1;
}

// Lowers the peak resident memory to what the process holds now; false where
// the system cannot.
bool ResetPeakMemory() {
#ifdef __linux__
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good() && StatusBytes("VmHWM") >= 0;
#else
  return false;
#endif
}

// What is exported: a cycle of the field with the full clear, its length and
// how it ends. Rendered once for every benchmark that needs it.
struct CycleKind {
  int32_t frames = 64;
  LoopChoice loop = {};
  // Low decay keeps a one-shot burning for its longest tail.
  int32_t decay = EffectSettings{}.decay;
  auto Key() const { return std::tuple(frames, loop.mode, loop.crossfadeFrames, decay); }
};

const CycleFrames& Cycle(const CycleKind& kind) {
  static std::map<decltype(kind.Key()), CycleFrames> cycles;
  auto found = cycles.find(kind.Key());
  if (found == cycles.end()) {
    EffectSettings settings;
    settings.fieldWidth = 256;
    settings.fieldHeight = 256;
    settings.frames = kind.frames;
    settings.decay = kind.decay;
    settings.clearField = true;
    found = cycles
                .emplace(kind.Key(),
                         RenderCycleFrames(settings, MakePalette(PaletteKind::Fire), 2, kind.loop))
                .first;
  }
  return found->second;
}

void LargestExport(benchmark::State& state, CycleKind kind, ExportOptions options) {
  const CycleFrames& cycle = Cycle(kind);
  state.counters["frames"] = static_cast<double>(cycle.Count());
  const bool measured = ResetPeakMemory();
  const int64_t before = StatusBytes("VmRSS");
  int64_t fileBytes = 0;
  for (auto _ : state) {
    const ExportPlan plan = PlanExport(cycle, options, "bench.out");
    fileBytes = 0;
    // Encoded as the writer would take it, the bytes counted and dropped.
    for (const FileContent& file : plan.contents) {
      file.produce([&fileBytes](std::span<const uint8_t> bytes) {
        fileBytes += static_cast<int64_t>(bytes.size());
        benchmark::DoNotOptimize(bytes.data());
      });
    }
  }
  state.counters["file_MB"] = static_cast<double>(fileBytes) / kMegabyte;
  if (measured) {
    const double rise = static_cast<double>(StatusBytes("VmHWM") - before) / kMegabyte;
    state.counters["peak_rise_MB"] = rise;
    state.counters["rise_over_file_MB"] = rise - static_cast<double>(fileBytes) / kMegabyte;
  }
}

// 64 frames at scale 8 in an 8 x 8 grid: a 16384 x 16384 sheet, the most the
// renderer allows (2^28 pixels).
ExportOptions LargestSheet(ExportFormat format) {
  return {.format = format, .layout = SheetLayout::Grid, .scale = 8, .maxSize = 16384};
}

ExportOptions Transparent(ExportOptions options) {
  options.transparent = true;
  return options;
}

ExportOptions Indexed(ExportOptions options) {
  options.indexed = true;
  return options;
}

ExportOptions Optimized(ExportOptions options) {
  options.optimize = true;
  return options;
}

constexpr CycleKind kSheetCycle{.frames = 64};
constexpr CycleKind kLongCycle{.frames = 128};
// 128 frames and a tail of up to 256 more until the field is black.
constexpr CycleKind kLongOneShot{.frames = 128, .loop = {LoopMode::OneShot, 8}, .decay = 1};
// Every cycle runs 256 frames, of which 128 are kept.
constexpr CycleKind kLongCrossfade{.frames = 128, .loop = {LoopMode::Crossfade, 128}};

BENCHMARK_CAPTURE(LargestExport, png_sheet_16384, kSheetCycle, LargestSheet(ExportFormat::Png))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_sheet_16384_transparent, kSheetCycle,
                  Transparent(LargestSheet(ExportFormat::Png)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_sheet_16384_indexed_transparent, kSheetCycle,
                  Indexed(Transparent(LargestSheet(ExportFormat::Png))))
    ->Unit(benchmark::kMillisecond);
// 64 frames at scale 2, 4096 x 4096, the smallest file: its trials compress
// on the other cores too, so the wall clock's time is the one that counts.
BENCHMARK_CAPTURE(LargestExport, png_sheet_4096_optimized, kSheetCycle,
                  Optimized({.format = ExportFormat::Png, .layout = SheetLayout::Grid, .scale = 2}))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LargestExport, bmp_sheet_16384, kSheetCycle, LargestSheet(ExportFormat::Bmp))
    ->Unit(benchmark::kMillisecond);
// 128 frames of 2048 x 2048.
BENCHMARK_CAPTURE(LargestExport, gif_128_frames_scale_8, kLongCycle,
                  ExportOptions{.format = ExportFormat::Gif, .scale = 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_frames_128_scale_8, kLongCycle,
                  ExportOptions{.format = ExportFormat::PngFrames, .scale = 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_grid_one_shot, kLongOneShot,
                  ExportOptions{
                      .format = ExportFormat::Png, .layout = SheetLayout::Grid, .maxSize = 65535})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, gif_one_shot_scale_8, kLongOneShot,
                  ExportOptions{.format = ExportFormat::Gif, .scale = 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, gif_crossfade_128_scale_8, kLongCrossfade,
                  ExportOptions{.format = ExportFormat::Gif, .scale = 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvelin
