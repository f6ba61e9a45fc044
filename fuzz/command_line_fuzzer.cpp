// Arbitrary argument lists for the renderer: parsing must never crash, and
// whatever it accepts must be settings the engine can run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "engine/engine.h"
#include "engine/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Arguments are separated by NUL bytes.
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  const torvelin::CommandLine parsed = torvelin::ParseCommandLine(args, "0.0.0");
  if (!parsed.render) {
    if (parsed.exitStatus == 0 && parsed.out.empty()) __builtin_trap();  // nothing said
    if (parsed.exitStatus != 0 && parsed.err.empty()) __builtin_trap();  // silent failure
    return 0;
  }
  // A few passes of the accepted settings, on a field no larger than 32 x 32
  // so that each input stays quick.
  torvelin::EffectSettings settings = parsed.render->settings;
  settings.fieldWidth = std::min(settings.fieldWidth, 32);
  settings.fieldHeight = std::min(settings.fieldHeight, 32);
  torvelin::FireEngine engine(settings);
  engine.StartAnimation();
  try {
    for (int i = 0; i < 3; ++i) engine.AdvanceFrame();
  } catch (const torvelin::EngineError&) {
    if (!(settings.moveUp && engine.FieldHeight() < 6)) __builtin_trap();
  }
  return 0;
}
