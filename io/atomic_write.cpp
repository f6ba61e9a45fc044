#include "io/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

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

// Names this process gives the files it keeps for a moment while it puts
// files in place: ".torvelin-<pid>-<n>". Short, so that any name the file
// system accepts can be written, and they say whose they are, so a later run
// can remove what a killed one left.
constexpr std::string_view kScratchPrefix = ".torvelin-";

std::string ScratchName() {
  static std::atomic<uint64_t> counter{0};
  return std::string(kScratchPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Removes the scratch files of processes that no longer run.
void RemoveStaleScratch(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, kScratchPrefix.size()) != kScratchPrefix) continue;
    const std::string_view rest = name.substr(kScratchPrefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos) continue;
    pid_t pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dash)) {
      if (c < '0' || c > '9') digits = false;
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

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
// 0666 would give under the current umask.
mode_t ModeFor(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes renames durable. The files are already complete and in place, so a
// failure here is not reported as a failed write.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}

// Where the bytes for `path` really go: a link to a regular file writes that
// file, in the folder where it lives.
std::filesystem::path Destination(const std::filesystem::path& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

// A complete, synced file beside its destination that has no name yet (or,
// where the file system cannot do that, a scratch name).
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, std::filesystem::path destination)
      : path_(std::move(path)), destination_(std::move(destination)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!scratch_.empty()) ::unlink(scratch_.c_str());
    if (!backup_.empty()) ::unlink(backup_.c_str());
  }

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Destination() const { return destination_; }
  std::filesystem::path Folder() const { return FolderOf(destination_); }

  void Write(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = Folder();
    // Unnamed until it is complete: a process killed while writing leaves
    // nothing behind.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      scratch_ = folder / ScratchName();
      fd_ = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0) scratch_.clear();
    }
    if (fd_ < 0) Fail(LastError());
    if (::fchmod(fd_, ModeFor(destination_)) != 0 || !WriteAll(fd_, bytes.data(), bytes.size()) ||
        ::fsync(fd_) != 0) {
      Fail(LastError());
    }
  }

  // Gives the complete file a scratch name beside its destination.
  void Name() {
    if (scratch_.empty()) {
      const std::filesystem::path name = Folder() / ScratchName();
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        Fail(LastError());
      }
      scratch_ = name;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(LastError());
  }

  // Keeps the file it will replace under a second name, so that the batch
  // can be undone. A destination that does not exist needs none.
  void KeepOld() {
    struct stat existing {};
    if (::lstat(destination_.c_str(), &existing) != 0) return;
    const std::filesystem::path backup = Folder() / ScratchName();
    if (::link(destination_.c_str(), backup.c_str()) != 0) Fail(LastError());
    backup_ = backup;
    replaces_ = true;
  }

  void Commit() {
    if (::rename(scratch_.c_str(), destination_.c_str()) != 0) Fail(LastError());
    scratch_.clear();
    committed_ = true;
  }

  // Puts back what was there before Commit.
  void Undo() {
    if (!committed_) return;
    if (replaces_) {
      if (::rename(backup_.c_str(), destination_.c_str()) == 0) backup_.clear();
    } else {
      ::unlink(destination_.c_str());
    }
    committed_ = false;
  }

  [[noreturn]] void Fail(std::error_code reason) const { throw FileWriteError(path_, reason); }

 private:
  std::filesystem::path path_;
  std::filesystem::path destination_;
  int fd_ = -1;
  std::filesystem::path scratch_;
  std::filesystem::path backup_;
  bool replaces_ = false;
  bool committed_ = false;
};

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& path, std::error_code reason)
    : std::runtime_error(WriteErrorText(path, reason)), path_(path), reason_(reason) {}

FileWriteError::FileWriteError(const std::filesystem::path& path, const std::string& why)
    : std::runtime_error("Cannot create file " + path.string() + " (" + why + ")"), path_(path) {}

std::string OutputProblem(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (path.empty()) return "an empty file name";
  if (name.empty() || name == "." || name == "..") {
    return path.string() + " names a folder, not a file";
  }
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) return {};
  if (S_ISLNK(existing.st_mode)) {
    // A link to nothing yet would create a file wherever it points.
    if (::stat(path.c_str(), &existing) != 0) return path.string() + " is a broken link";
  }
  if (S_ISDIR(existing.st_mode)) return path.string() + " is a folder";
  if (!S_ISREG(existing.st_mode)) {
    return path.string() +
           " is not a regular file (a device, FIFO or socket); only files are "
           "replaced";
  }
  return {};
}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFilesAtomically({{path, bytes}});
}

void WriteFilesAtomically(const std::vector<FileContent>& files) {
  std::vector<std::unique_ptr<StagedFile>> staged;
  staged.reserve(files.size());
  std::map<std::filesystem::path, bool> folders;
  for (const FileContent& file : files) {
    const std::filesystem::path name = file.path.filename();
    if (name.empty() || name == "." || name == "..") throw FileWriteError(file.path);
    struct stat existing {};
    if (::stat(file.path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
      throw FileWriteError(file.path, std::make_error_code(std::errc::is_a_directory));
    }
    if (const std::string problem = OutputProblem(file.path); !problem.empty()) {
      throw FileWriteError(file.path, "not a regular file");
    }
    staged.push_back(std::make_unique<StagedFile>(file.path, Destination(file.path)));
    folders.emplace(staged.back()->Folder(), true);
  }
  for (const auto& [folder, unused] : folders) RemoveStaleScratch(folder);
  // Every file is complete on disk before the first one replaces anything,
  // so a full disk or a bad folder halfway through changes nothing.
  for (size_t i = 0; i < files.size(); ++i) staged[i]->Write(files[i].bytes);
  for (auto& file : staged) file->Name();
  for (auto& file : staged) file->KeepOld();
  // A file that cannot be put in place (one owned by someone else in a
  // shared folder) undoes the ones before it, so the old files stay.
  for (size_t i = 0; i < staged.size(); ++i) {
    try {
      staged[i]->Commit();
    } catch (...) {
      for (size_t k = i; k-- > 0;) staged[k]->Undo();
      throw;
    }
  }
  for (const auto& [folder, unused] : folders) SyncFolder(folder);
}

void WriteToStandardOutput(const std::vector<uint8_t>& bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size())) {
    throw FileWriteError("standard output", LastError());
  }
}

}  // namespace torvelin
