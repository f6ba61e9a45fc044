#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvelin {

// The folder of the running program's executable, found from the system
// (not from argv[0], which the caller chooses); empty when it cannot be told,
// as under node.
std::filesystem::path RunningProgramFolder();

// Whether `path` is a folder (a link to one counts); false when it cannot be
// told.
bool IsFolder(const std::filesystem::path& path);

// The names without extension of the regular files in `folder` whose
// extension is `extension` (".json"), sorted; empty when the folder cannot
// be read.
std::vector<std::string> FileStemsWithExtension(const std::filesystem::path& folder,
                                                const std::string& extension);

}  // namespace torvelin
