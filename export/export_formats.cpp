#include "export/export_formats.h"

#include <algorithm>
#include <iterator>
#include <optional>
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

std::optional<OptionRefusal> FindOptionRefusal(const ExportOptions& options) {
  if (const std::optional<size_t> row = OutOfRangeRow(options)) {
    return OptionRefusal{OptionFault::OutOfRange, *row};
  }
  const FormatInfo& format = InfoOf(options.format);
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    if (!IsChanged(row, options)) continue;
    if (!Applies(row.scope, format)) return OptionRefusal{OptionFault::NotForFormat, i};
    if (row.needs.met != nullptr && !row.needs.met(options)) {
      return OptionRefusal{OptionFault::WithoutNeed, i};
    }
    // Texts end up in the metadata, which holds UTF-8 only.
    if (row.IsText()) {
      if (const auto at = InvalidUtf8At(options.*row.text)) {
        return OptionRefusal{OptionFault::NotUtf8, i, *at};
      }
    }
    if (row.text == &ExportOptions::anchor) {
      if (!AnchorProblem(options.anchor).empty()) return OptionRefusal{OptionFault::NotAnAnchor, i};
    }
  }
  return std::nullopt;
}

std::string OptionRefusalText(const OptionRefusal& refusal, const ExportOptions& options) {
  const ExportOptionRow& row = kExportOptionRows[refusal.row];
  const std::string flag(row.flag);
  switch (refusal.fault) {
    case OptionFault::OutOfRange:
      return ExportRangeProblem(options);
    case OptionFault::NotForFormat:
      return flag + " is not allowed with format " + std::string(InfoOf(options.format).name) +
             "; expected " + FormatsWhere(row.scope);
    case OptionFault::WithoutNeed:
      return flag + " is not allowed without " + std::string(row.needs.what);
    case OptionFault::NotUtf8:
      return flag + ": the text is not UTF-8 at byte " + std::to_string(refusal.badByte + 1) +
             "; the metadata holds UTF-8 only";
    case OptionFault::NotAnAnchor:
      return AnchorProblem(options.anchor);
    case OptionFault::kCount:
      break;
  }
  return {};
}

std::string ExportOptionsProblem(const ExportOptions& options) {
  const std::optional<OptionRefusal> refusal = FindOptionRefusal(options);
  return refusal ? OptionRefusalText(*refusal, options) : std::string();
}

// Works on its own copy. Values that do apply are kept even when out of range, so the result can
// still fail ExportOptionsProblem.
ExportOptions WithoutInapplicable(ExportOptions options) {
  for (const ExportOptionRow& row : kExportOptionRows) {
    if (!Applies(row, options)) ResetToDefault(row, options);
  }
  return options;
}

namespace {

// The rows, telling `input.advanced` how many are made as each is: a count,
// since a BMP asks for its rows from the bottom up. An encoder that pulls
// every row `passes` times reports all of them.
RowSource ReportingRows(RowSource rows, const PictureInput& input, int passes = 1) {
  if (input.advanced) {
    rows.fillRow = [fill = std::move(rows.fillRow), &input, total = int64_t{rows.height} * passes,
                    made = int64_t{0}](int32_t y, uint8_t* row) mutable {
      fill(y, row);
      input.advanced(std::min(++made, total), total);
    };
  }
  return rows;
}

// The picture's rows, reporting as they are made.
RowSource PictureRows(const PictureInput& input, SheetPixels pixels, int passes = 1) {
  return ReportingRows(
      SheetRows(input.frames, input.palette, input.geometry, input.options.scale, pixels), input,
      passes);
}

}  // namespace

CompressionEffort EffortOf(const ExportOptions& options) {
  return options.optimize ? CompressionEffort::Smallest : CompressionEffort::Default;
}

void EncodeBmpPicture(const PictureInput& input, const ByteSink& out) {
  EncodeBmp(PictureRows(input, SheetPixels::Bgr), out);
}

void EncodePngPicture(const PictureInput& input, const ByteSink& out) {
  if (input.options.indexed) {
    IndexedSheet indexed = IndexedSheetRows(input.frames, input.palette, input.geometry,
                                            input.options.scale, input.options.transparent);
    const CompressionEffort effort = EffortOf(input.options);
    EncodeIndexedPng(ReportingRows(std::move(indexed.indices), input, PngRowPasses(effort, true)),
                     indexed.palette, out, effort);
    return;
  }
  const CompressionEffort effort = EffortOf(input.options);
  EncodePng(PictureRows(input, input.options.transparent ? SheetPixels::Rgba : SheetPixels::Rgb,
                        PngRowPasses(effort, false)),
            out, effort);
}

void EncodeGifPicture(const PictureInput& input, const ByteSink& out) {
  const auto count = static_cast<int64_t>(input.frames.size());
  EncodeGif(
      input.frames, input.palette, input.options.scale, input.options.transparent,
      GifDelayCentiseconds(input.framesPerSecond),
      input.playsOnce ? GifPlayback::Once : GifPlayback::Forever, out,
      [&input, count](size_t done) {
        if (input.advanced) input.advanced(static_cast<int64_t>(done), count);
      },
      EffortOf(input.options));
}

}  // namespace torvelin
