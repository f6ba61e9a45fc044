#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "command_line.h"
#include "cycle_render.h"
#include "errors.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const torvelin::CommandLine commandLine = torvelin::ParseCommandLine(args, TORVELIN_VERSION);
  std::cout << commandLine.out;
  std::cerr << commandLine.err;
  if (!commandLine.render) return commandLine.exitStatus;

  const torvelin::RenderOptions& options = *commandLine.render;
  try {
    const torvelin::Image24 strip = torvelin::RenderCycleStrip(
        options.settings, torvelin::MakePalette(options.palette), options.cycle);
    torvelin::WriteBmp(options.output, strip);
    std::cout << options.output.string() << ": " << strip.Width() << " x " << strip.Height()
              << " pixels\n";
    return 0;
  } catch (const torvelin::EngineError& e) {
    // These settings are inside their ranges but the engine cannot run them.
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "torvelin-render: " << e.what() << "\n";
    return 1;
  }
}
