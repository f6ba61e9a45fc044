#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/export_formats.h"
#include "export/trim.h"
#include "render/image.h"
#include "session/export_setup.h"

namespace torvelin {

// What keeps an export from being written, as data: the front ends word it
// with their own captions, the renderer with its flags (`message`).
enum class RefusalKind {
  Option,         // an export option: `option` says which fault
  SheetTooLarge,  // the sheet's side above the limit, or too many pixels
  FrameRate,      // the rate the files would play at is out of its range
  Loop,           // the loop does not fit the cycle
  MetadataName,   // a picture's name the metadata cannot hold: not UTF-8
  PaletteFull,    // an indexed PNG's palette has no entry free for the background
  FrameNames,     // the frame names' pattern, which FrameName refuses
  Other,          // anything else the exporter refuses (`message` says it)
  kCount
};
struct ExportRefusal {
  RefusalKind kind = RefusalKind::Other;
  // The row in kExportOptionRows the refusal concerns, if one.
  std::optional<size_t> row;
  std::optional<OptionRefusal> option;        // Option
  std::optional<SheetExcess> sheet;           // SheetTooLarge
  std::optional<std::filesystem::path> file;  // MetadataName: the picture
  // The refusal as torvelin-render words it, naming flags.
  std::string message;
};

// The largest sheet picture the preview is to hold: a whole-number
// reduction of the sheet fits it. Zero sides: the sheet at full size.
struct SheetFit {
  int32_t width = 0;
  int32_t height = 0;
};

// What an export will write, found without writing anything, so that a
// front end can show it first: the frames as the files hold them, the
// sheet, every file, and why the export would be refused.
struct ExportPreview {
  // Every frame as the export encodes it, unscaled, trimmed, red, green,
  // blue and straight alpha (255 unless transparent), rows top to bottom:
  // the same pixels, scaled up, as the exported pictures hold.
  std::vector<RgbImage> frames;
  int32_t framesPerSecond = 0;
  bool playsOnce = false;  // a one-shot: stops on its last frame
  bool tiles = false;      // wrap-x: the frames tile side by side
  // The trimmed rectangle within the untrimmed frame (the whole frame
  // without trimming).
  PixelRect crop{0, 0, 0, 0};
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;

  // For sheet formats: the sheet as it is laid out, reduced by `reduction`
  // (1: full size) to fit the SheetFit; its full size beside it.
  std::optional<RgbImage> sheet;
  int32_t sheetReduction = 1;
  int32_t sheetWidth = 0;
  int32_t sheetHeight = 0;

  // Every file the export writes, in order, with its path.
  std::vector<PlannedFile> files;
  std::optional<ExportRefusal> refusal;

  bool Refused() const { return refusal.has_value(); }
};

// The preview of writing `cycle` (rendered for `order`) as `order`'s options
// say to `output`: PreviewFiles of PreviewPictures. The frames are there
// whenever the options can trim them, even when the sheet is refused.
ExportPreview PreviewExport(const ExportOrder& order, const CycleFrames& cycle,
                            const std::filesystem::path& output, SheetFit fit = {});

// What does not depend on where the files go: the frames, the sheet and
// the refusal of an indexed palette with no entry for the background; no
// files. The sheet is there whenever the options allow one.
ExportPreview PreviewPictures(const ExportOrder& order, const CycleFrames& cycle,
                              SheetFit fit = {});
// `pictures` (PreviewPictures of the same order and cycle) with every file
// the export writes to `output` and whatever writing there refuses, found by
// planning the export alone: a new name or folder composes no picture again.
ExportPreview PreviewFiles(const ExportPreview& pictures, const ExportOrder& order,
                           const CycleFrames& cycle, const std::filesystem::path& output);

// The refusal of a loop that does not fit its cycle, for an order that cannot
// be rendered.
ExportRefusal LoopRefusal(const ExportOrder& order);

}  // namespace torvelin
