#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_sink.h"
#include "base/table_lookup.h"
#include "engine/heat_field.h"
#include "export/export_options.h"
#include "export/sheet.h"
#include "render/palette.h"

namespace torvelin {

// Everything an encoder may need to turn frames into one file's bytes. The
// frames are unscaled heat, coloured by the palette; an encoder makes the
// scaled picture from them one row at a time and hands the bytes on as they
// are made, so neither the picture nor the file is ever held whole.
struct PictureInput {
  std::span<const HeatField> frames;
  const SheetGeometry& geometry;  // where each frame lies, scaled
  const ExportOptions& options;
  const Palette& palette;
  int32_t framesPerSecond;
  bool playsOnce = false;  // a one-shot: an animation stops on its last frame
  // Told how much of the picture is made, `done` of `total`; may throw to
  // stop the encoder.
  std::function<void(int64_t done, int64_t total)> advanced = {};
};
using PictureEncoder = void (*)(const PictureInput& input, const ByteSink& out);

// How hard the PNG encoders compress, as --optimize says.
CompressionEffort EffortOf(const ExportOptions& options);

void EncodeBmpPicture(const PictureInput& input, const ByteSink& out);
void EncodePngPicture(const PictureInput& input, const ByteSink& out);
void EncodeGifPicture(const PictureInput& input, const ByteSink& out);

struct FormatInfo {
  ExportFormat format;
  std::string_view name;       // on the command line
  std::string_view extension;  // of its files, lower case with the dot
  std::string_view mimeType;   // of its files, for downloads
  FormatKind kind;
  bool allowsTransparency;
  bool allowsMetadata;       // sprite-sheet JSON beside the files
  bool allowsIndexed;        // a palette picture
  bool compresses;           // an encoder that can try for a smaller file
  std::string_view caption;  // in the export dialog
  PictureEncoder encode;
};

// Every export format. A GIF has no use for sheet metadata; BMP has no alpha;
// a GIF is indexed already.
inline constexpr FormatInfo kExportFormats[] = {
    {ExportFormat::Bmp, "bmp", ".bmp", "image/bmp", FormatKind::Sheet, false, true, false, false,
     "BMP", &EncodeBmpPicture},
    {ExportFormat::Png, "png", ".png", "image/png", FormatKind::Sheet, true, true, true, true,
     "PNG, sheet", &EncodePngPicture},
    {ExportFormat::PngFrames, "png-frames", ".png", "image/png", FormatKind::Sequence, true, true,
     true, true, "PNG, frames", &EncodePngPicture},
    {ExportFormat::Gif, "gif", ".gif", "image/gif", FormatKind::Animation, true, false, false, true,
     "GIF", &EncodeGifPicture},
};
static_assert(RowsInEnumOrder(kExportFormats, &FormatInfo::format));

constexpr const FormatInfo& InfoOf(ExportFormat format) {
  return RowOf(kExportFormats, format);
}

// Whether an option of this scope applies to the format.
constexpr bool Applies(OptionScope scope, const FormatInfo& format) {
  switch (scope) {
    case OptionScope::EveryFormat:
      return true;
    case OptionScope::Sheets:
      return format.kind == FormatKind::Sheet;
    case OptionScope::Pictures:
      return format.kind != FormatKind::Animation;
    case OptionScope::Alpha:
      return format.allowsTransparency;
    case OptionScope::Indexed:
      return format.allowsIndexed;
    case OptionScope::Metadata:
      return format.allowsMetadata;
    case OptionScope::Compressed:
      return format.compresses;
    case OptionScope::kCount:
      break;
  }
  return false;
}

constexpr std::optional<ExportFormat> FormatFromName(std::string_view name) {
  return ValueWhere(kExportFormats, &FormatInfo::name, name, &FormatInfo::format);
}

// The first format whose extension the output has (case aside), else PNG.
inline ExportFormat FormatFromPath(const std::filesystem::path& path) {
  const FormatInfo* row = RowWithExtension(kExportFormats, &FormatInfo::extension, path);
  return row != nullptr ? row->format : ExportFormat::Png;
}

// Whether the option applies to the options' format and has what it needs.
constexpr bool Applies(const ExportOptionRow& row, const ExportOptions& options) {
  return Applies(row.scope, InfoOf(options.format)) &&
         (row.needs.met == nullptr || row.needs.met(options));
}

// "bmp, png or png-frames": the formats an option of this scope applies to.
std::string FormatsWhere(OptionScope scope);

// Why options cannot be exported together, as data: which option (its row
// in kExportOptionRows) and what is wrong with it, so that each front end
// can word it with its own caption.
enum class OptionFault {
  OutOfRange,    // a number outside its row's range
  NotForFormat,  // changed from its default where the format has no use for it
  WithoutNeed,   // changed without the option it needs (row.needs)
  NotUtf8,       // a text the metadata cannot hold
  NotAnAnchor,   // an anchor that is not "X,Y" (export/anchor.h)
  kCount
};
struct OptionRefusal {
  OptionFault fault;
  size_t row;          // in kExportOptionRows
  size_t badByte = 0;  // NotUtf8: the first byte that is not UTF-8, from 0
};
// The first refusal of the options, in the table's order, if any.
std::optional<OptionRefusal> FindOptionRefusal(const ExportOptions& options);
// The refusal in the renderer's words, naming the flag.
std::string OptionRefusalText(const OptionRefusal& refusal, const ExportOptions& options);

// Why the options cannot be exported together, or empty: a value out of its
// range, or an option changed from its default where it does not apply
// ("--spacing is not allowed with format gif; expected bmp or png"). The
// command line, the exporter and the dialog all hold options to this.
std::string ExportOptionsProblem(const ExportOptions& options);
// The options with every option that does not apply set back to its
// default, as the dialog hands them over from its disabled controls.
ExportOptions WithoutInapplicable(ExportOptions options);

}  // namespace torvelin
