#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvelin {

// The presets that ship with the program, found by name (campfire) wherever
// the program runs from.

// Where they may be for a program whose executable is in `programFolder`,
// in the order looked at: installed (share/torvelin/presets beside its bin
// folder), unpacked beside it (presets/, as in the Windows zip), then the
// source tree's presets/ for a program run from its build folder (not on
// Windows, whose programs are built elsewhere). An empty `programFolder`
// leaves the first two out.
std::vector<std::filesystem::path> ShippedPresetCandidates(
    const std::filesystem::path& programFolder);

// The first of `candidates` that is a folder; empty when none is.
std::filesystem::path FirstPresetFolder(const std::vector<std::filesystem::path>& candidates);

// The shipped presets' names in `folder` (its *.json files), sorted.
std::vector<std::string> PresetNames(const std::filesystem::path& folder);

// Whether --preset's value is a name rather than a path: letters, digits,
// '-' and '_' only, so it names no folder and no extension. A file of that
// name in the current folder is read as ./NAME.
bool IsPresetName(std::string_view text);

// The file that --preset `text` means: a path as it is; a name as the file
// of that name in the first folder of `candidates` that exists. An unknown
// name throws PresetError listing the names there are.
std::filesystem::path ResolvePresetArgument(const std::string& text,
                                            const std::vector<std::filesystem::path>& candidates);

}  // namespace torvelin
