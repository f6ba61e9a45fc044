#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "export/export_options.h"
#include "export/sheet.h"
#include "render/image.h"
#include "render/palette.h"
#include "settings/table_lookup.h"

namespace torvelin {

// What one file of a format holds.
enum class FormatKind {
  Sheet,      // every frame on one picture
  Sequence,   // one picture file per frame
  Animation,  // one file that plays the frames
};

// Everything an encoder may need to turn frames into one file's bytes. The
// frames are unscaled; an encoder pulls the scaled picture from them one row
// at a time, so only the file's bytes are ever held whole.
struct PictureInput {
  std::span<const Image24> frames;
  const SheetGeometry& geometry;  // where each frame lies, scaled
  const ExportOptions& options;
  const Palette& palette;
  int32_t framesPerSecond;
};
using PictureEncoder = std::vector<uint8_t> (*)(const PictureInput& input);

std::vector<uint8_t> EncodeBmpPicture(const PictureInput& input);
std::vector<uint8_t> EncodePngPicture(const PictureInput& input);
std::vector<uint8_t> EncodeGifPicture(const PictureInput& input);

struct FormatInfo {
  ExportFormat format;
  std::string_view name;       // on the command line
  std::string_view extension;  // of its files, lower case with the dot
  FormatKind kind;
  bool allowsTransparency;
  bool allowsMetadata;       // sprite-sheet JSON beside the files
  bool allowsIndexed;        // a palette picture
  std::string_view caption;  // in the export dialog
  PictureEncoder encode;
};

// Every export format. A GIF has no use for sheet metadata; BMP has no alpha;
// a GIF is indexed already.
inline constexpr FormatInfo kExportFormats[] = {
    {ExportFormat::Bmp, "bmp", ".bmp", FormatKind::Sheet, false, true, false, "BMP",
     &EncodeBmpPicture},
    {ExportFormat::Png, "png", ".png", FormatKind::Sheet, true, true, true, "PNG, лист",
     &EncodePngPicture},
    {ExportFormat::PngFrames, "png-frames", ".png", FormatKind::Sequence, true, true, true,
     "PNG, кадры", &EncodePngPicture},
    {ExportFormat::Gif, "gif", ".gif", FormatKind::Animation, true, false, false, "GIF",
     &EncodeGifPicture},
};

// Every format has a row, so the row is always found.
constexpr const FormatInfo& InfoOf(ExportFormat format) {
  return *RowWhere(kExportFormats, &FormatInfo::format, format);
}

constexpr std::optional<ExportFormat> FormatFromName(std::string_view name) {
  return ValueWhere(kExportFormats, &FormatInfo::name, name, &FormatInfo::format);
}

// The first format whose extension the output has (case aside), else PNG.
ExportFormat FormatFromPath(const std::filesystem::path& path);

}  // namespace torvelin
