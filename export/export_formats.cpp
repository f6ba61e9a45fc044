#include "export/export_formats.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "export/anchor.h"
#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/png.h"
#include "settings/frame_time.h"

namespace torvelin {

std::string FormatsWhere(OptionScope scope) {
  std::vector<std::string_view> names;
  for (const FormatInfo& info : kExportFormats) {
    if (Applies(scope, info)) names.push_back(info.name);
  }
  return ChoiceList(names);
}

std::string ExportOptionsProblem(const ExportOptions& options) {
  if (std::string problem = ExportRangeProblem(options); !problem.empty()) return problem;
  const FormatInfo& format = InfoOf(options.format);
  for (const ExportOptionRow& row : kExportOptionRows) {
    if (!IsChanged(row, options)) continue;
    const std::string flag(row.flag);
    if (!Applies(row.scope, format)) {
      return flag + " is not allowed with format " + std::string(format.name) + "; expected " +
             FormatsWhere(row.scope);
    }
    if (row.needs.met != nullptr && !row.needs.met(options)) {
      return flag + " is not allowed without " + std::string(row.needs.what);
    }
    // Texts end up in the metadata, which holds UTF-8 only.
    if (row.IsText()) {
      if (const auto at = InvalidUtf8At(options.*row.text)) {
        return flag + ": the text is not UTF-8 at byte " + std::to_string(*at + 1) +
               "; the metadata holds UTF-8 only";
      }
    }
    if (row.text == &ExportOptions::anchor) {
      if (std::string problem = AnchorProblem(options.anchor); !problem.empty()) return problem;
    }
  }
  return {};
}

ExportOptions WithoutInapplicable(ExportOptions options) {
  for (const ExportOptionRow& row : kExportOptionRows) {
    if (!Applies(row, options)) ResetToDefault(row, options);
  }
  return options;
}

namespace {

// The picture's rows, telling `input.advanced` how many are made as each
// is: a count, since a BMP asks for its rows from the bottom up.
RowSource PictureRows(const PictureInput& input, SheetPixels pixels) {
  RowSource rows =
      SheetRows(input.frames, input.palette, input.geometry, input.options.scale, pixels);
  if (input.advanced) {
    rows.fillRow = [fill = std::move(rows.fillRow), &input, height = rows.height,
                    made = int32_t{0}](int32_t y, uint8_t* row) mutable {
      fill(y, row);
      input.advanced(++made, height);
    };
  }
  return rows;
}

}  // namespace

void EncodeBmpPicture(const PictureInput& input, const ByteSink& out) {
  EncodeBmp(PictureRows(input, SheetPixels::Bgr), out);
}

void EncodePngPicture(const PictureInput& input, const ByteSink& out) {
  const RowSource sheet =
      PictureRows(input, input.options.transparent ? SheetPixels::Rgba : SheetPixels::Rgb);
  if (input.options.indexed) {
    const IndexedSheet indexed = IndexSheetRows(sheet, input.palette);
    EncodeIndexedPng(indexed.indices, indexed.palette, out);
    return;
  }
  EncodePng(sheet, out);
}

void EncodeGifPicture(const PictureInput& input, const ByteSink& out) {
  const auto count = static_cast<int64_t>(input.frames.size());
  EncodeGif(input.frames, input.palette, input.options.scale, input.options.transparent,
            GifDelayCentiseconds(input.framesPerSecond),
            input.playsOnce ? GifPlayback::Once : GifPlayback::Forever, out,
            [&input, count](size_t done) {
              if (input.advanced) input.advanced(static_cast<int64_t>(done), count);
            });
}

}  // namespace torvelin
