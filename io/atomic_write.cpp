#include "io/atomic_write.h"

#include <atomic>
#include <map>
#include <memory>
#include <string_view>

#include "io/platform_files.h"

namespace torvelin {

namespace {

std::string WriteErrorText(const std::filesystem::path& path, std::error_code reason,
                           const std::string& doing) {
  std::string text = "Cannot create file " + path.string();
  if (reason) text += " (" + reason.message() + (doing.empty() ? "" : ", " + doing) + ")";
  return text;
}

// Names this process gives the files it keeps for a moment while it puts
// files in place: ".torvelin-<pid>-<n>". Short, so that any name the file
// system accepts can be written, and they say whose they are, so a later run
// can remove what a killed one left.
constexpr std::string_view kScratchPrefix = ".torvelin-";

// Removes the scratch files of processes that no longer run.
void RemoveStaleScratch(const std::filesystem::path& folder) {
  const uint64_t self = platform::CurrentProcessId();
  // Compared in the system's own characters (wide on Windows), so that no
  // name in the folder needs converting.
  const std::filesystem::path::string_type prefix = std::filesystem::path(kScratchPrefix).native();
  // Never throws: a folder that cannot be listed keeps its scratch files.
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder, error);
       !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::directory_entry& entry = *entries;
    const std::filesystem::path::string_type name = entry.path().filename().native();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::filesystem::path::string_type rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == rest.npos || dash > 19) continue;
    uint64_t pid = 0;
    bool digits = true;
    for (const auto c : rest.substr(0, dash)) {
      if (c < '0' || c > '9') digits = false;
      pid = pid * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!digits || pid == 0 || pid == self || platform::ProcessRuns(pid)) continue;
    std::error_code ignored;
    if (entry.is_directory(ignored)) continue;
    std::filesystem::remove(entry.path(), ignored);
  }
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}

// Where the bytes for `path` really go: a link to a regular file writes that
// file, in the folder where it lives.
std::filesystem::path Destination(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

// "; the old a.bmp could not be put back (reason): it is kept as
// a.old.bmp", for the message of a batch that could not be undone.
std::string NotPutBackText(const platform::StagedFile& file) {
  std::string text = "; the old " + file.Destination().string() + " could not be put back";
  if (file.UndoError()) text += " (" + file.UndoError().message() + ")";
  text += ": it is kept as " + file.KeptOld().string();
  // Only a scratch name is left when not even a rename in its folder works.
  if (file.KeptOld().filename().string().starts_with(kScratchPrefix)) {
    text += ", which the next write into that folder removes: move it away first";
  }
  return text;
}

bool NamesAFolder(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  return name.empty() || name == "." || name == "..";
}

}  // namespace

namespace platform {

std::filesystem::path ScratchPath(const std::filesystem::path& folder) {
  static std::atomic<uint64_t> counter{0};
  return folder / (std::string(kScratchPrefix) + std::to_string(CurrentProcessId()) + "-" +
                   std::to_string(counter++));
}

StagedFile::StagedFile(std::filesystem::path path, std::filesystem::path destination)
    : path_(std::move(path)), destination_(std::move(destination)) {}

std::filesystem::path StagedFile::Folder() const {
  return FolderOf(destination_);
}

void StagedFile::Fail(std::error_code reason, const std::string& doing) const {
  throw FileWriteError(path_, reason, doing);
}

std::filesystem::path KeptOldPath(const std::filesystem::path& destination) {
  const std::filesystem::path folder = destination.parent_path();
  const auto stem = destination.stem().native();
  const auto extension = destination.extension().native();
  for (int n = 1;; ++n) {
    const std::string old = n == 1 ? ".old" : ".old-" + std::to_string(n);
    std::filesystem::path name = stem;
    name += old;
    name += extension;
    std::error_code error;
    const std::filesystem::path kept = folder / name;
    if (!std::filesystem::exists(std::filesystem::symlink_status(kept, error))) return kept;
  }
}

}  // namespace platform

FileWriteError::FileWriteError(const std::filesystem::path& path, std::error_code reason,
                               const std::string& doing)
    : std::runtime_error(WriteErrorText(path, reason, doing)), path_(path), reason_(reason) {}

FileWriteError::FileWriteError(const std::filesystem::path& path, const std::string& why)
    : std::runtime_error("Cannot create file " + path.string() + " (" + why + ")"), path_(path) {}

FileWriteError::FileWriteError(const FileWriteError& failure, const std::string& aftermath)
    : std::runtime_error(failure.what() + aftermath),
      path_(failure.Path()),
      reason_(failure.Reason()) {}

std::string OutputProblem(const std::filesystem::path& path) {
  if (path.empty()) return "an empty file name";
  if (NamesAFolder(path)) return path.string() + " names a folder, not a file";
  std::error_code error;
  // A link to nothing yet would create a file wherever it points.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) &&
      !std::filesystem::exists(std::filesystem::status(path, error))) {
    return path.string() + " is a broken link";
  }
  const std::optional<platform::FileKind> kind = platform::KindAt(path);
  if (kind == platform::FileKind::Folder) return path.string() + " is a folder";
  if (kind == platform::FileKind::Other) {
    return path.string() +
           " is not a regular file (a device, FIFO or socket); only files are "
           "replaced";
  }
  return {};
}

FileContent::FileContent(std::filesystem::path where, std::vector<uint8_t> bytes)
    : path(std::move(where)),
      produce([bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes))](
                  const ByteSink& out) { out(*bytes); }) {}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFilesAtomically({{path, bytes}});
}

void WriteFilesAtomically(const std::vector<FileContent>& files) {
  std::vector<std::unique_ptr<platform::StagedFile>> staged;
  staged.reserve(files.size());
  std::map<std::filesystem::path, bool> folders;
  for (const FileContent& file : files) {
    if (NamesAFolder(file.path)) throw FileWriteError(file.path);
    if (platform::KindAt(file.path) == platform::FileKind::Folder) {
      throw FileWriteError(file.path, std::make_error_code(std::errc::is_a_directory));
    }
    if (const std::string problem = OutputProblem(file.path); !problem.empty()) {
      throw FileWriteError(file.path, "not a regular file");
    }
    staged.push_back(std::make_unique<platform::StagedFile>(file.path, Destination(file.path)));
    folders.emplace(staged.back()->Folder(), true);
  }
  for (const auto& [folder, unused] : folders) RemoveStaleScratch(folder);
  // Every file is complete on disk before the first one replaces anything,
  // so a full disk or a bad folder halfway through changes nothing.
  // Encoders hand over a few bytes at a time: gathered here, they reach the
  // system in large writes.
  constexpr size_t kWriteSize = size_t{1} << 20;
  std::vector<uint8_t> pending;
  pending.reserve(kWriteSize);
  for (size_t i = 0; i < files.size(); ++i) {
    platform::StagedFile& file = *staged[i];
    file.Open();
    files[i].produce([&file, &pending](std::span<const uint8_t> bytes) {
      if (pending.size() + bytes.size() > kWriteSize) {
        file.Append(pending);
        pending.clear();
      }
      if (bytes.size() >= kWriteSize) {
        file.Append(bytes);
      } else {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
      }
    });
    file.Append(pending);
    pending.clear();
    file.Finish();
  }
  for (auto& file : staged) file->Name();
  for (auto& file : staged) file->KeepOld();
  // A file that cannot be put in place (one owned by someone else in a
  // shared folder) undoes the ones before it, so the old files stay.
  for (size_t i = 0; i < staged.size(); ++i) {
    try {
      staged[i]->Commit();
    } catch (const FileWriteError& failure) {
      std::string notPutBack;
      for (size_t k = i; k-- > 0;) {
        if (!staged[k]->Undo()) notPutBack += NotPutBackText(*staged[k]);
      }
      if (notPutBack.empty()) throw;
      throw FileWriteError(failure, notPutBack);
    }
  }
  for (const auto& [folder, unused] : folders) platform::SyncFolder(folder);
}

void WriteToStandardOutput(const std::vector<uint8_t>& bytes) {
  if (!platform::WriteAllToStandardOutput(bytes.data(), bytes.size())) {
    throw FileWriteError("standard output", platform::LastError());
  }
}

}  // namespace torvelin
