// The file-system calls on Windows, with wide-character paths throughout
// (path::native() is UTF-16 there), so that any name the system accepts
// can be read and written.

#include <windows.h>

#include <cerrno>
#include <string>

#include "io/atomic_write.h"
#include "io/platform_files.h"

namespace torvelin::platform {

namespace {

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t Stored(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

// Large writes and reads go in pieces that a DWORD can count.
constexpr size_t kMostPerCall = size_t{1} << 30;

bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (!::WriteFile(file, data, piece, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

// The usual reasons as the portable codes, so that callers and messages see
// the same reason as on POSIX; others as the system's own.
std::error_code LastError() {
  const DWORD code = ::GetLastError();
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(std::errc::filename_too_long);
    case ERROR_INVALID_NAME:
      return std::make_error_code(std::errc::invalid_argument);
    default:
      return {static_cast<int>(code), std::system_category()};
  }
}

// Opened with no access rights, which neither waits for a pipe nor touches
// a device, to ask the system what it is.
std::optional<FileKind> KindAt(const std::filesystem::path& path) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileKind> kind = FileKind::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) == FILE_TYPE_DISK) {
    if (::GetFileInformationByHandle(file, &info)) {
      kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
                                                                     : FileKind::Regular;
    } else {
      kind.reset();
    }
  }
  ::CloseHandle(file);
  return kind;
}

uint64_t CurrentProcessId() {
  return ::GetCurrentProcessId();
}

bool ProcessRuns(uint64_t id) {
  if (id > MAXDWORD) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD exitCode = 0;
  const bool runs = !::GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

// Renames are made with MOVEFILE_WRITE_THROUGH, which returns only once the
// move is on disk; a folder cannot be flushed without administrator rights.
void SyncFolder(const std::filesystem::path&) {}

// Straight to the handle: the C runtime's text mode would turn every byte 10
// into 13 10.
bool WriteAllToStandardOutput(const uint8_t* data, size_t size) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return WriteAll(out, data, size);
}

StagedFile::~StagedFile() {
  if (Handle(handle_) != INVALID_HANDLE_VALUE) ::CloseHandle(Handle(handle_));
  if (!scratch_.empty()) ::DeleteFileW(scratch_.c_str());
  if (!backup_.empty()) ::DeleteFileW(backup_.c_str());
}

// Windows has no unnamed files: the file has its scratch name from the
// start, and a later write into the folder removes it if this process is
// killed before it is done.
void StagedFile::Open() {
  scratch_ = ScratchPath(Folder());
  const HANDLE file = ::CreateFileW(scratch_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const std::error_code reason = LastError();
    scratch_.clear();
    Fail(reason);
  }
  handle_ = Stored(file);
}

void StagedFile::Append(std::span<const uint8_t> bytes) {
  if (!WriteAll(Handle(handle_), bytes.data(), bytes.size())) Fail(LastError());
}

void StagedFile::Finish() {
  if (!::FlushFileBuffers(Handle(handle_))) Fail(LastError());
}

void StagedFile::Name() {
  const HANDLE file = Handle(handle_);
  handle_ = Stored(INVALID_HANDLE_VALUE);
  if (!::CloseHandle(file)) Fail(LastError());
}

// A file that is read-only, or open in a program that does not let it be
// deleted (most do not), cannot be replaced: found here, before any file of
// the batch is replaced. The old file is kept as a hard link where the file
// system has them (NTFS), else as a copy; either leaves the destination
// untouched until Commit.
void StagedFile::KeepOld() {
  const DWORD attributes = ::GetFileAttributesW(destination_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Fail(std::make_error_code(std::errc::permission_denied));
  }
  const HANDLE replaceable = ::CreateFileW(destination_.c_str(), DELETE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (replaceable == INVALID_HANDLE_VALUE) Fail(LastError());
  ::CloseHandle(replaceable);
  const std::filesystem::path backup = ScratchPath(Folder());
  if (!::CreateHardLinkW(backup.c_str(), destination_.c_str(), nullptr) &&
      !::CopyFileW(destination_.c_str(), backup.c_str(), TRUE)) {
    Fail(LastError());
  }
  backup_ = backup;
  replaces_ = true;
}

void StagedFile::Commit() {
  if (!::MoveFileExW(scratch_.c_str(), destination_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(LastError());
  }
  scratch_.clear();
  committed_ = true;
}

void StagedFile::Undo() {
  if (!committed_) return;
  if (replaces_) {
    if (::MoveFileExW(backup_.c_str(), destination_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      backup_.clear();
    }
  } else {
    ::DeleteFileW(destination_.c_str());
  }
  committed_ = false;
}

// Backup semantics let a folder be opened, to be refused as a folder; a
// pipe or device opens without waiting and is refused by its type.
FileReader::FileReader(const std::filesystem::path& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) openError_ = LastError();
  handle_ = Stored(file);
}

FileReader::~FileReader() {
  if (Handle(handle_) != INVALID_HANDLE_VALUE) ::CloseHandle(Handle(handle_));
}

std::error_code FileReader::Inspect(FileKind& kind, uint64_t& size) const {
  const HANDLE file = Handle(handle_);
  ::SetLastError(ERROR_SUCCESS);
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    if (::GetLastError() != ERROR_SUCCESS) return LastError();
    kind = FileKind::Other;
    size = 0;
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return LastError();
  kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
                                                                 : FileKind::Regular;
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {};
}

std::error_code FileReader::Read(char* data, size_t size, size_t& got) const {
  DWORD count = 0;
  const auto piece = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
  if (!::ReadFile(Handle(handle_), data, piece, &count, nullptr)) return LastError();
  got = count;
  return {};
}

}  // namespace torvelin::platform
