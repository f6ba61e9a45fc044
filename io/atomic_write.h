#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/byte_sink.h"

namespace torvelin {

// A file that could not be written. The message is "Cannot create file "
// followed by the file name and, when the system gave one, its reason and
// what was being done: "(No space left on device, keeping a copy of ...)".
class FileWriteError : public std::runtime_error {
 public:
  explicit FileWriteError(const std::filesystem::path& path, std::error_code reason = {},
                          const std::string& doing = {});
  // A reason of our own, not the system's.
  FileWriteError(const std::filesystem::path& path, const std::string& why);
  // The same failure, with what it left behind said after it.
  FileWriteError(const FileWriteError& failure, const std::string& aftermath);
  const std::filesystem::path& Path() const { return path_; }
  std::error_code Reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::error_code reason_;
};

// Why `path` cannot be written as a file, or empty when it can be tried: an
// empty name, a folder, a device, a FIFO or a socket is never replaced (a
// link to a regular file is followed and that file written).
std::string OutputProblem(const std::filesystem::path& path);

// Writes `bytes` to `path` through a temporary file in the same folder that is
// renamed into place, so a failure never leaves a partial file and never
// harms an existing file of that name. Throws FileWriteError.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A file to write: its bytes made as they are written, so that a large
// file need never be whole in memory.
struct FileContent {
  FileContent(std::filesystem::path where, FileProducer producer)
      : path(std::move(where)), produce(std::move(producer)) {}
  // A file whose bytes are all at hand.
  FileContent(std::filesystem::path where, std::vector<uint8_t> bytes);

  std::filesystem::path path;
  FileProducer produce;
};

// Several files as one: all are written completely under temporary names
// before any is renamed into place, so a failure while writing changes none
// of the destinations. Throws FileWriteError naming the file that failed;
// whatever a producer throws (such as a cancelled export) passes through,
// with nothing written. Each file replaced is kept until the batch is done
// (a copy checked whole where there are no hard links), so that a file that
// cannot be put in place puts the earlier ones back; one that cannot be put
// back stays beside its destination (KeptOldPath) and the error names it.
// A process killed while writing leaves nothing behind where the system has
// unnamed files (Linux on most file systems); elsewhere (Windows, FAT and
// exFAT) it can leave a scratch file. Killed while putting the files in
// place, it may leave some files new and some old. Scratch files are named
// ".torvelin-<pid>-<n>"; the next write into that folder removes them. On
// Windows a read-only file, or one open in a program that does not let it be
// deleted, cannot be replaced, and stops the batch before any file is.
void WriteFilesAtomically(const std::vector<FileContent>& files);

// For pipelines: the bytes on standard output. Throws FileWriteError.
void WriteToStandardOutput(const std::vector<uint8_t>& bytes);

}  // namespace torvelin
