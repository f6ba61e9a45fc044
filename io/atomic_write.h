#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace torvelin {

// A file that could not be written. The message is "Cannot create file "
// followed by the file name and, when the system gave one, its reason.
class FileWriteError : public std::runtime_error {
 public:
  explicit FileWriteError(const std::filesystem::path& path, std::error_code reason = {});
  const std::filesystem::path& Path() const { return path_; }
  std::error_code Reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::error_code reason_;
};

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

}  // namespace torvelin
