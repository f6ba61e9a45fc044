#include "settings/shipped_presets.h"

#include <algorithm>

#include "base/table_lookup.h"
#include "io/folder.h"
#include "settings/preset.h"

namespace torvelin {

namespace {

constexpr const char* kPresetExtension = ".json";

#ifdef TORVELIN_SOURCE_PRESETS
// Whether `folder` is `root` or inside it, after links and dots are resolved.
bool IsWithin(const std::filesystem::path& folder, const std::filesystem::path& root) {
  std::error_code folderError;
  std::error_code rootError;
  const std::filesystem::path resolvedFolder =
      std::filesystem::weakly_canonical(folder, folderError);
  const std::filesystem::path resolvedRoot = std::filesystem::weakly_canonical(root, rootError);
  if (folderError || rootError) return false;
  return std::mismatch(resolvedRoot.begin(), resolvedRoot.end(), resolvedFolder.begin(),
                       resolvedFolder.end())
             .first == resolvedRoot.end();
}
#endif

}  // namespace

std::vector<std::filesystem::path> ShippedPresetCandidates(
    const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> candidates;
  if (!programFolder.empty()) {
    candidates.push_back((programFolder / TORVELIN_INSTALLED_PRESETS).lexically_normal());
    candidates.push_back(programFolder / "presets");
  }
#ifdef TORVELIN_SOURCE_PRESETS
  // Only a program in this build's own folder reads the source tree: an
  // installed copy without its presets says so rather than reading the
  // build machine's (which would also hide a package that lacks them).
  if (programFolder.empty() || IsWithin(programFolder, TORVELIN_BUILD_FOLDER)) {
    candidates.push_back(std::filesystem::path(TORVELIN_SOURCE_PRESETS));
  }
#endif
  return candidates;
}

std::filesystem::path FirstPresetFolder(const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& folder : candidates) {
    if (IsFolder(folder)) return folder;
  }
  return {};
}

std::vector<std::string> PresetNames(const std::filesystem::path& folder) {
  std::vector<std::string> names = FileStemsWithExtension(folder, kPresetExtension);
  // A file whose stem is no name could not be asked for by name.
  std::erase_if(names, [](const std::string& name) { return !IsPresetName(name); });
  return names;
}

bool IsPresetName(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

std::filesystem::path ResolvePresetArgument(const std::string& text,
                                            const std::vector<std::filesystem::path>& candidates) {
  if (!IsPresetName(text)) return text;
  const std::filesystem::path folder = FirstPresetFolder(candidates);
  if (folder.empty()) {
    throw PresetError("no shipped preset is named " + text +
                      ": the shipped presets are not installed beside the program; give a "
                      "preset file's path");
  }
  const std::vector<std::string> names = PresetNames(folder);
  if (std::find(names.begin(), names.end(), text) == names.end()) {
    const std::vector<std::string_view> shown(names.begin(), names.end());
    throw PresetError("no shipped preset is named " + text + "; expected one of " +
                      ChoiceList(shown) + ", or a preset file's path");
  }
  return folder / (text + kPresetExtension);
}

}  // namespace torvelin
