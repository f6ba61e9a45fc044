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

// What the last failed system call reported.
std::error_code LastError();

uint64_t CurrentProcessId();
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
// batch can be undone. The destructor removes whatever scratch files remain.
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
  // Puts back what was there before Commit.
  void Undo();

  [[noreturn]] void Fail(std::error_code reason) const;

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
};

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
