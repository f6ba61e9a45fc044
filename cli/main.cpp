#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "command_line.h"
#include "cycle_render.h"
#include "errors.h"
#include "export.h"
#include "preset.h"

namespace {

// What each written file holds, one line per file, in the order written.
void PrintWritten(const std::vector<std::filesystem::path>& files,
                  const torvelin::CycleFrames& cycle, const torvelin::ExportOptions& options) {
  using torvelin::ExportFormat;
  const torvelin::Image24& first = cycle.frames.front();
  const int32_t frameWidth = first.Width() * options.scale;
  const int32_t frameHeight = first.Height() * options.scale;
  for (const std::filesystem::path& file : files) {
    std::cout << file.string() << ": ";
    if (file.extension() == ".json" && options.json && file == files.back()) {
      std::cout << "sprite-sheet metadata\n";
    } else if (options.format == ExportFormat::Bmp || options.format == ExportFormat::Png) {
      const torvelin::SheetGeometry sheet = torvelin::ComputeSheetGeometry(
          first.Width(), first.Height(), static_cast<int32_t>(cycle.frames.size()), options);
      std::cout << sheet.width << " x " << sheet.height << " pixels\n";
    } else if (options.format == ExportFormat::Gif) {
      std::cout << frameWidth << " x " << frameHeight << " pixels, " << cycle.frames.size()
                << " frames of " << torvelin::GifDelayCentiseconds(options.framesPerSecond)
                << " cs\n";
    } else {
      std::cout << frameWidth << " x " << frameHeight << " pixels\n";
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
  const torvelin::CommandLine commandLine = torvelin::ParseCommandLine(args, TORVELIN_VERSION);
  std::cout << commandLine.out;
  std::cerr << commandLine.err;
  if (!commandLine.render) return commandLine.exitStatus;

  const torvelin::RenderOptions& options = *commandLine.render;
  try {
    if (!options.output.empty()) {
      const torvelin::Palette palette = torvelin::MakePalette(options.palette);
      const torvelin::CycleFrames cycle =
          torvelin::RenderCycleFrames(options.settings, palette, options.cycle);
      const std::vector<std::filesystem::path> files =
          torvelin::ExportCycle(cycle, palette, options.exportOptions, options.output);
      PrintWritten(files, cycle, options.exportOptions);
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
  } catch (const std::invalid_argument& e) {
    // A combination the parser lets through, such as a sheet too large.
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 1;
  }
}
