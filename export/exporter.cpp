#include "export/exporter.h"

#include <stdexcept>
#include <string>

#include "export/export_formats.h"
#include "export/sheet.h"
#include "formats/sprite_sheet_json.h"
#include "io/atomic_write.h"

namespace torvelin {

namespace {

void CheckOptions(const FormatInfo& format, const ExportOptions& options, int32_t fps) {
  const SettingRange rates = RangeOf(&EffectSettings::framesPerSecond);
  if (!rates.Contains(fps)) {
    throw ExportOptionError("a frame rate of " + std::to_string(fps) + " is outside " +
                            std::to_string(rates.min) + ".." + std::to_string(rates.max) +
                            " frames per second");
  }
  if (options.transparent && !format.allowsTransparency) {
    throw ExportOptionError("a " + std::string(format.name) +
                            " file has no alpha channel; a transparent background needs "
                            "png, png-frames or gif");
  }
  if (options.indexed && !format.allowsIndexed) {
    throw ExportOptionError("an indexed picture needs png or png-frames, not " +
                            std::string(format.name));
  }
  if (options.json && !format.allowsMetadata) {
    throw ExportOptionError("sprite-sheet metadata describes a sheet or frame files, not a " +
                            std::string(format.name) + "; use png, png-frames or bmp with it");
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

std::vector<ExportedFile> ExportCycle(const CycleFrames& cycle, const Palette& palette,
                                      const ExportOptions& options,
                                      const std::filesystem::path& output) {
  const FormatInfo& format = InfoOf(options.format);
  CheckOptions(format, options, cycle.framesPerSecond);
  CheckFrames(cycle);
  const std::filesystem::path name = output.filename();
  if (name.empty() || name == "." || name == "..") throw FileWriteError(output);
  const std::filesystem::path folder = output.parent_path();

  const Image24& first = cycle.frames.front();
  const size_t count = cycle.frames.size();
  const std::string stem = output.stem().string();
  std::vector<FileContent> contents;
  std::vector<ExportedFile> files;
  SpriteSheetInfo info;
  info.alpha = options.transparent;
  info.framesPerSecond = cycle.framesPerSecond;
  info.layout = options.jsonLayout;
  std::vector<std::string> frameNames;
  if (options.json) {
    for (size_t k = 0; k < count; ++k) frameNames.push_back(FrameName(options.frameNames, stem, k));
  }
  const auto add = [&](const std::filesystem::path& path, FileRole role,
                       const SheetGeometry& geometry, std::span<const Image24> frames) {
    const PictureInput input{frames, geometry, options, palette, cycle.framesPerSecond};
    contents.push_back({path, format.encode(input)});
    files.push_back({path, role, geometry.width, geometry.height});
  };

  switch (format.kind) {
    case FormatKind::Sheet: {
      const SheetGeometry geometry =
          ComputeSheetGeometry(first.Width(), first.Height(), static_cast<int32_t>(count), options);
      add(output, FileRole::Sheet, geometry, cycle.frames);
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
        const std::string fileName = NumberedName(stem, k, count) + std::string(format.extension);
        add(folder / fileName, FileRole::Frame, geometry, std::span(&cycle.frames[k], 1));
        if (options.json) {
          info.pictures.push_back({fileName,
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
      add(output, FileRole::Animation, geometry, cycle.frames);
      break;
    }
  }

  if (options.json) {
    std::filesystem::path jsonPath = output;
    jsonPath.replace_extension(".json");
    if (jsonPath == output) {
      throw ExportOptionError("the metadata file " + jsonPath.string() +
                              " would replace the sheet; give the sheet another extension");
    }
    const std::string json = EncodeSpriteSheetJson(info);
    contents.push_back({jsonPath, {json.begin(), json.end()}});
    files.push_back({jsonPath, FileRole::Metadata});
  }
  WriteFilesAtomically(contents);
  return files;
}

}  // namespace torvelin
