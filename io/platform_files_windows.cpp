// The file-system calls on Windows, with wide-character paths throughout
// (path::native() is UTF-16 there), so that any name the system accepts
// can be read and written.

#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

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

// Closes `file`, keeping the last error.
void CloseQuietly(HANDLE file) {
  const DWORD saved = ::GetLastError();
  ::CloseHandle(file);
  ::SetLastError(saved);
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

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  std::optional<FileId> id;
  if (::GetFileInformationByHandle(file, &info)) {
    id = FileId{info.dwVolumeSerialNumber,
                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
  ::CloseHandle(file);
  return id;
}

std::optional<bool> NamesMeet(const std::filesystem::path& folder, const std::filesystem::path& a,
                              const std::filesystem::path& b) {
  // The scratch name is this process's own, so nothing but the probe can
  // answer to the second name; the probe goes when its handle closes.
  const std::wstring base = ScratchPath(folder).native() + L"-";
  const HANDLE probe =
      ::CreateFileW((base + a.native()).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<bool> meet;
  if (::GetFileAttributesW((base + b.native()).c_str()) != INVALID_FILE_ATTRIBUTES) {
    meet = true;
  } else if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
    meet = false;
  }
  ::CloseHandle(probe);
  return meet;
}

uint64_t CurrentProcessId() {
  return ::GetCurrentProcessId();
}

std::filesystem::path RunningProgramPath() {
  // Long paths: the buffer grows until the whole name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return std::filesystem::path(name.substr(0, length));
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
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
  if (!backup_.empty() && kept_.empty()) ::DeleteFileW(backup_.c_str());
}

namespace {

// A whole copy of `from` under the new name `to`: every write and the flush
// to disk checked, and its size compared with the original's at the end.
// On failure nothing is left at `to`.
std::error_code CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  const HANDLE in = ::CreateFileW(from.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return LastError();
  LARGE_INTEGER original{};
  if (!::GetFileSizeEx(in, &original)) {
    const std::error_code error = LastError();
    ::CloseHandle(in);
    return error;
  }
  const HANDLE out = ::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    const std::error_code error = LastError();
    ::CloseHandle(in);
    return error;
  }
  std::error_code failure;
  std::vector<uint8_t> buffer(size_t{1} << 20);
  uint64_t copied = 0;
  while (!failure) {
    DWORD got = 0;
    if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) ||
        (got > 0 && !WriteAll(out, buffer.data(), got))) {
      failure = LastError();
    } else if (got == 0) {
      break;
    } else {
      copied += got;
    }
  }
  LARGE_INTEGER copy{};
  if (!failure && !::FlushFileBuffers(out)) failure = LastError();
  if (!failure && !::GetFileSizeEx(out, &copy)) failure = LastError();
  if (!failure &&
      (copied != static_cast<uint64_t>(original.QuadPart) || copy.QuadPart != original.QuadPart)) {
    failure = std::make_error_code(std::errc::io_error);
  }
  CloseQuietly(in);
  if (!::CloseHandle(out) && !failure) failure = LastError();
  if (failure) ::DeleteFileW(to.c_str());
  return failure;
}

}  // namespace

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
  if (!::CreateHardLinkW(backup.c_str(), destination_.c_str(), nullptr)) {
    if (const std::error_code error = CopyWhole(destination_, backup)) {
      Fail(error, "keeping a copy of the file it replaces until every file is in place");
    }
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

bool StagedFile::Undo() {
  if (!committed_) return true;
  committed_ = false;
  if (!replaces_) {
    ::DeleteFileW(destination_.c_str());
    return true;
  }
  if (::MoveFileExW(backup_.c_str(), destination_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    backup_.clear();
    return true;
  }
  // Kept, never removed: under a name of its own where a rename works,
  // else under its scratch name.
  undoError_ = LastError();
  const std::filesystem::path kept = KeptOldPath(destination_);
  kept_ = ::MoveFileExW(backup_.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH) ? kept : backup_;
  return false;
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
