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
  return EncodeBmp(SheetRows(input.frames, input.geometry, input.options.scale, SheetPixels::Bgr));
}

std::vector<uint8_t> EncodePngPicture(const PictureInput& input) {
  const RowSource sheet =
      SheetRows(input.frames, input.geometry, input.options.scale,
                input.options.transparent ? SheetPixels::Rgba : SheetPixels::Rgb);
  if (input.options.indexed) {
    const IndexedSheet indexed = IndexSheetRows(sheet, input.palette);
    return EncodeIndexedPng(indexed.indices, indexed.palette);
  }
  return EncodePng(sheet);
}

std::vector<uint8_t> EncodeGifPicture(const PictureInput& input) {
  return EncodeGif(input.frames, input.palette, input.options.scale, input.options.transparent,
                   GifDelayCentiseconds(input.framesPerSecond));
}

}  // namespace torvelin
