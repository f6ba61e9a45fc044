#include <exception>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "engine/errors.h"
#include "export/cycle_render.h"
#include "export/exporter.h"
#include "formats/gif.h"
#include "io/atomic_write.h"
#include "settings/preset.h"
#include "version.h"

namespace {

// What each written file holds, one line per file, in the order written.
void PrintWritten(const std::vector<torvelin::ExportedFile>& files,
                  const torvelin::CycleFrames& cycle) {
  for (const torvelin::ExportedFile& file : files) {
    std::cout << file.path.string() << ": ";
    switch (file.role) {
      case torvelin::FileRole::Metadata:
        std::cout << "sprite-sheet metadata\n";
        break;
      case torvelin::FileRole::Animation:
        std::cout << file.width << " x " << file.height << " pixels, " << cycle.frames.size()
                  << " frames of " << torvelin::GifDelayCentiseconds(cycle.framesPerSecond)
                  << " cs\n";
        break;
      case torvelin::FileRole::Sheet:
      case torvelin::FileRole::Frame:
        std::cout << file.width << " x " << file.height << " pixels\n";
        break;
    }
  }
}

// How the cycle ends: "restart, 16 frames, loop jump 2.41",
// "one-shot, 40 frames, last frame black".
void PrintLoop(const torvelin::CycleFrames& cycle, const torvelin::LoopChoice& loop) {
  std::cout << "loop: " << torvelin::LoopModeName(cycle.mode);
  if (cycle.mode == torvelin::LoopMode::Crossfade) std::cout << " " << loop.crossfadeFrames;
  std::cout << ", " << cycle.frames.size() << " frames, ";
  if (cycle.mode == torvelin::LoopMode::OneShot) {
    if (cycle.lastFrameHeat == 0) {
      std::cout << "last frame black\n";
    } else {
      std::cout << "last frame heat " << cycle.lastFrameHeat << "\n";
    }
    return;
  }
  std::cout << "loop jump " << std::fixed << std::setprecision(2)
            << torvelin::LoopJump(cycle.frames) << "\n";
}

// A sprite meant to loop should say when it will not loop cleanly, and a
// one-shot when it does not end black.
void PrintSeamNote(const torvelin::RenderOptions& options, const torvelin::CycleFrames& cycle) {
  if (cycle.mode == torvelin::LoopMode::OneShot) {
    if (cycle.lastFrameHeat != 0) {
      std::cerr << "torvelin-render: note: the one-shot did not cool to black within "
                << torvelin::kOneShotLongestTail << " frames past the cycle's end; its last "
                << "frame's hottest cell is " << cycle.lastFrameHeat << " of 255.\n";
    }
    return;
  }
  const double jump = torvelin::LoopJump(cycle.frames);
  if (cycle.seamless && jump <= torvelin::kVisibleLoopJump) return;
  std::cerr << "torvelin-render: note: loop jump " << std::fixed << std::setprecision(2) << jump
            << " (the step from the last frame back to the first, against the median step; "
            << "above " << torvelin::kVisibleLoopJump << " it shows). ";
  if (cycle.seamless) {
    std::cerr << "Try --loop crossfade:N, or --loop one-shot for an effect played once.\n";
    return;
  }
  constexpr int32_t kLookAhead = 20;
  std::cerr << "Cycle " << options.cycle
            << " does not loop seamlessly: it starts from heat that differs from what it leaves"
               " behind. ";
  const int32_t seamless = options.cycle > torvelin::kCycleRange.max - kLookAhead
                               ? 0
                               : torvelin::FirstSeamlessCycle(options.settings, options.cycle + 1,
                                                              options.cycle + kLookAhead);
  if (seamless != 0) {
    std::cerr << "Cycle " << seamless << " does: use --cycle " << seamless << ", or --clear.\n";
  } else {
    std::cerr << "Use --clear for an exact loop.\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const torvelin::CommandLine commandLine = torvelin::ParseCommandLine(args, torvelin::kVersion);
  std::cout << commandLine.out;
  std::cerr << commandLine.err;
  if (!commandLine.render) return commandLine.exitStatus;

  const torvelin::RenderOptions& options = *commandLine.render;
  try {
    if (!options.output.empty()) {
      const torvelin::Palette palette = torvelin::MakePalette(options.palette);
      const torvelin::CycleFrames cycle =
          torvelin::RenderCycleFrames(options.settings, palette, options.cycle, options.loop);
      PrintWritten(torvelin::ExportCycle(cycle, palette, options.exportOptions, options.output),
                   cycle);
      PrintLoop(cycle, options.loop);
      PrintSeamNote(options, cycle);
    }
    if (!options.savePreset.empty()) {
      torvelin::SavePreset(options.savePreset, {options.settings, options.palette, options.loop});
      std::cout << options.savePreset.string() << ": preset\n";
    }
    return 0;
  } catch (const torvelin::EngineError& e) {
    // These settings are inside their ranges but the engine cannot run them.
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 2;
  } catch (const torvelin::ExportOptionError& e) {
    // A combination the parser lets through, such as a sheet too large.
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 1;
  }
}
