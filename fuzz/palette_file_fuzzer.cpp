// The palette file readers on arbitrary bytes: the first byte picks the
// format, the rest is the file. Whatever is accepted must be a usable
// palette that survives writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "palettes/palette_files.h"
#include "render/palette.h"
#include "settings/palette_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& info =
      torvelin::kPaletteFileFormats[data[0] % std::size(torvelin::kPaletteFileFormats)];
  const std::span<const uint8_t> file(data + 1, size - 1);
  torvelin::CustomPalette read;
  try {
    read = torvelin::ParsePaletteFile(file, info.format);
  } catch (const torvelin::PaletteError&) {
    return 0;
  }
  // Accepted stops are 1..256 with heats rising in 0..255.
  try {
    torvelin::CheckStops(read.stops);
  } catch (const torvelin::PaletteError&) {
    __builtin_trap();
  }
  const torvelin::Palette colors = torvelin::PaletteFromStops(read.stops);
  const auto written = torvelin::EncodePaletteFile(colors, info.format, read.name);
  const torvelin::CustomPalette again = torvelin::ParsePaletteFile(written, info.format);
  if (!torvelin::IsOneColorPerHeat(again.stops)) __builtin_trap();
  if (torvelin::PaletteFromStops(again.stops) != colors) __builtin_trap();
  return 0;
}
