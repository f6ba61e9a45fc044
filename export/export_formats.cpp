#include "export/export_formats.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/png.h"

namespace torvelin {

ExportFormat FormatFromPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const FormatInfo& info : kExportFormats) {
    if (info.extension == extension) return info.format;
  }
  return ExportFormat::Png;
}

std::vector<uint8_t> EncodeBmpPicture(const PictureInput& input) {
  return EncodeBmp(ComposeBgrSheet(input.frames, input.geometry, input.options.scale));
}

std::vector<uint8_t> EncodePngPicture(const PictureInput& input) {
  const RgbImage sheet =
      ComposeSheet(input.frames, input.geometry, input.options.scale, input.options.transparent);
  if (input.options.indexed) return EncodeIndexedPng(IndexSheet(sheet, input.palette));
  return EncodePng(sheet);
}

std::vector<uint8_t> EncodeGifPicture(const PictureInput& input) {
  return EncodeGif(input.frames, input.palette, input.options.scale, input.options.transparent,
                   GifDelayCentiseconds(input.framesPerSecond));
}

}  // namespace torvelin
