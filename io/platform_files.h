#pragma once

// The file-system calls that differ between POSIX and Windows, one source
// file each (platform_files_posix.cpp, platform_files_windows.cpp). The
// rules themselves (which outputs are refused, the order of the steps of an
// all-or-nothing write, what is read and the messages) are in
// atomic_write.cpp and read_file.cpp, once for both.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace torvelin::platform {

enum class FileKind { Regular, Folder, Other };

// What is at `path`, a link followed; nothing when there is nothing there
// or it cannot be told. Other covers devices, FIFOs, sockets and pipes
// (on Windows "NUL", "CON" and "\\.\..." names, which std::filesystem
// does not see).
std::optional<FileKind> KindAt(const std::filesystem::path& path);

// A fresh scratch name in `folder` for this process: ".torvelin-<pid>-<n>".
std::filesystem::path ScratchPath(const std::filesystem::path& folder);

// Which file a name reaches: device and inode on POSIX, volume and file
// index on Windows. Two names of one file give the same, except on file
// systems that number files per name (FUSE drivers of FAT and exFAT).
struct FileId {
  uint64_t device = 0;
  uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};
// Nothing when there is nothing at `path`; a link is followed.
std::optional<FileId> IdOf(const std::filesystem::path& path);

// Whether the file system takes names `a` and `b` in `folder` for one file
// (FAT folds case, macOS also Unicode forms): a scratch file named after
// `a` is looked up under the name after `b`, then removed. Nothing when the
// folder cannot be asked (missing, read-only, a name too long).
std::optional<bool> NamesMeet(const std::filesystem::path& folder, const std::filesystem::path& a,
                              const std::filesystem::path& b);

// What the last failed system call reported.
std::error_code LastError();

uint64_t CurrentProcessId();
// The running program's executable; empty when the system cannot say.
std::filesystem::path RunningProgramPath();
// False only when no process `id` runs (one we may not inspect still runs).
bool ProcessRuns(uint64_t id);

// Makes the renames in `folder` durable where the system does not write
// them through; a failure is not reported, the files are already in place.
void SyncFolder(const std::filesystem::path& folder);

// Writes all bytes to standard output, unconverted. False on failure, with
// LastError() set.
bool WriteAllToStandardOutput(const uint8_t* data, size_t size);

// A new file beside its destination: written completely and flushed to
// disk, then given a scratch name, then put in place. The file it replaces
// is kept under a second scratch name until the batch is done, so that the
// batch can be undone: a hard link where the file system has them, else a
// copy checked whole. The destructor removes whatever scratch files remain,
// except an old file that could not be put back.
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, std::filesystem::path destination);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Destination() const { return destination_; }
  std::filesystem::path Folder() const;

  // Creates the new file, unnamed where the system allows; Append adds to
  // it, and Finish flushes it to disk.
  void Open();
  void Append(std::span<const uint8_t> bytes);
  void Finish();
  // Gives the complete file a scratch name beside its destination.
  void Name();
  // Keeps the file it will replace; a destination that does not exist needs
  // nothing.
  void KeepOld();
  void Commit();
  // Puts back what was there before Commit. False when the old file cannot
  // be put back: it is then kept under KeptOld(), for UndoError().
  bool Undo();
  const std::filesystem::path& KeptOld() const { return kept_; }
  std::error_code UndoError() const { return undoError_; }

  [[noreturn]] void Fail(std::error_code reason, const std::string& doing = {}) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path destination_;
  // The open file: a descriptor on POSIX, a HANDLE on Windows; -1 for none
  // on both (INVALID_HANDLE_VALUE).
  std::intptr_t handle_ = -1;
  std::filesystem::path scratch_;
  std::filesystem::path backup_;
  bool replaces_ = false;
  bool committed_ = false;
  // Bytes appended, and how many of them the disk was asked to take so far.
  uint64_t appended_ = 0;
  uint64_t sentToDisk_ = 0;
  std::filesystem::path kept_;
  std::error_code undoError_;
};

// Where an old file that could not be put back is kept, beside it: "a.bmp"
// gives "a.old.bmp", or "a.old-2.bmp" ... when that is taken.
std::filesystem::path KeptOldPath(const std::filesystem::path& destination);

// A file opened for reading without blocking: a FIFO or pipe opens at once
// (and is then refused as not a regular file).
class FileReader {
 public:
  explicit FileReader(const std::filesystem::path& path);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Why it could not be opened; empty when it is open.
  std::error_code OpenError() const { return openError_; }
  std::error_code Inspect(FileKind& kind, uint64_t& size) const;
  // Up to `size` bytes; `got` is 0 at the end of the file.
  std::error_code Read(char* data, size_t size, size_t& got) const;

 private:
  std::intptr_t handle_ = -1;
  std::error_code openError_;
};

}  // namespace torvelin::platform
