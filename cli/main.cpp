#include <unistd.h>

#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/progress.h"
#include "engine/errors.h"
#include "export/cycle_render.h"
#include "export/exporter.h"
#include "formats/gif.h"
#include "io/atomic_write.h"
#include "palettes/palette_files.h"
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
      case torvelin::FileRole::Animation:
        out << file.width << " x " << file.height << " pixels, " << cycle.frames.size()
            << " frames of " << torvelin::GifDelayCentiseconds(cycle.framesPerSecond) << " cs\n";
        break;
      case torvelin::FileRole::Sheet:
      case torvelin::FileRole::Frame:
        out << file.width << " x " << file.height << " pixels\n";
        break;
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
    // Every file of the run, the preset included, is complete before any
    // is put in place; a failure keeps every old file.
    std::vector<torvelin::FileContent> contents;
    std::vector<torvelin::ExportedFile> files;
    std::optional<torvelin::CycleFrames> cycle;
    torvelin::TerminalProgress progress(std::cerr, ::isatty(STDERR_FILENO) != 0);
    const torvelin::ProgressReport report = std::ref(progress);
    if (!options.output.empty()) {
      const torvelin::Palette palette = torvelin::MakePalette(options.palette);
      cycle = torvelin::RenderCycleFrames(options.settings, palette, options.cycle, report);
      torvelin::ExportPlan plan =
          torvelin::PlanExport(*cycle, palette, options.exportOptions, options.output, report);
      if (options.toStandardOutput) {
        torvelin::WriteToStandardOutput(plan.contents.front().bytes);
      } else {
        contents = std::move(plan.contents);
        files = std::move(plan.files);
      }
    }
    if (!options.savePreset.empty()) {
      const std::string preset = torvelin::PresetToJson({options.settings, options.palette});
      contents.push_back({options.savePreset, {preset.begin(), preset.end()}});
    }
    if (!options.savePalette.empty()) {
      // The command line has checked the file type already.
      contents.push_back(
          {options.savePalette,
           torvelin::EncodePaletteFile(torvelin::MakePalette(options.palette),
                                       *torvelin::PaletteFormatFromPath(options.savePalette),
                                       torvelin::PaletteDisplayName(options.palette))});
    }
    progress("writing", 0, 1);
    torvelin::WriteFilesAtomically(contents);
    progress.Finish();
    // With the picture on standard output, the list of files stays off it.
    std::ostream& list = options.toStandardOutput ? std::cerr : std::cout;
    if (cycle) PrintWritten(list, files, *cycle);
    if (!options.savePreset.empty()) list << options.savePreset.string() << ": preset\n";
    if (!options.savePalette.empty()) {
      list << options.savePalette.string() << ": palette, 256 colours\n";
    }
    if (cycle && !cycle->seamless) PrintSeamNote(options);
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
