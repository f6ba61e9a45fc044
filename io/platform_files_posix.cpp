#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "io/atomic_write.h"
#include "io/platform_files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace torvelin::platform {

namespace {

#ifdef __EMSCRIPTEN__
// Emscripten's C library starts with every permission masked and never
// learns the process's mask: under node it is node's; a browser's files
// have no permissions to mask.
EM_JS(int, ProcessUmask, (), {
  return typeof process == 'object' && typeof process.umask == 'function' ? process.umask() : 18;
});
#else
mode_t ProcessUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
#endif

int Descriptor(std::intptr_t handle) {
  return static_cast<int>(handle);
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

// A file system without permissions (FAT, exFAT) may refuse to set them:
// the file then has what that file system gives every file.
bool WithoutPermissions(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Closes `fd`, keeping errno.
void CloseQuietly(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// A whole copy of `from` under the new name `to`: every write and the flush
// to disk checked, and its size compared with the original's at the end
// (a library copy can stop short on a full disk and still report success).
// On failure nothing is left at `to`.
std::error_code CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return LastError();
  struct stat original {};
  if (::fstat(in, &original) != 0) {
    CloseQuietly(in);
    return LastError();
  }
  // Asked first: some drivers (fusefat) report a full disk as another
  // error, and a copy known not to fit is better not begun.
  struct statvfs space {};
  if (::statvfs(to.parent_path().c_str(), &space) == 0 &&
      static_cast<uint64_t>(space.f_bavail) * space.f_frsize <
          static_cast<uint64_t>(original.st_size)) {
    CloseQuietly(in);
    return std::make_error_code(std::errc::no_space_on_device);
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    CloseQuietly(in);
    return LastError();
  }
  std::error_code failure;
  std::vector<uint8_t> buffer(size_t{1} << 20);
  uint64_t copied = 0;
  while (!failure) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || (got > 0 && !WriteAll(out, buffer.data(), static_cast<size_t>(got)))) {
      failure = LastError();
    } else if (got == 0) {
      break;
    } else {
      copied += static_cast<uint64_t>(got);
    }
  }
  struct stat copy {};
  if (!failure && ::fsync(out) != 0) failure = LastError();
  if (!failure && ::fstat(out, &copy) != 0) failure = LastError();
  if (!failure &&
      (copied != static_cast<uint64_t>(original.st_size) || copy.st_size != original.st_size)) {
    failure = std::make_error_code(std::errc::io_error);
  }
  // Put back later, the copy should have the original's permissions.
  if (!failure && ::fchmod(out, original.st_mode & 07777) != 0 && !WithoutPermissions(errno)) {
    failure = LastError();
  }
  CloseQuietly(in);
  if (::close(out) != 0 && !failure) failure = LastError();
  if (failure) ::unlink(to.c_str());
  return failure;
}

// An existing file keeps its permissions; a new one gets what open() with
// 0666 would give under the current umask.
mode_t ModeFor(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  return 0666 & ~static_cast<mode_t>(ProcessUmask());
}

}  // namespace

std::error_code LastError() {
  return {errno, std::generic_category()};
}

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<bool> NamesMeet(const std::filesystem::path& folder, const std::filesystem::path& a,
                              const std::filesystem::path& b) {
  // The scratch name is this process's own, so nothing but the probe can
  // answer to the second name.
  const std::string base = ScratchPath(folder).native() + "-";
  const std::string probe = base + a.native();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  struct stat info {};
  std::optional<bool> meet;
  if (::stat((base + b.native()).c_str(), &info) == 0) {
    meet = true;
  } else if (errno == ENOENT) {
    meet = false;
  }
  ::unlink(probe.c_str());
  return meet;
}

std::optional<FileKind> KindAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

uint64_t CurrentProcessId() {
  return static_cast<uint64_t>(::getpid());
}

std::filesystem::path RunningProgramPath() {
#ifdef __EMSCRIPTEN__
  // Under node the running program is node itself.
  return {};
#else
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
#endif
}

bool ProcessRuns(uint64_t id) {
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0 || static_cast<uint64_t>(pid) != id) return false;
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAllToStandardOutput(const uint8_t* data, size_t size) {
  return WriteAll(STDOUT_FILENO, data, size);
}

StagedFile::~StagedFile() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
  if (!backup_.empty() && kept_.empty()) ::unlink(backup_.c_str());
}

void StagedFile::Open() {
  const std::filesystem::path folder = Folder();
  // Unnamed until it is complete: a process killed while writing leaves
  // nothing behind.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    scratch_ = ScratchPath(folder);
    fd = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) scratch_.clear();
  }
  if (fd < 0) Fail(LastError());
  handle_ = fd;
  if (::fchmod(fd, ModeFor(destination_)) != 0 && !WithoutPermissions(errno)) Fail(LastError());
}

void StagedFile::Append(std::span<const uint8_t> bytes) {
  const int fd = Descriptor(handle_);
  if (!WriteAll(fd, bytes.data(), bytes.size())) Fail(LastError());
  appended_ += bytes.size();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // A big file goes to disk while the rest is still being made, so that the
  // flush at the end waits only for its last part. Only a request: the
  // flush checks that everything arrived.
  constexpr uint64_t kSentAtOnce = uint64_t{4} << 20;
  if (appended_ - sentToDisk_ >= kSentAtOnce) {
    ::sync_file_range(fd, static_cast<off_t>(sentToDisk_),
                      static_cast<off_t>(appended_ - sentToDisk_), SYNC_FILE_RANGE_WRITE);
    sentToDisk_ = appended_;
  }
#endif
}

void StagedFile::Finish() {
  if (::fsync(Descriptor(handle_)) != 0) Fail(LastError());
}

void StagedFile::Name() {
  const int fd = Descriptor(handle_);
  if (scratch_.empty()) {
    const std::filesystem::path name = ScratchPath(Folder());
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      Fail(LastError());
    }
    scratch_ = name;
  }
  handle_ = -1;
  if (::close(fd) != 0) Fail(LastError());
}

void StagedFile::KeepOld() {
  struct stat existing {};
  if (::lstat(destination_.c_str(), &existing) != 0) return;
  const std::filesystem::path backup = ScratchPath(Folder());
  if (::link(destination_.c_str(), backup.c_str()) != 0) {
    // A file system without hard links (FAT, emscripten's) keeps a copy,
    // and it is the copy's failure (a full disk) that says what went wrong.
    if (const std::error_code error = CopyWhole(destination_, backup)) {
      Fail(error, "keeping a copy of the file it replaces until every file is in place");
    }
  }
  backup_ = backup;
  replaces_ = true;
}

void StagedFile::Commit() {
  if (::rename(scratch_.c_str(), destination_.c_str()) != 0) Fail(LastError());
  scratch_.clear();
  committed_ = true;
}

bool StagedFile::Undo() {
  if (!committed_) return true;
  committed_ = false;
  if (!replaces_) {
    ::unlink(destination_.c_str());
    return true;
  }
  if (::rename(backup_.c_str(), destination_.c_str()) == 0) {
    backup_.clear();
    return true;
  }
  // Kept, never removed: under a name of its own where a rename works,
  // else under its scratch name.
  undoError_ = LastError();
  const std::filesystem::path kept = KeptOldPath(destination_);
  kept_ = ::rename(backup_.c_str(), kept.c_str()) == 0 ? kept : backup_;
  return false;
}

FileReader::FileReader(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO returns at once.
  handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle_ < 0) openError_ = LastError();
}

FileReader::~FileReader() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

std::error_code FileReader::Inspect(FileKind& kind, uint64_t& size) const {
  struct stat info {};
  if (::fstat(Descriptor(handle_), &info) != 0) return LastError();
  kind = S_ISDIR(info.st_mode)   ? FileKind::Folder
         : S_ISREG(info.st_mode) ? FileKind::Regular
                                 : FileKind::Other;
  size = static_cast<uint64_t>(info.st_size);
  return {};
}

std::error_code FileReader::Read(char* data, size_t size, size_t& got) const {
  while (true) {
    const ssize_t count = ::read(Descriptor(handle_), data, size);
    if (count >= 0) {
      got = static_cast<size_t>(count);
      return {};
    }
    if (errno != EINTR) return LastError();
  }
}

}  // namespace torvelin::platform
