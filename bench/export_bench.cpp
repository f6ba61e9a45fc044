#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "render/palette.h"

// The largest exports of a 256 x 256 field, encoded in memory as the renderer
// encodes them before it writes anything (PlanExport). Besides the time,
// each reports the size of its files and, on Linux, how far the process's
// peak resident memory rose above what it held before the export: the
// encoders keep that rise near the size of the files, as they never hold a
// whole scaled picture. Slow (seconds per export) and hungry (the BMP sheet
// is 805 MB); a benchmark, not a test.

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

// One cycle of the field with the full clear, rendered once for every
// benchmark that needs that many frames.
const CycleFrames& Cycle(int32_t frames) {
  static std::map<int32_t, CycleFrames> cycles;
  auto found = cycles.find(frames);
  if (found == cycles.end()) {
    EffectSettings settings;
    settings.fieldWidth = 256;
    settings.fieldHeight = 256;
    settings.frames = frames;
    settings.clearField = true;
    found = cycles.emplace(frames, RenderCycleFrames(settings, MakePalette(PaletteKind::Fire), 2))
                .first;
  }
  return found->second;
}

void LargestExport(benchmark::State& state, int32_t frames, ExportOptions options) {
  const CycleFrames& cycle = Cycle(frames);
  const Palette palette = MakePalette(PaletteKind::Fire);
  const bool measured = ResetPeakMemory();
  const int64_t before = StatusBytes("VmRSS");
  int64_t fileBytes = 0;
  for (auto _ : state) {
    const ExportPlan plan = PlanExport(cycle, palette, options, "bench.out");
    fileBytes = 0;
    for (const FileContent& file : plan.contents)
      fileBytes += static_cast<int64_t>(file.bytes.size());
    benchmark::DoNotOptimize(plan.contents.data());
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

BENCHMARK_CAPTURE(LargestExport, png_sheet_16384, 64, LargestSheet(ExportFormat::Png))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_sheet_16384_transparent, 64,
                  Transparent(LargestSheet(ExportFormat::Png)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_sheet_16384_indexed_transparent, 64,
                  Indexed(Transparent(LargestSheet(ExportFormat::Png))))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, bmp_sheet_16384, 64, LargestSheet(ExportFormat::Bmp))
    ->Unit(benchmark::kMillisecond);
// 128 frames of 2048 x 2048.
BENCHMARK_CAPTURE(LargestExport, gif_128_frames_scale_8, 128,
                  ExportOptions{.format = ExportFormat::Gif, .scale = 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargestExport, png_frames_128_scale_8, 128,
                  ExportOptions{.format = ExportFormat::PngFrames, .scale = 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvelin
