// Arbitrary bytes as a preset file: reading must either give a preset or
// refuse it with a PresetError (anything else escapes and is reported), and a
// preset it gives must read back the same once written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/preset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  torvelin::Preset preset;
  try {
    preset = torvelin::PresetFromJson(text);
  } catch (const torvelin::PresetError&) {
    return 0;
  }
  if (torvelin::PresetFromJson(torvelin::PresetToJson(preset)) != preset) __builtin_trap();
  return 0;
}
