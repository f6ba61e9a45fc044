#include "io/folder.h"

#include <algorithm>
#include <system_error>

#include "io/platform_files.h"

namespace torvelin {

std::filesystem::path RunningProgramFolder() {
  const std::filesystem::path program = platform::RunningProgramPath();
  return program.empty() ? program : program.parent_path();
}

bool IsFolder(const std::filesystem::path& path) {
  return platform::KindAt(path) == platform::FileKind::Folder;
}

std::vector<std::string> FileStemsWithExtension(const std::filesystem::path& folder,
                                                const std::string& extension) {
  std::vector<std::string> stems;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() != extension) continue;
    if (platform::KindAt(path) != platform::FileKind::Regular) continue;
    stems.push_back(path.stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

}  // namespace torvelin
