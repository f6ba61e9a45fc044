#include "export/exporter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/table_lookup.h"
#include "base/text_encoding.h"
#include "export/anchor.h"
#include "export/export_formats.h"
#include "export/sheet.h"
#include "export/trim.h"
#include "export/variants.h"
#include "formats/sprite_sheet_json.h"
#include "io/atomic_write.h"
#include "settings/frame_time.h"

namespace torvelin {

namespace {

void CheckOptions(const ExportOptions& options, int32_t fps) {
  const SettingRange rates = RangeOf(&EffectSettings::framesPerSecond);
  if (!rates.Contains(fps)) {
    throw ExportOptionError("a frame rate of " + std::to_string(fps) + " is outside " +
                            RangeText(rates) + " frames per second");
  }
  if (const std::string problem = ExportOptionsProblem(options); !problem.empty()) {
    throw ExportOptionError(problem);
  }
}

// Later steps depend on both checks: PlanExport takes the first frame's size for the geometry that
// all pictures share, and an empty cycle has no first frame to take.
void CheckFrames(const CycleFrames& cycle) {
  if (cycle.fields.empty()) throw std::invalid_argument("there are no frames to export");
  const HeatField& first = cycle.fields.front();
  for (const HeatField& frame : cycle.fields) {
    if (frame.Width() != first.Width() || frame.Height() != first.Height()) {
      throw std::invalid_argument("the frames of the cycle differ in size");
    }
  }
}

// The output names a file, not a folder.
void CheckOutputName(const std::filesystem::path& output) {
  // "out/" has an empty filename and "out/.." yields "..", so both are refused before any file is
  // planned.
  const std::filesystem::path name = output.filename();
  if (name.empty() || name == "." || name == "..") throw FileWriteError(output);
}

// The files beside the pictures name them: none may take the output's
// place, and the pictures' names must be UTF-8, the only text they hold.
void CheckCompanionNames(const std::vector<PlannedFile>& files,
                         const std::filesystem::path& output) {
  for (const PlannedFile& file : files) {
    if (!IsPicture(file.role) && file.path == output) {
      throw ExportOptionError("the metadata file " + file.path.string() +
                              " would replace the sheet; give the sheet another extension");
    }
  }
  if (const std::optional<std::filesystem::path> name = NameMetadataCannotHold(files)) {
    throw ExportOptionError("the metadata cannot name " + name->string() +
                            ": the name is not UTF-8; rename the output or leave out --json "
                            "and --godot");
  }
}

// What the metadata says of the whole cycle; the pictures are added once
// they are measured.
SpriteSheetInfo CycleMetadata(const CycleFrames& cycle, const ExportOptions& options,
                              const std::string& stem, const std::optional<FrameCrop>& crop) {
  SpriteSheetInfo info;
  info.alpha = options.transparent;
  info.framesPerSecond = cycle.framesPerSecond;
  info.frameDurationMs = FrameDurationMs(cycle.framesPerSecond);
  info.layout = options.jsonLayout;
  info.animation = stem;
  info.loops = cycle.mode != LoopMode::OneShot;
  info.anchor = ParseAnchor(options.anchor);
  info.godotVersion = options.godotVersion;
  size_t first = 0;
  for (size_t k = 0; k < cycle.variantLengths.size(); ++k) {
    info.animations.push_back({VariantName(stem, k), first, cycle.variantLengths[k]});
    first += cycle.variantLengths[k];
  }
  if (crop && crop->Trims()) {
    const int32_t scale = options.scale;
    info.trim = SpriteTrim{
        {crop->rect.x * scale, crop->rect.y * scale, crop->rect.w * scale, crop->rect.h * scale},
        crop->sourceWidth * scale,
        crop->sourceHeight * scale};
  }
  return info;
}

// The frames' names in the metadata, when there is any.
std::vector<std::string> MetadataFrameNames(const ExportOptions& options, const std::string& stem,
                                            size_t count) {
  std::vector<std::string> names;
  if (!AsksForCompanions(options)) return names;
  for (size_t k = 0; k < count; ++k) names.push_back(FrameName(options.frameNames, stem, k));
  return names;
}

// Where the frames lie on each picture of the format (every picture alike).
SheetGeometry PictureGeometry(const FormatInfo& format, const HeatField& frame, size_t count,
                              const ExportOptions& options) {
  // Only a sheet depends on the frame count. A sequence file holds one frame and may be padded to
  // a power of two; an animation also has one frame's geometry, but powerOfTwo is not passed on
  // for it.
  switch (format.kind) {
    case FormatKind::Sheet:
      return ComputeSheetGeometry(frame.Width(), frame.Height(), static_cast<int32_t>(count),
                                  options);
    case FormatKind::Sequence:
      return SingleFrameGeometry(frame.Width(), frame.Height(), options.scale, options.powerOfTwo);
    case FormatKind::Animation:
    case FormatKind::kCount:
      break;
  }
  return SingleFrameGeometry(frame.Width(), frame.Height(), options.scale);
}

// The pictures as the metadata lists them: a sheet with every frame, or a
// file per frame; an animation is not described.
void DescribePictures(SpriteSheetInfo& info, const std::vector<PlannedFile>& files,
                      const SheetGeometry& geometry, const std::vector<std::string>& frameNames) {
  for (const PlannedFile& file : files) {
    const std::string name = file.path.filename().string();
    if (file.role == FileRole::Sheet) {
      SpritePicture& sheet =
          info.pictures.emplace_back(SpritePicture{name, geometry.width, geometry.height, {}});
      for (size_t k = 0; k < frameNames.size(); ++k) {
        sheet.frames.push_back({frameNames[k], geometry.frames[k]});
      }
    } else if (file.role == FileRole::Frame && !frameNames.empty()) {
      // The pictures listed so far give this file's frame number, so it is read before the push
      // and relies on files coming in frame order: the third file finds two entries and takes
      // frameNames[2]. The rectangle is the first one because a sequence file's geometry has just
      // one.
      const size_t k = info.pictures.size();
      info.pictures.push_back(
          {name, geometry.width, geometry.height, {{frameNames[k], geometry.frames.front()}}});
    }
  }
}

// What every picture of an export shares.
struct PictureWiring {
  // These three references are good only while PlanExport runs; PictureProducer copies the options
  // and the progress report and goes on borrowing only the cycle.
  const CycleFrames& cycle;
  const ExportOptions& options;
  const ProgressReport& progress;
  PictureEncoder encode;
  std::shared_ptr<const std::vector<HeatField>> keepAlive;
  bool playsOnce;
  int64_t pictures;  // how many the export writes
};

// Encodes picture number `picture` as it is written, telling the progress
// report how far the whole export is.
FileProducer PictureProducer(const PictureWiring& wiring, int64_t picture,
                             const SheetGeometry& geometry, std::span<const HeatField> frames) {
  // The closure runs after PlanExport has returned, so it holds copies of the local values it
  // needs. keepAlive is never read: holding it is what keeps the cut frames that `frames` points
  // at from being freed.
  return [frames, geometry, options = wiring.options, &cycle = wiring.cycle,
          progress = wiring.progress, picture, pictures = wiring.pictures, encode = wiring.encode,
          keepAlive = wiring.keepAlive, playsOnce = wiring.playsOnce](const ByteSink& out) {
    constexpr int64_t kSteps = 1000;
    PictureInput input{frames, geometry, options, cycle.palette, cycle.framesPerSecond};
    input.playsOnce = playsOnce;
    // Each picture counts for 1000 steps whatever its own total: with 5 of 10 done in the second
    // of four, the report is 1000 + 500 = 1500 of 4000. A total of 0 is divided as 1. The callback
    // borrows from this call, so it is valid only while encode runs.
    input.advanced = [&](int64_t done, int64_t total) {
      ReportProgress(progress, "encoding",
                     picture * kSteps + done * kSteps / std::max<int64_t>(total, 1),
                     pictures * kSteps);
    };
    encode(input, out);
  };
}

// Each planned file with what makes its bytes: a picture encoded from its
// frames as it is written, or the text of a file beside the pictures.
ExportPlan WireFiles(const std::vector<PlannedFile>& files, const PictureWiring& wiring,
                     const SheetGeometry& geometry, std::span<const HeatField> fields,
                     const SpriteSheetInfo& info) {
  ExportPlan plan;
  int64_t picture = 0;
  for (const PlannedFile& file : files) {
    if (IsPicture(file.role)) {
      const std::span<const HeatField> frames =
          file.role == FileRole::Frame ? fields.subspan(static_cast<size_t>(picture), 1) : fields;
      plan.contents.emplace_back(file.path, PictureProducer(wiring, picture, geometry, frames));
      plan.files.push_back({file.path, file.role, geometry.width, geometry.height});
      ++picture;
      continue;
    }
    const CompanionFileInfo* companion =
        RowWhere(kCompanionFiles, &CompanionFileInfo::role, file.role);
    // Encoded now rather than at writing, so `info` must already describe every picture.
    const std::string text = companion->encode(info);
    plan.contents.emplace_back(file.path, std::vector<uint8_t>(text.begin(), text.end()));
    plan.files.push_back({file.path, file.role});
  }
  return plan;
}

// The most frames one sheet within the size limit holds, 0 if not one; for
// options already checked.
size_t FramesPerSheet(const HeatField& frame, size_t count, const ExportOptions& options) {
  size_t fits = 0;
  size_t tooMany = count + 1;
  while (tooMany - fits > 1) {
    const size_t middle = fits + (tooMany - fits) / 2;
    const bool fitsOne =
        !FindSheetExcess(frame.Width(), frame.Height(), static_cast<int32_t>(middle), options);
    (fitsOne ? fits : tooMany) = middle;
  }
  return fits;
}

// --split: the sheets of a cycle too large for one, each as full as the
// limit allows, and the metadata listing each as a texture.
ExportPlan PlanSplitExport(const CycleFrames& cycle, const ExportOptions& options,
                           const std::filesystem::path& output, const ProgressReport& progress,
                           const ExportFrames& frames, size_t perSheet) {
  const FormatInfo& format = InfoOf(options.format);
  const size_t count = frames.fields.size();
  const size_t sheets = (count + perSheet - 1) / perSheet;
  const std::string stem = output.stem().string();
  std::vector<PlannedFile> files;
  for (size_t s = 0; s < sheets; ++s) {
    files.push_back(
        {output.parent_path() / (NumberedName(stem, s, sheets) + output.extension().string()),
         FileRole::Sheet});
  }
  for (const PlannedFile& file : ExportFileList(options, output, static_cast<int32_t>(count))) {
    if (!IsPicture(file.role)) files.push_back(file);
  }
  CheckCompanionNames(files, output);
  SpriteSheetInfo info = CycleMetadata(cycle, options, stem, frames.crop);
  const std::vector<std::string> frameNames = MetadataFrameNames(options, stem, count);
  const PictureWiring wiring{cycle,
                             options,
                             progress,
                             format.encode,
                             frames.trimmed,
                             !info.loops,
                             static_cast<int64_t>(sheets)};
  std::vector<SheetGeometry> geometries;
  for (size_t s = 0; s < sheets; ++s) {
    const size_t first = s * perSheet;
    const size_t n = std::min(perSheet, count - first);
    geometries.push_back(ComputeSheetGeometry(frames.fields.front().Width(),
                                              frames.fields.front().Height(),
                                              static_cast<int32_t>(n), options));
    SpritePicture& picture = info.pictures.emplace_back(SpritePicture{
        files[s].path.filename().string(), geometries[s].width, geometries[s].height, {}});
    for (size_t k = 0; k < n && !frameNames.empty(); ++k) {
      picture.frames.push_back({frameNames[first + k], geometries[s].frames[k]});
    }
  }
  // With --json, the other sheets as packs PixiJS links to the first.
  std::vector<std::pair<PlannedFile, SpriteSheetInfo>> packs;
  if (options.json) {
    for (size_t s = 1; s < sheets; ++s) {
      SpriteSheetInfo pack = info;
      pack.pictures = {info.pictures[s]};
      pack.animations.clear();
      pack.listsAnimations = false;
      // PixiJS names a json-array entry by its index in the file, which is
      // not the frame's index past the first sheet.
      pack.layout = JsonLayout::Hash;
      const std::filesystem::path path =
          std::filesystem::path(files[s].path).replace_extension(".json");
      info.relatedPacks.push_back(path.filename().string());
      packs.push_back({{path, FileRole::Metadata}, std::move(pack)});
    }
    std::vector<PlannedFile> all = files;
    for (const auto& pack : packs) all.push_back(pack.first);
    CheckCompanionNames(all, output);
  }
  ExportPlan plan;
  for (size_t s = 0; s < sheets; ++s) {
    const size_t first = s * perSheet;
    const std::span<const HeatField> slice =
        frames.fields.subspan(first, std::min(perSheet, count - first));
    plan.contents.emplace_back(
        files[s].path, PictureProducer(wiring, static_cast<int64_t>(s), geometries[s], slice));
    plan.files.push_back(
        {files[s].path, FileRole::Sheet, geometries[s].width, geometries[s].height});
  }
  for (size_t f = sheets; f < files.size(); ++f) {
    const CompanionFileInfo* companion =
        RowWhere(kCompanionFiles, &CompanionFileInfo::role, files[f].role);
    const std::string text = companion->encode(info);
    plan.contents.emplace_back(files[f].path, std::vector<uint8_t>(text.begin(), text.end()));
    plan.files.push_back({files[f].path, files[f].role});
  }
  for (const auto& [file, pack] : packs) {
    const std::string text = EncodeSpriteSheetJson(pack);
    plan.contents.emplace_back(file.path, std::vector<uint8_t>(text.begin(), text.end()));
    plan.files.push_back({file.path, file.role});
  }
  return plan;
}

}  // namespace

ExportFrames FramesToExport(const CycleFrames& cycle, const ExportOptions& options) {
  ExportFrames frames;
  frames.fields = cycle.fields;
  if (!options.trim) return frames;
  // One rectangle serves every frame, so the cut frames still share one size and stay aligned with
  // each other.
  frames.crop = LitCrop(cycle.fields, cycle.palette, options.trimMargin);
  frames.trimmed =
      std::make_shared<const std::vector<HeatField>>(CropFrames(cycle.fields, frames.crop->rect));
  frames.fields = *frames.trimmed;
  return frames;
}

std::string FrameName(const std::string& pattern, const std::string& title, size_t index) {
  std::string name;
  bool hasFrame = false;
  // Reads the pattern once from left to right and never rescans what it inserted, so a title
  // containing "{frame}" is kept as text. "{title}-{frame}" with title "fire" and index 7 gives
  // "fire-7"; the index is not padded.
  for (size_t at = 0; at < pattern.size();) {
    const size_t open = pattern.find('{', at);
    // Without a further brace `open` is npos, the length is huge and substr stops at the end, so
    // the rest is copied.
    name += pattern.substr(at, open - at);
    if (open == std::string::npos) break;
    const size_t close = pattern.find('}', open);
    // An unclosed brace takes the rest of the pattern as the field, which matches neither
    // placeholder and is reported below.
    const std::string field =
        pattern.substr(open, close == std::string::npos ? close : close - open + 1);
    if (field == "{frame}") {
      name += std::to_string(index);
      hasFrame = true;
    } else if (field == "{title}") {
      name += title;
    } else {
      throw ExportOptionError("frame names \"" + pattern + "\": " + field +
                              " is not allowed; expected {frame} and optionally {title}");
    }
    at = open + field.size();
  }
  if (!hasFrame) {
    throw ExportOptionError("frame names \"" + pattern +
                            "\" need {frame}, or every frame gets the same name");
  }
  return name;
}

std::optional<std::filesystem::path> NameMetadataCannotHold(const std::vector<PlannedFile>& files) {
  if (std::all_of(files.begin(), files.end(),
                  [](const PlannedFile& file) { return IsPicture(file.role); })) {
    return std::nullopt;
  }
  for (const PlannedFile& file : files) {
    if (IsPicture(file.role) && InvalidUtf8At(file.path.filename().string())) return file.path;
  }
  return std::nullopt;
}

ExportPlan PlanExport(const CycleFrames& cycle, const ExportOptions& options,
                      const std::filesystem::path& output, const ProgressReport& progress) {
  const FormatInfo& format = InfoOf(options.format);
  CheckOptions(options, cycle.framesPerSecond);
  CheckFrames(cycle);
  CheckOutputName(output);
  const ExportFrames frames = FramesToExport(cycle, options);
  const size_t count = frames.fields.size();
  if (options.split && format.kind == FormatKind::Sheet) {
    const size_t perSheet = FramesPerSheet(frames.fields.front(), count, options);
    if (perSheet > 0 && perSheet < count) {
      return PlanSplitExport(cycle, options, output, progress, frames, perSheet);
    }
  }
  const std::vector<PlannedFile> files =
      ExportFileList(options, output, static_cast<int32_t>(count));
  CheckCompanionNames(files, output);

  const std::string stem = output.stem().string();
  SpriteSheetInfo info = CycleMetadata(cycle, options, stem, frames.crop);
  const std::vector<std::string> frameNames = MetadataFrameNames(options, stem, count);
  const SheetGeometry geometry = PictureGeometry(format, frames.fields.front(), count, options);
  DescribePictures(info, files, geometry, frameNames);

  const int64_t pictures = std::count_if(
      files.begin(), files.end(), [](const PlannedFile& file) { return IsPicture(file.role); });
  const PictureWiring wiring{cycle,          options,     progress, format.encode,
                             frames.trimmed, !info.loops, pictures};
  ExportPlan plan = WireFiles(files, wiring, geometry, frames.fields, info);
  plan.geometry = geometry;
  return plan;
}

std::vector<ExportedFile> ExportCycle(const CycleFrames& cycle, const ExportOptions& options,
                                      const std::filesystem::path& output,
                                      const ProgressReport& progress) {
  ExportPlan plan = PlanExport(cycle, options, output, progress);
  WriteFilesAtomically(plan.contents);
  // The list was made during planning but is reached only if the writing did not throw. A member
  // is not moved implicitly on return, so std::move spares a copy.
  return std::move(plan.files);
}

}  // namespace torvelin
