#include "io/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace torvelin {

namespace {

std::string WriteErrorText(const std::filesystem::path& path, std::error_code reason) {
  std::string text = "Cannot create file " + path.string();
  if (reason) text += " (" + reason.message() + ")";
  return text;
}

// The reason the last system call gave.
std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& path, std::error_code reason)
    : std::runtime_error(WriteErrorText(path, reason)), path_(path), reason_(reason) {}

namespace {

// Closes and removes the temporary file unless released after the rename.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Release() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// An existing file keeps its permissions; a new one gets what open() with
// 0666 would give under the current umask, not mkstemp's 0600.
mode_t ModeFor(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself durable. The file is already complete and in place,
// so a failure here is not reported as a failed write.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace {

// A complete, synced temporary file beside its destination, not yet renamed.
struct StagedFile {
  std::filesystem::path path;
  std::filesystem::path folder;
  std::unique_ptr<TempFile> temp;
};

StagedFile Stage(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") throw FileWriteError(path);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // A folder in the way would only fail at the rename, after other files of
  // the same batch may already have replaced theirs.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    throw FileWriteError(path, std::make_error_code(std::errc::is_a_directory));
  }

  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + string.
  std::string tempName(".");
  tempName += name.string();
  tempName += ".XXXXXX";
  std::string pattern = (folder / tempName).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw FileWriteError(path, LastError());
  auto temp = std::make_unique<TempFile>(fd, pattern);
  if (::fchmod(temp->Fd(), ModeFor(path)) != 0 ||
      !WriteAll(temp->Fd(), bytes.data(), bytes.size()) || ::fsync(temp->Fd()) != 0 ||
      !temp->Close()) {
    throw FileWriteError(path, LastError());
  }
  return {path, folder, std::move(temp)};
}

void Commit(StagedFile& staged) {
  if (::rename(staged.temp->Path().c_str(), staged.path.c_str()) != 0) {
    throw FileWriteError(staged.path, LastError());
  }
  staged.temp->Release();
  SyncFolder(staged.folder);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  StagedFile staged = Stage(path, bytes);
  Commit(staged);
}

void WriteFilesAtomically(const std::vector<FileContent>& files) {
  // Every file is complete on disk before the first one replaces anything, so
  // a full disk or a bad folder halfway through leaves all old files as they were.
  std::vector<StagedFile> staged;
  staged.reserve(files.size());
  for (const FileContent& file : files) staged.push_back(Stage(file.path, file.bytes));
  for (StagedFile& file : staged) Commit(file);
}

}  // namespace torvelin
