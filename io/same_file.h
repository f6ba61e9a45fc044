#pragma once

#include <filesystem>
#include <optional>

#include "io/platform_files.h"

namespace torvelin {

// What a name leads to, looked up once, so that the many files of one
// export can be compared in pairs cheaply.
struct NamedFile {
  std::filesystem::path path;     // as given
  std::filesystem::path lexical;  // absolute, without "." and ".."
  std::optional<platform::FileId> id;
  std::filesystem::path folder;
  std::optional<platform::FileId> folderId;
};
NamedFile LookUpName(const std::filesystem::path& path);

// Whether two names reach one file, or will once it is written, compared as
// the file system compares names: any spelling of a path, links to files or
// folders, hard links, and names a case-insensitive file system (FAT, exFAT,
// Windows, macOS) takes for one. A new file's name is compared by asking its
// folder (a scratch file made and removed); where the folder cannot be asked
// (read-only, missing), names that differ only in ASCII case count as one.
bool SameFile(const NamedFile& a, const NamedFile& b);
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace torvelin
