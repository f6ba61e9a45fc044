#include "session/export_preview.h"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

#include "export/exporter.h"
#include "export/sheet.h"
#include "settings/effect_settings.h"

namespace torvelin {

namespace {

// How the export's pictures hold a pixel: with straight alpha (transparent
// PNG), with the palette's first colour cut out (transparent GIF, one
// transparent index), or opaque.
enum class Alpha { Opaque, Straight, FirstColourCut };

Alpha AlphaOf(const ExportOptions& options) {
  if (!options.transparent || !InfoOf(options.format).allowsTransparency) return Alpha::Opaque;
  return InfoOf(options.format).kind == FormatKind::Animation ? Alpha::FirstColourCut
                                                              : Alpha::Straight;
}

// Rows of the sheet composer, as red, green, blue and alpha.
class RgbaRows {
 public:
  RgbaRows(std::span<const HeatField> frames, const Palette& palette, const SheetGeometry& geometry,
           int32_t scale, Alpha alpha)
      : alpha_(alpha),
        palette_(palette),
        rows_(SheetRows(frames, palette, geometry, scale,
                        alpha == Alpha::Straight ? SheetPixels::Rgba : SheetPixels::Rgb)),
        row_(rows_.RowBytes()) {}

  int32_t Width() const { return rows_.width; }
  int32_t Height() const { return rows_.height; }

  // Row y, every `step`-th pixel from the first, appended to `out`.
  void Append(int32_t y, int32_t step, std::vector<uint8_t>& out) {
    rows_.fillRow(y, row_.data());
    const size_t channels = static_cast<size_t>(rows_.channels);
    for (int32_t x = 0; x < rows_.width; x += step) {
      const uint8_t* p = row_.data() + static_cast<size_t>(x) * channels;
      if (channels == 4) {
        out.insert(out.end(), p, p + 4);
        continue;
      }
      const Bgr& cut = palette_[0];
      const bool clear = alpha_ == Alpha::FirstColourCut && p[0] == cut.red && p[1] == cut.green &&
                         p[2] == cut.blue;
      if (clear) {
        out.insert(out.end(), {0, 0, 0, 0});
      } else {
        out.insert(out.end(), {p[0], p[1], p[2], 255});
      }
    }
  }

 private:
  Alpha alpha_;
  const Palette& palette_;
  RowSource rows_;
  std::vector<uint8_t> row_;
};

RgbImage Picture(RgbaRows& rows, int32_t step) {
  RgbImage image;
  image.width = (rows.Width() + step - 1) / step;
  image.height = (rows.Height() + step - 1) / step;
  image.channels = 4;
  image.bytes.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  for (int32_t y = 0; y < rows.Height(); y += step) rows.Append(y, step, image.bytes);
  return image;
}

int32_t Reduction(int32_t width, int32_t height, SheetFit fit) {
  if (fit.width <= 0 || fit.height <= 0) return 1;
  const auto ceilDiv = [](int32_t a, int32_t b) { return (a + b - 1) / b; };
  return std::max({1, ceilDiv(width, fit.width), ceilDiv(height, fit.height)});
}

size_t RowIndex(const ExportOptionRow& row) {
  return static_cast<size_t>(&row - kExportOptionRows);
}

// Whether the metadata can name the frames with the options' pattern.
bool FrameNamesAccepted(const ExportOptions& options) {
  try {
    FrameName(options.frameNames, "name", 0);
    return true;
  } catch (const ExportOptionError&) {
    return false;
  }
}

// What made PlanExport refuse, told by asking each check in turn, in the
// exporter's order; `message` is the exporter's own.
ExportRefusal Classify(const CycleFrames& cycle, const ExportOptions& options,
                       const std::vector<PlannedFile>& files, std::string message) {
  const size_t frameCount = cycle.Count();
  ExportRefusal refusal;
  refusal.message = std::move(message);
  if (!RangeOf(&EffectSettings::framesPerSecond).Contains(cycle.framesPerSecond)) {
    refusal.kind = RefusalKind::FrameRate;
  } else if (const std::optional<OptionRefusal> option = FindOptionRefusal(options)) {
    refusal.kind = RefusalKind::Option;
    refusal.row = option->row;
    refusal.option = option;
  } else if (const std::optional<std::filesystem::path> name = NameMetadataCannotHold(files)) {
    refusal.kind = RefusalKind::MetadataName;
    refusal.file = name;
  } else if (AsksForCompanions(options) && !FrameNamesAccepted(options)) {
    refusal.kind = RefusalKind::FrameNames;
    refusal.row = RowIndex(ExportRowOf(&ExportOptions::frameNames));
  } else if (InfoOf(options.format).kind == FormatKind::Sheet && !cycle.fields.empty() &&
             frameCount > 0) {
    const ExportFrames frames = FramesToExport(cycle, options);
    const HeatField& frame = frames.fields.front();
    if (const std::optional<SheetExcess> excess = FindSheetExcess(
            frame.Width(), frame.Height(), static_cast<int32_t>(frameCount), options)) {
      refusal.kind = RefusalKind::SheetTooLarge;
      refusal.row = RowIndex(ExportRowOf(&ExportOptions::maxSize));
      refusal.sheet = excess;
    }
  }
  return refusal;
}

// Whether each indexed picture finds a palette entry for its background,
// asked as the encoder asks it: the sheet, or every frame file.
std::optional<ExportRefusal> IndexedPaletteRefusal(const ExportFrames& frames,
                                                   const CycleFrames& cycle, const ExportPlan& plan,
                                                   const ExportOptions& options) {
  const bool sheet = InfoOf(options.format).kind == FormatKind::Sheet;
  const size_t pictures = sheet ? 1 : frames.fields.size();
  try {
    for (size_t k = 0; k < pictures; ++k) {
      IndexedSheetRows(sheet ? frames.fields : frames.fields.subspan(k, 1), cycle.palette,
                       plan.geometry, options.scale, options.transparent);
    }
  } catch (const ExportOptionError& error) {
    ExportRefusal refusal;
    refusal.kind = RefusalKind::PaletteFull;
    refusal.row = RowIndex(ExportRowOf(&ExportOptions::indexed));
    refusal.message = error.what();
    return refusal;
  }
  return std::nullopt;
}

}  // namespace

ExportPreview PreviewExport(const ExportOrder& order, const CycleFrames& cycle,
                            const std::filesystem::path& output, SheetFit fit) {
  return PreviewFiles(PreviewPictures(order, cycle, fit), order, cycle, output);
}

ExportPreview PreviewPictures(const ExportOrder& order, const CycleFrames& cycle, SheetFit fit) {
  const ExportOptions& options = order.setup.options;
  ExportPreview preview;
  preview.framesPerSecond = cycle.framesPerSecond;
  preview.playsOnce = cycle.mode == LoopMode::OneShot;
  preview.tiles = order.settings.wrapX;
  // The frames can be shown whenever they can be trimmed: even a sheet too
  // large to write has frames.
  if (cycle.fields.empty() || OutOfRangeRow(options)) return preview;
  const ExportFrames frames = FramesToExport(cycle, options);
  const HeatField& first = frames.fields.front();
  preview.sourceWidth = cycle.fields.front().Width();
  preview.sourceHeight = cycle.fields.front().Height();
  preview.crop =
      frames.crop ? frames.crop->rect : PixelRect{0, 0, preview.sourceWidth, preview.sourceHeight};
  const Alpha alpha = AlphaOf(options);
  const SheetGeometry single = SingleFrameGeometry(first.Width(), first.Height(), 1);
  for (size_t k = 0; k < frames.fields.size(); ++k) {
    RgbaRows rows(frames.fields.subspan(k, 1), cycle.palette, single, 1, alpha);
    preview.frames.push_back(Picture(rows, 1));
  }

  // Planned under a name any export could take, so that what the pictures
  // need is known whatever the files are called; PreviewFiles plans the
  // real names.
  std::optional<ExportPlan> plan;
  try {
    plan = PlanExport(cycle, options, "frames" + std::string(InfoOf(options.format).extension));
  } catch (const std::exception&) {
    return preview;
  }
  if (options.indexed) preview.refusal = IndexedPaletteRefusal(frames, cycle, *plan, options);
  if (InfoOf(options.format).kind == FormatKind::Sheet) {
    RgbaRows rows(frames.fields, cycle.palette, plan->geometry, options.scale, alpha);
    preview.sheetWidth = rows.Width();
    preview.sheetHeight = rows.Height();
    preview.sheetReduction = Reduction(rows.Width(), rows.Height(), fit);
    preview.sheet = Picture(rows, preview.sheetReduction);
  }
  return preview;
}

ExportPreview PreviewFiles(const ExportPreview& pictures, const ExportOrder& order,
                           const CycleFrames& cycle, const std::filesystem::path& output) {
  const ExportOptions& options = order.setup.options;
  ExportPreview preview = pictures;
  preview.files = ExportFileList(options, output, static_cast<int32_t>(cycle.Count()));
  try {
    const ExportPlan plan = PlanExport(cycle, options, output);
    preview.files.clear();
    for (const ExportedFile& file : plan.files) preview.files.push_back({file.path, file.role});
  } catch (const std::exception& error) {
    preview.refusal = Classify(cycle, options, preview.files, error.what());
  }
  return preview;
}

ExportRefusal LoopRefusal(const ExportOrder& order) {
  ExportRefusal refusal;
  refusal.kind = RefusalKind::Loop;
  refusal.message = LoopProblem(order.setup.loop, order.settings.frames);
  return refusal;
}

}  // namespace torvelin
