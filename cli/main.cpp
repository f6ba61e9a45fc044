#include <unistd.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/made_ahead.h"
#include "base/second_core.h"
#include "cli/command_line.h"
#include "cli/progress.h"
#include "engine/errors.h"
#include "export/cycle_render.h"
#include "export/exporter.h"
#include "export/pack.h"
#include "export/seam_advice.h"
#include "export/sheet.h"
#include "export/variants.h"
#include "io/atomic_write.h"
#include "io/folder.h"
#include "palettes/palette_files.h"
#include "session/loop_measure.h"
#include "settings/frame_time.h"
#include "settings/preset.h"
#include "version.h"

namespace {

// What each written file holds, one line per file, in the order written.
void PrintWritten(std::ostream& out, const std::vector<torvelin::ExportedFile>& files,
                  const torvelin::CycleFrames& cycle) {
  for (const torvelin::ExportedFile& file : files) {
    out << file.path.string() << ": ";
    switch (file.role) {
      case torvelin::FileRole::Metadata:
        out << "sprite-sheet metadata\n";
        break;
      case torvelin::FileRole::GodotResource:
        out << "Godot SpriteFrames\n";
        break;
      case torvelin::FileRole::Animation:
        out << file.width << " x " << file.height << " pixels, " << cycle.Count() << " frames of "
            << torvelin::GifDelayCentiseconds(cycle.framesPerSecond) << " cs\n";
        break;
      case torvelin::FileRole::Sheet:
      case torvelin::FileRole::Frame: {
        out << file.width << " x " << file.height << " pixels\n";
        const std::string warning = torvelin::SheetSizeWarning(file.width, file.height);
        if (!warning.empty()) std::cerr << "torvelin-render: warning: " << warning << "\n";
        break;
      }
    }
  }
}

// How the cycle ends: "restart, 16 frames, loop jump 2.41",
// "one-shot, 40 frames, last frame black"; frames made to tile add how their
// join shows: ", edge jump 1.02".
void PrintLoop(std::ostream& out, const torvelin::LoopMeasure& measure) {
  out << "loop: " << torvelin::LoopModeName(measure.loop.mode);
  if (measure.loop.mode == torvelin::LoopMode::Crossfade)
    out << " " << measure.loop.crossfadeFrames;
  out << ", " << measure.frames << (measure.frames == 1 ? " frame, " : " frames, ") << std::fixed
      << std::setprecision(2);
  if (measure.OneShot()) {
    if (measure.EndsBlack()) {
      out << "last frame black";
    } else {
      out << "last frame heat " << measure.lastFrameHeat;
    }
  } else if (measure.frames == 1) {
    out << "no loop jump (a single frame does not change)";
  } else {
    out << "loop jump " << measure.jump;
  }
  if (measure.edgeJump) out << ", edge jump " << *measure.edgeJump;
  out << "\n";
}

// What a jump is held against, for the notes.
const char* AgainstText(bool mean) {
  return mean ? "against the mean step, as most steps change nothing" : "against the median step";
}

// Whether the seam note goes on to say what would loop cleanly: a loop of
// three frames or more whose jump back shows or that does not start from
// what it leaves behind.
bool SeamNoteAdvises(const torvelin::LoopMeasure& measure) {
  if (measure.OneShot() || measure.JumpMeansNothing()) return false;
  return !measure.seamless || measure.jumpShows;
}

// What loops cleanly, measured: another cycle, or a crossfade. `renderer`
// recorded the cycle, whose frames `cycle` begins with, and goes on from
// there.
std::vector<torvelin::SeamFix> SeamAdvice(const torvelin::RenderOptions& options,
                                          const torvelin::LoopMeasure& measure,
                                          torvelin::CycleRenderer& renderer,
                                          const torvelin::CycleFrames& cycle) {
  constexpr int32_t kLookAhead = 20;
  const int32_t lookAhead = std::min(kLookAhead, torvelin::kCycleRange.max - options.cycle);
  return torvelin::SeamFixes(options.settings, torvelin::MakePalette(options.palette),
                             options.cycle, options.loop, measure.seamless, lookAhead, &renderer,
                             cycle.fields, measure.steps.forward);
}

// How the loop ends, and what would loop cleanly where the seam note says so.
struct LoopReport {
  torvelin::LoopMeasure measure;
  std::vector<torvelin::SeamFix> fixes;
};

// The report of the loop `cycle` begins with, measured here unless
// `measured` already is.
LoopReport ReportLoop(const torvelin::RenderOptions& options,
                      const std::optional<torvelin::LoopMeasure>& measured,
                      torvelin::CycleRenderer& renderer, const torvelin::CycleFrames& cycle) {
  LoopReport report{
      measured ? *measured : torvelin::MeasureLoop(cycle, options.loop, options.settings.wrapX),
      {}};
  if (SeamNoteAdvises(report.measure)) {
    report.fixes = SeamAdvice(options, report.measure, renderer, cycle);
  }
  return report;
}

// Whether measuring the loop takes long enough to be worth a thread: it
// compares every frame's cells with the next one's.
bool LongToMeasure(const torvelin::CycleFrames& cycle) {
  constexpr uint64_t kCellsWorthAThread = uint64_t{1} << 20;
  uint64_t cells = 0;
  for (const torvelin::HeatField& frame : cycle.fields) cells += frame.Size();
  return cells >= kCellsWorthAThread;
}

// A sprite meant to loop should say when it will not loop cleanly, and a
// one-shot when it does not end black; `fixes` is its SeamAdvice.
void PrintSeamNote(const torvelin::RenderOptions& options, const torvelin::LoopMeasure& measure,
                   const std::vector<torvelin::SeamFix>& fixes) {
  if (measure.OneShot()) {
    if (!measure.EndsBlack()) {
      std::cerr << "torvelin-render: note: the one-shot did not cool to black within "
                << torvelin::kOneShotLongestTail << " frames past the cycle's end; its last "
                << "frame's hottest cell is " << measure.lastFrameHeat << " of 255.\n";
    }
    return;
  }
  // One or two frames have no jump back to speak of, nor a better cycle.
  if (!SeamNoteAdvises(measure)) return;
  std::cerr << "torvelin-render: note: loop jump " << std::fixed << std::setprecision(2)
            << measure.jump << " (the step from the last frame back to the first, "
            << AgainstText(measure.jumpAgainstMean) << "; above " << torvelin::kVisibleLoopJump
            << " it shows). ";
  if (!measure.seamless) {
    std::cerr << "Cycle " << options.cycle
              << " does not loop seamlessly: it starts from heat that differs from what it "
                 "leaves behind. ";
  }
  if (fixes.empty()) {
    std::cerr << "No other cycle nearby and no crossfade of up to " << options.settings.frames
              << " frames loops under " << torvelin::kVisibleLoopJump
              << "; --loop one-shot plays it once.\n";
    return;
  }
  for (size_t i = 0; i < fixes.size(); ++i) {
    const torvelin::SeamFix& fix = fixes[i];
    std::cerr << (i == 0 ? "" : "; ");
    if (fix.cycle != options.cycle) {
      std::cerr << "--cycle " << fix.cycle;
      if (options.loop.mode != torvelin::LoopMode::Restart) std::cerr << " --loop restart";
    } else {
      std::cerr << "--loop crossfade:" << fix.loop.crossfadeFrames;
    }
    std::cerr << " gives loop jump " << fix.jump;
  }
  std::cerr << ".\n";
}

// Frames made to tile should say when their join shows.
void PrintEdgeNote(const torvelin::LoopMeasure& measure) {
  if (!measure.edgeJump || !measure.edgeShows) return;
  std::cerr << "torvelin-render: note: edge jump " << std::fixed << std::setprecision(2)
            << *measure.edgeJump << " (the step across the join of frames tiled side by side, "
            << (measure.edgeAgainstMean
                    ? "against the mean step between columns, as most columns match their "
                      "neighbours"
                    : "against the median step between columns")
            << "; above " << torvelin::kVisibleEdgeJump << " it shows).\n";
}

// Whether standard output is a terminal. Under node, emscripten's C library
// takes every standard stream for one, so the WebAssembly build cannot tell.
bool StandardOutputIsTerminal() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return ::isatty(STDOUT_FILENO) != 0;
#endif
}

// --pack: every preset's cycle on one sheet.
int WritePacked(const torvelin::RenderOptions& options) {
  torvelin::TerminalProgress progress(std::cerr, ::isatty(STDERR_FILENO) != 0);
  const torvelin::ProgressReport report = std::ref(progress);
  std::vector<torvelin::PackedEffect> effects;
  for (const torvelin::RenderOptions::PackedPreset& packed : options.pack) {
    const torvelin::Preset& preset = packed.preset;
    // Trimmed as its own export is, or as --trim asks of all.
    const bool trim = preset.trim.enabled || options.exportOptions.trim;
    const int32_t margin = preset.trim.enabled ? preset.trim.margin : options.trim.margin;
    effects.push_back(
        {packed.name,
         torvelin::RenderCycleFrames(preset.settings, torvelin::MakePalette(preset.palette),
                                     options.cycle, preset.loop, report),
         trim, margin});
  }
  const std::vector<torvelin::ExportedFile> files =
      torvelin::ExportPacked(effects, options.exportOptions, options.output, report);
  progress.Finish();
  PrintWritten(std::cout, files, effects.front().cycle);
  for (const torvelin::PackedEffect& effect : effects) {
    std::cout << effect.name << ": " << effect.cycle.Count() << " frames at "
              << effect.cycle.framesPerSecond << " fps"
              << (effect.cycle.mode == torvelin::LoopMode::OneShot ? ", played once" : "") << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const torvelin::CommandLine commandLine =
      torvelin::ParseCommandLine(args, torvelin::kVersion, torvelin::RunningProgramFolder());
  std::cout << commandLine.out;
  std::cerr << commandLine.err;
  if (!commandLine.render) return commandLine.exitStatus;

  const torvelin::RenderOptions& options = *commandLine.render;
  // A picture's bytes would garble the terminal.
  if (options.toStandardOutput && StandardOutputIsTerminal()) {
    std::cerr << "torvelin-render: -o - is not allowed when standard output is a terminal; "
                 "redirect it to a file or a pipe (-o - > fire.png)\n";
    return 2;
  }
  try {
    if (!options.pack.empty()) return WritePacked(options);
    // Every file of the run, the preset included, is complete before any
    // is put in place; a failure keeps every old file.
    std::vector<torvelin::FileContent> contents;
    std::vector<torvelin::ExportedFile> files;
    std::optional<torvelin::CycleRenderer> renderer;
    std::optional<torvelin::CycleFrames> cycle;
    std::optional<torvelin::LoopMeasure> measure;
    std::vector<torvelin::SeamFix> seamFixes;
    // The loop measured and the seam advice sought on the second core while
    // the files are written.
    std::future<LoopReport> loopReport;
    // Written last, once every other file is in place: a failure then leaves
    // standard output empty.
    std::vector<uint8_t> standardOutput;
    torvelin::TerminalProgress progress(std::cerr, ::isatty(STDERR_FILENO) != 0);
    const torvelin::ProgressReport report = std::ref(progress);
    if (!options.output.empty()) {
      const torvelin::Palette palette = torvelin::MakePalette(options.palette);
      renderer.emplace(options.settings, palette, options.loop);
      cycle = renderer->Record(options.cycle, report);
      // How the loop ends is told of the first variant, the single export:
      // measured before the variants follow it, or, if it is short to
      // measure, here.
      if (options.variants > 1 || !LongToMeasure(*cycle)) {
        measure = torvelin::MeasureLoop(*cycle, options.loop, options.settings.wrapX);
      }
      if (options.variants > 1) {
        cycle = torvelin::AppendVariants(std::move(*cycle), options.settings, palette, options.loop,
                                         options.cycle, options.variants, report);
      }
      torvelin::ExportPlan plan =
          torvelin::PlanExport(*cycle, options.exportOptions, options.output, report);
      // The files of an export whose length was not known are known now:
      // none may clash.
      if (options.exportOptions.split) {
        if (const std::string problem = torvelin::OutputsProblem(options, plan.files);
            !problem.empty()) {
          std::cerr << torvelin::ErrorLine(problem);
          return 2;
        }
      }
      if (torvelin::PlannedFrameCount(options) == torvelin::kFrameCountUnknown) {
        const auto frameCount = static_cast<int32_t>(cycle->Count());
        if (const std::string problem = torvelin::OutputsProblem(options, frameCount);
            !problem.empty()) {
          std::cerr << torvelin::ErrorLine(problem);
          return 2;
        }
      }
      if (options.toStandardOutput) {
        standardOutput = torvelin::CollectBytes(plan.contents.front().produce);
      } else {
        contents = std::move(plan.contents);
        files = std::move(plan.files);
      }
    }
    // The command line has checked that both load again.
    if (!options.savePreset.empty()) {
      const std::string preset = torvelin::SavablePresetText(
          {options.settings, options.palette, options.loop, options.trim, options.anchor});
      contents.push_back({options.savePreset, {preset.begin(), preset.end()}});
    }
    if (!options.savePalette.empty()) {
      contents.push_back(
          {options.savePalette,
           torvelin::SavablePaletteFile(torvelin::MakePalette(options.palette),
                                        *torvelin::PaletteFormatFromPath(options.savePalette),
                                        torvelin::PaletteDisplayName(options.palette))});
    }
    // Frame files are encoded on the other cores (up to three) while the one
    // before is written; an optimized frame's trials then stay on its thread,
    // the cores being taken.
    std::vector<torvelin::FileProducer*> frameProducers;
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].role == torvelin::FileRole::Frame)
        frameProducers.push_back(&contents[i].produce);
    }
    const torvelin::MadeAhead framesAhead(frameProducers, torvelin::OtherCoresToUse());
    // Most loops that are short to measure need no advice: no thread is
    // started for them.
    if (cycle && (!measure || SeamNoteAdvises(*measure))) {
      loopReport = torvelin::OnSecondCore([&options, measure, &renderer, &cycle] {
        return ReportLoop(options, measure, *renderer, *cycle);
      });
    }
    // The pictures are encoded as they are written, reporting as they go.
    torvelin::WriteFilesAtomically(contents);
    if (options.toStandardOutput) torvelin::WriteToStandardOutput(standardOutput);
    progress.Finish();
    // With the picture on standard output, the list of files stays off it.
    std::ostream& list = options.toStandardOutput ? std::cerr : std::cout;
    if (cycle) PrintWritten(list, files, *cycle);
    if (!options.savePreset.empty()) list << options.savePreset.string() << ": preset\n";
    if (!options.savePalette.empty()) {
      list << options.savePalette.string() << ": palette, 256 colours\n";
    }
    if (loopReport.valid()) {
      LoopReport loop = loopReport.get();
      measure = std::move(loop.measure);
      seamFixes = std::move(loop.fixes);
    }
    if (measure) {
      PrintLoop(list, *measure);
      PrintSeamNote(options, *measure, seamFixes);
      PrintEdgeNote(*measure);
    }
    return 0;
  } catch (const torvelin::EngineError& e) {
    // These settings are inside their ranges but the engine cannot run them.
    std::cerr << torvelin::ErrorLine(e.what());
    return 2;
  } catch (const torvelin::ExportOptionError& e) {
    // A combination the parser lets through, such as a sheet too large.
    std::cerr << torvelin::ErrorLine(e.what());
    return 2;
  } catch (const std::exception& e) {
    std::cerr << torvelin::ErrorLine(e.what());
    return 1;
  }
}
