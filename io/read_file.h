#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace torvelin {

// A file that could not be read, or that is not a file we read. The message
// is "Cannot read FILE: why"; Why() is the reason alone.
class FileReadError : public std::runtime_error {
 public:
  FileReadError(const std::filesystem::path& path, const std::string& why)
      : std::runtime_error("Cannot read " + path.string() + ": " + why), why_(why) {}
  const std::string& Why() const { return why_; }

 private:
  std::string why_;
};

// The whole content of a regular file of at most `maxBytes` bytes. Anything
// else is refused at once without reading on: a folder, a device, a FIFO
// (which would block), a file that is or grows too large.
std::string ReadSmallFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace torvelin
