// Arbitrary preset file text: reading must never crash, every refusal is a
// PresetError with a message, and whatever is accepted writes back to text
// that reads as the same preset.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/preset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  torvelin::Preset preset;
  try {
    preset = torvelin::PresetFromJson(text);
  } catch (const torvelin::PresetError& refused) {
    if (std::string(refused.what()).empty()) __builtin_trap();
    return 0;
  }
  if (!(torvelin::PresetFromJson(torvelin::PresetToJson(preset)) == preset)) __builtin_trap();
  return 0;
}
