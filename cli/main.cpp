#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "engine/errors.h"
#include "export/cycle_render.h"
#include "export/exporter.h"
#include "export/sheet.h"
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
      case torvelin::FileRole::Frame: {
        std::cout << file.width << " x " << file.height << " pixels\n";
        const std::string warning = torvelin::SheetSizeWarning(file.width, file.height);
        if (!warning.empty()) std::cerr << "torvelin-render: warning: " << warning << "\n";
        break;
      }
    }
  }
}

// A sprite meant to loop should say when it will not loop cleanly.
void PrintSeamNote(const torvelin::RenderOptions& options) {
  constexpr int32_t kLookAhead = 20;
  std::cerr << "torvelin-render: note: cycle " << options.cycle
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
          torvelin::RenderCycleFrames(options.settings, palette, options.cycle);
      PrintWritten(torvelin::ExportCycle(cycle, palette, options.exportOptions, options.output),
                   cycle);
      if (!cycle.seamless) PrintSeamNote(options);
    }
    if (!options.savePreset.empty()) {
      torvelin::SavePreset(options.savePreset, {options.settings, options.palette});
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
