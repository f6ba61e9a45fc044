#include "export/exporter.h"

#include <stdexcept>
#include <string>

#include "export/export_formats.h"
#include "export/sheet.h"
#include "export/trim.h"
#include "formats/godot_sprite_frames.h"
#include "formats/sprite_sheet_json.h"
#include "io/atomic_write.h"
#include "settings/frame_time.h"
#include "settings/text_encoding.h"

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

void CheckFrames(const CycleFrames& cycle) {
  if (cycle.frames.empty()) throw std::invalid_argument("there are no frames to export");
  const Image24& first = cycle.frames.front();
  for (const Image24& frame : cycle.frames) {
    if (frame.Width() != first.Width() || frame.Height() != first.Height()) {
      throw std::invalid_argument("the frames of the cycle differ in size");
    }
  }
}

}  // namespace

std::string FrameName(const std::string& pattern, const std::string& title, size_t index) {
  std::string name;
  bool hasFrame = false;
  for (size_t at = 0; at < pattern.size();) {
    const size_t open = pattern.find('{', at);
    name += pattern.substr(at, open - at);
    if (open == std::string::npos) break;
    const size_t close = pattern.find('}', open);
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

std::string NumberedName(const std::string& stem, size_t index, size_t count) {
  const size_t width = std::to_string(count - 1).size();
  std::string digits = std::to_string(index);
  digits.insert(0, width - digits.size(), '0');
  return stem + "_" + digits;
}

std::vector<std::filesystem::path> ExportFileNames(const ExportOptions& options,
                                                   const std::filesystem::path& output,
                                                   int32_t frameCount) {
  const FormatInfo& format = InfoOf(options.format);
  std::vector<std::filesystem::path> names;
  if (format.kind == FormatKind::Sequence) {
    const auto count = static_cast<size_t>(frameCount);
    for (size_t k = 0; k < count; ++k) {
      names.push_back(output.parent_path() / (NumberedName(output.stem().string(), k, count) +
                                              std::string(format.extension)));
    }
  } else {
    names.push_back(output);
  }
  if (options.json) names.push_back(std::filesystem::path(output).replace_extension(".json"));
  if (options.godot) names.push_back(std::filesystem::path(output).replace_extension(".tres"));
  return names;
}

ExportPlan PlanExport(const CycleFrames& cycle, const Palette& palette,
                      const ExportOptions& options, const std::filesystem::path& output,
                      const ProgressReport& progress) {
  const FormatInfo& format = InfoOf(options.format);
  CheckOptions(options, cycle.framesPerSecond);
  CheckFrames(cycle);
  const std::filesystem::path name = output.filename();
  if (name.empty() || name == "." || name == "..") throw FileWriteError(output);

  // With --trim every frame is cut to the lit rectangle of the whole cycle.
  const FrameCrop crop = LitCrop(cycle.frames, options.trim ? options.trimMargin : 0);
  const std::vector<Image24> cropped =
      options.trim ? CropFrames(cycle.frames, crop.rect) : std::vector<Image24>{};
  const std::span<const Image24> frames = options.trim ? cropped : cycle.frames;
  const Image24& first = frames.front();
  const size_t count = frames.size();
  const std::string stem = output.stem().string();
  const std::vector<std::filesystem::path> names =
      ExportFileNames(options, output, static_cast<int32_t>(count));
  const size_t pictureCount = names.size() - options.json - options.godot;
  const std::filesystem::path jsonName = std::filesystem::path(output).replace_extension(".json");
  const std::filesystem::path godotName = std::filesystem::path(output).replace_extension(".tres");
  if (options.json || options.godot) {
    for (const auto& [asked, file] :
         {std::pair{options.json, jsonName}, {options.godot, godotName}}) {
      if (asked && file == output) {
        throw ExportOptionError("the metadata file " + file.string() +
                                " would replace the sheet; give the sheet another extension");
      }
    }
    // The metadata names the pictures in UTF-8 only.
    for (size_t i = 0; i < pictureCount; ++i) {
      if (InvalidUtf8At(names[i].filename().string())) {
        throw ExportOptionError("the metadata cannot name " + names[i].string() +
                                ": the name is not UTF-8; rename the output or leave out --json "
                                "and --godot");
      }
    }
  }
  ExportPlan plan;
  SpriteSheetInfo info;
  info.alpha = options.transparent;
  info.framesPerSecond = cycle.framesPerSecond;
  info.frameDurationMs = FrameDurationMs(cycle.framesPerSecond);
  info.layout = options.jsonLayout;
  info.animation = stem;
  info.loops = cycle.mode != LoopMode::OneShot;
  if (options.trim && crop.Trims()) {
    const int32_t scale = options.scale;
    info.trim = SpriteTrim{
        {crop.rect.x * scale, crop.rect.y * scale, crop.rect.w * scale, crop.rect.h * scale},
        crop.sourceWidth * scale,
        crop.sourceHeight * scale};
  }
  std::vector<std::string> frameNames;
  if (options.json || options.godot) {
    for (size_t k = 0; k < count; ++k) frameNames.push_back(FrameName(options.frameNames, stem, k));
  }
  const auto add = [&](const std::filesystem::path& path, FileRole role,
                       const SheetGeometry& geometry, std::span<const Image24> pictureFrames) {
    if (progress && !progress("encoding", static_cast<int64_t>(plan.files.size()),
                              static_cast<int64_t>(names.size()))) {
      throw WorkCancelled();
    }
    const PictureInput input{pictureFrames,         geometry,   options, palette,
                             cycle.framesPerSecond, !info.loops};
    plan.contents.push_back({path, format.encode(input)});
    plan.files.push_back({path, role, geometry.width, geometry.height});
  };

  switch (format.kind) {
    case FormatKind::Sheet: {
      const SheetGeometry geometry =
          ComputeSheetGeometry(first.Width(), first.Height(), static_cast<int32_t>(count), options);
      add(output, FileRole::Sheet, geometry, frames);
      SpritePicture& sheet = info.pictures.emplace_back(
          SpritePicture{name.string(), geometry.width, geometry.height, {}});
      for (size_t k = 0; k < frameNames.size(); ++k) {
        sheet.frames.push_back({frameNames[k], geometry.frames[k]});
      }
      break;
    }
    case FormatKind::Sequence: {
      const SheetGeometry geometry =
          SingleFrameGeometry(first.Width(), first.Height(), options.scale, options.powerOfTwo);
      for (size_t k = 0; k < count; ++k) {
        add(names[k], FileRole::Frame, geometry, frames.subspan(k, 1));
        if (!frameNames.empty()) {
          info.pictures.push_back({names[k].filename().string(),
                                   geometry.width,
                                   geometry.height,
                                   {{frameNames[k], geometry.frames.front()}}});
        }
      }
      break;
    }
    case FormatKind::Animation: {
      const SheetGeometry geometry =
          SingleFrameGeometry(first.Width(), first.Height(), options.scale);
      add(output, FileRole::Animation, geometry, frames);
      break;
    }
  }

  if (options.json) {
    const std::string json = EncodeSpriteSheetJson(info);
    plan.contents.push_back({jsonName, {json.begin(), json.end()}});
    plan.files.push_back({jsonName, FileRole::Metadata});
  }
  if (options.godot) {
    const std::string resource = EncodeGodotSpriteFrames(info);
    plan.contents.push_back({godotName, {resource.begin(), resource.end()}});
    plan.files.push_back({godotName, FileRole::GodotResource});
  }
  return plan;
}

std::vector<ExportedFile> ExportCycle(const CycleFrames& cycle, const Palette& palette,
                                      const ExportOptions& options,
                                      const std::filesystem::path& output) {
  ExportPlan plan = PlanExport(cycle, palette, options, output);
  WriteFilesAtomically(plan.contents);
  return std::move(plan.files);
}

}  // namespace torvelin
