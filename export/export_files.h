#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_options.h"
#include "formats/godot_sprite_frames.h"
#include "formats/sprite_sheet_json.h"

namespace torvelin {

// What a written file holds.
enum class FileRole { Sheet, Frame, Animation, Metadata, GodotResource };

constexpr bool IsPicture(FileRole role) {
  return role == FileRole::Sheet || role == FileRole::Frame || role == FileRole::Animation;
}

// A file written beside the pictures when its option is on, named after the
// output with its own extension; it describes the pictures.
struct CompanionFileInfo {
  FileRole role;
  bool ExportOptions::*asked;  // the option that writes it
  std::string_view extension;  // lower case with the dot
  std::string_view mimeType;   // for downloads
  std::string (*encode)(const SpriteSheetInfo& pictures);
};

// In the order an export writes them, after the pictures.
inline constexpr CompanionFileInfo kCompanionFiles[] = {
    {FileRole::Metadata, &ExportOptions::json, ".json", "application/json", &EncodeSpriteSheetJson},
    {FileRole::GodotResource, &ExportOptions::godot, ".tres", "text/plain",
     &EncodeGodotSpriteFrames},
};

// Whether the options ask for any file beside the pictures.
constexpr bool AsksForCompanions(const ExportOptions& options) {
  for (const CompanionFileInfo& companion : kCompanionFiles) {
    if (options.*companion.asked) return true;
  }
  return false;
}

// One file an export writes, known before anything is rendered.
struct PlannedFile {
  std::filesystem::path path;
  FileRole role;
};

// "name_07" for frame 7 of 16: as many digits as the largest index has.
std::string NumberedName(const std::string& stem, size_t index, size_t count);

// Every file an export of `frameCount` frames to `output` writes, in the
// order it writes them: the pictures (one sheet or animation, or a file per
// frame), then the metadata (NAME.json), then the Godot resource
// (NAME.tres). Known before anything is rendered, so that a run can refuse
// names that clash before it starts.
std::vector<PlannedFile> ExportFileList(const ExportOptions& options,
                                        const std::filesystem::path& output, int32_t frameCount);

// The MIME type of a file an export writes, by its name (any case): its
// format's or its companion file's; text/plain for any other name.
std::string_view ExportFileMimeType(const std::filesystem::path& path);

}  // namespace torvelin
