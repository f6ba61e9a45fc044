#include "io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace torvelin {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& why) {
  throw FileReadError(path, why);
}

std::string SizeText(size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                    : std::to_string(bytes) + " bytes";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadSmallFile(const std::filesystem::path& path, size_t maxBytes) {
  // Non-blocking, so that opening a FIFO returns at once and is refused below.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) Refuse(path, std::generic_category().message(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) Refuse(path, std::generic_category().message(errno));
  if (S_ISDIR(info.st_mode)) Refuse(path, "it is a folder");
  if (!S_ISREG(info.st_mode)) Refuse(path, "it is not a regular file");
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    Refuse(path, "it is larger than " + SizeText(maxBytes));
  }
  std::string text;
  text.resize(maxBytes + 1);
  size_t total = 0;
  while (total < text.size()) {
    const ssize_t got = ::read(file.Get(), text.data() + total, text.size() - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      Refuse(path, std::generic_category().message(errno));
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  // It may have grown since it was measured.
  if (total > maxBytes) Refuse(path, "it is larger than " + SizeText(maxBytes));
  text.resize(total);
  return text;
}

}  // namespace torvelin
