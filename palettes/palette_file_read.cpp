#include "palettes/palette_file_read.h"

#include <fstream>
#include <string>
#include <system_error>

#include "settings/palette_text.h"

namespace torvelin {

std::vector<uint8_t> ReadPaletteFileBytes(const std::filesystem::path& path, size_t maxBytes) {
  const auto refuse = [&path](const std::string& what) {
    throw PaletteError(path.string() + ": " + what);
  };
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) refuse("cannot read the file (no such file)");
  // A fifo or device could block or never end.
  if (!std::filesystem::is_regular_file(status)) refuse("not a regular file");
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) refuse("cannot read the file");
  // Reads one byte past the limit rather than trusting the size the folder
  // reported, which a growing file can outrun.
  std::vector<uint8_t> bytes(maxBytes + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) refuse("cannot read the file");
  const auto read = static_cast<size_t>(file.gcount());
  if (read > maxBytes) {
    refuse("larger than " + std::to_string(maxBytes) + " bytes; a palette file is at most that");
  }
  bytes.resize(read);
  return bytes;
}

}  // namespace torvelin
