#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_files.h"
#include "export/export_options.h"
#include "export/sheet.h"
#include "export/trim.h"
#include "io/atomic_write.h"

namespace torvelin {

struct ExportedFile {
  std::filesystem::path path;
  FileRole role;
  int32_t width = 0;  // picture size in pixels; 0 for metadata
  int32_t height = 0;
};

// The files of an export, checked and named, each encoded from the cycle's
// frames only as it is written (WriteFilesAtomically), so that no picture or
// file is ever whole in memory. The contents refer to `cycle`, which must
// outlive them; while they are written they report to `progress` and stop
// with WorkCancelled when it says so.
struct ExportPlan {
  std::vector<FileContent> contents;
  std::vector<ExportedFile> files;
  // Where the frames lie on each picture (every picture alike).
  SheetGeometry geometry;
};
// The frames an export encodes, unscaled: the cycle's own, or with
// options.trim each cut to the lit rectangle of the whole cycle (LitCrop).
struct ExportFrames {
  std::optional<FrameCrop> crop;  // with trimming only
  // The cut frames, kept by the encoders, which run as the files are written.
  std::shared_ptr<const std::vector<HeatField>> trimmed;
  std::span<const HeatField> fields;  // refers to the cycle or to `trimmed`
};
ExportFrames FramesToExport(const CycleFrames& cycle, const ExportOptions& options);

// The first picture among `files` whose name the metadata beside it cannot
// hold, since it is not UTF-8; none where no metadata is written.
std::optional<std::filesystem::path> NameMetadataCannotHold(const std::vector<PlannedFile>& files);

ExportPlan PlanExport(const CycleFrames& cycle, const ExportOptions& options,
                      const std::filesystem::path& output, const ProgressReport& progress = {});

// A frame's name in the metadata: `pattern` with {frame} replaced by the
// index and {title} by `title`. Throws ExportOptionError for a pattern
// without {frame} (the names would repeat) or with another placeholder.
std::string FrameName(const std::string& pattern, const std::string& title, size_t index);

// Writes the cycle as the options say. `output` is the sheet or animation
// file (for a sequence, the pattern: "dir/name.png" gives dir/name_00.png
// ...). Every file goes through a temporary name and all are renamed into
// place only once every one is complete; on failure none is left behind and
// FileWriteError (or std::invalid_argument for bad options) is thrown; no
// format creates the output's folder. With metadata, frames are
// named by options.frameNames, in sheets and sequences alike. With
// options.trim every frame is cropped to the cycle's lit rectangle (LitCrop).
// Returns the files written, pictures first, in order.
std::vector<ExportedFile> ExportCycle(const CycleFrames& cycle, const ExportOptions& options,
                                      const std::filesystem::path& output,
                                      const ProgressReport& progress = {});

}  // namespace torvelin
