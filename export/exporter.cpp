#include "export/exporter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/text_encoding.h"
#include "export/export_formats.h"
#include "export/sheet.h"
#include "export/trim.h"
#include "formats/godot_sprite_frames.h"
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

void CheckFrames(const CycleFrames& cycle) {
  if (cycle.fields.empty()) throw std::invalid_argument("there are no frames to export");
  const HeatField& first = cycle.fields.front();
  for (const HeatField& frame : cycle.fields) {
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

ExportPlan PlanExport(const CycleFrames& cycle, const ExportOptions& options,
                      const std::filesystem::path& output, const ProgressReport& progress) {
  const FormatInfo& format = InfoOf(options.format);
  CheckOptions(options, cycle.framesPerSecond);
  CheckFrames(cycle);
  const std::filesystem::path name = output.filename();
  if (name.empty() || name == "." || name == "..") throw FileWriteError(output);

  // With --trim every frame is cut to the lit rectangle of the whole cycle;
  // the encoders, which run as the files are written, keep the cut frames.
  // The lit rectangle is looked for only when asked.
  const std::optional<FrameCrop> crop =
      options.trim ? std::optional(LitCrop(cycle.fields, cycle.palette, options.trimMargin))
                   : std::nullopt;
  const auto trimmed =
      crop ? std::make_shared<const std::vector<HeatField>>(CropFrames(cycle.fields, crop->rect))
           : nullptr;
  const std::span<const HeatField> fields = trimmed ? *trimmed : cycle.fields;
  const HeatField& first = fields.front();
  const size_t count = fields.size();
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
  if (crop && crop->Trims()) {
    const int32_t scale = options.scale;
    info.trim = SpriteTrim{
        {crop->rect.x * scale, crop->rect.y * scale, crop->rect.w * scale, crop->rect.h * scale},
        crop->sourceWidth * scale,
        crop->sourceHeight * scale};
  }
  std::vector<std::string> frameNames;
  if (options.json || options.godot) {
    for (size_t k = 0; k < count; ++k) frameNames.push_back(FrameName(options.frameNames, stem, k));
  }
  // Each picture is encoded as it is written, from the cycle's frames.
  const auto pictures = static_cast<int64_t>(format.kind == FormatKind::Sequence ? count : 1);
  const auto add = [&](const std::filesystem::path& path, FileRole role,
                       const SheetGeometry& geometry, std::span<const HeatField> frames) {
    const auto picture = static_cast<int64_t>(plan.files.size());
    FileProducer produce = [frames, geometry, options, &cycle, progress, picture, pictures,
                            encode = format.encode, keepAlive = trimmed,
                            playsOnce = !info.loops](const ByteSink& out) {
      constexpr int64_t kSteps = 1000;
      PictureInput input{frames, geometry, options, cycle.palette, cycle.framesPerSecond};
      input.playsOnce = playsOnce;
      input.advanced = [&](int64_t done, int64_t total) {
        ReportProgress(progress, "encoding",
                       picture * kSteps + done * kSteps / std::max<int64_t>(total, 1),
                       pictures * kSteps);
      };
      encode(input, out);
    };
    plan.contents.emplace_back(path, std::move(produce));
    plan.files.push_back({path, role, geometry.width, geometry.height});
  };

  switch (format.kind) {
    case FormatKind::Sheet: {
      const SheetGeometry geometry =
          ComputeSheetGeometry(first.Width(), first.Height(), static_cast<int32_t>(count), options);
      add(output, FileRole::Sheet, geometry, fields);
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
        add(names[k], FileRole::Frame, geometry, fields.subspan(k, 1));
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
      add(output, FileRole::Animation, geometry, fields);
      break;
    }
  }

  if (options.json) {
    const std::string json = EncodeSpriteSheetJson(info);
    plan.contents.emplace_back(jsonName, std::vector<uint8_t>(json.begin(), json.end()));
    plan.files.push_back({jsonName, FileRole::Metadata});
  }
  if (options.godot) {
    const std::string resource = EncodeGodotSpriteFrames(info);
    plan.contents.emplace_back(godotName, std::vector<uint8_t>(resource.begin(), resource.end()));
    plan.files.push_back({godotName, FileRole::GodotResource});
  }
  return plan;
}

std::vector<ExportedFile> ExportCycle(const CycleFrames& cycle, const ExportOptions& options,
                                      const std::filesystem::path& output,
                                      const ProgressReport& progress) {
  ExportPlan plan = PlanExport(cycle, options, output, progress);
  WriteFilesAtomically(plan.contents);
  return std::move(plan.files);
}

}  // namespace torvelin
