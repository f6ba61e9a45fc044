/*
 * Reads a palette file as bytes, turning a read refusal into a PaletteError.
 */
#include "palettes/palette_file_read.h"

#include "io/read_file.h"
#include "settings/palette_text.h"

namespace torvelin {

std::vector<uint8_t> ReadPaletteFileBytes(const std::filesystem::path& path, size_t maxBytes) {
  try {
    const std::string text = ReadSmallFile(path, maxBytes);
    return {text.begin(), text.end()};
  } catch (const FileReadError& error) {
    // Why() leaves out the path, which what() would repeat.
    throw PaletteError(path.string() + ": cannot read the file: " + error.Why());
  }
}

}  // namespace torvelin
