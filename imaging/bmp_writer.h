#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "image.h"

namespace torvelin {

// A file that could not be written. The message is "Cannot create file "
// followed by the file name.
class FileWriteError : public std::runtime_error {
 public:
  explicit FileWriteError(const std::filesystem::path& path);
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The complete BMP file for `image`: 14-byte file header, 40-byte info header,
// 24 bits per pixel, bottom-up rows padded to four bytes.
std::vector<uint8_t> EncodeBmp(const Image24& image);

// Writes `bytes` to `path` through a temporary file in the same folder that is
// renamed into place, so a failure never leaves a partial file and never
// harms an existing file of that name. Throws FileWriteError.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

struct FileContent {
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
};

// Several files as one: all are written completely under temporary names
// before any is renamed into place, so a failure while writing changes none
// of the destinations. Throws FileWriteError naming the file that failed.
void WriteFilesAtomically(const std::vector<FileContent>& files);

void WriteBmp(const std::filesystem::path& path, const Image24& image);

}  // namespace torvelin
