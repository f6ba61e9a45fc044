#include "export/pack.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/table_lookup.h"
#include "export/anchor.h"
#include "export/export_files.h"
#include "export/export_formats.h"
#include "export/sheet.h"
#include "formats/png.h"
#include "formats/sprite_sheet_json.h"
#include "io/atomic_write.h"
#include "settings/frame_time.h"

namespace torvelin {

namespace {

// The rectangles, each `spacing` larger, packed into `width` x `height`;
// false when they do not all fit.
bool PackInto(std::vector<stbrp_rect>& rects, int32_t width, int32_t height) {
  std::vector<stbrp_node> nodes(static_cast<size_t>(width));
  stbrp_context context;
  stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
  return stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1;
}

PackedLayout Pack(const std::vector<std::pair<int32_t, int32_t>>& sizes,
                  const ExportOptions& options) {
  const int32_t gap = options.spacing;
  const int32_t room = options.maxSize - 2 * options.border + gap;
  std::vector<stbrp_rect> rects(sizes.size());
  double area = 0;
  int32_t widest = 0;
  for (size_t k = 0; k < sizes.size(); ++k) {
    rects[k].id = static_cast<int>(k);
    rects[k].w = sizes[k].first + gap;
    rects[k].h = sizes[k].second + gap;
    area += static_cast<double>(rects[k].w) * rects[k].h;
    widest = std::max(widest, rects[k].w);
  }
  // From a square of the frames' area, wider until they fit.
  int32_t width = std::max(widest, static_cast<int32_t>(std::ceil(std::sqrt(area))));
  while (true) {
    if (width > room) {
      throw ExportOptionError(
          "the packed frames do not fit a sheet of " + std::to_string(options.maxSize) + " x " +
          std::to_string(options.maxSize) + " pixels; raise --max-size or pack fewer effects");
    }
    if (PackInto(rects, width, room)) break;
    width = std::min(room + 1, width + std::max(1, width / 8));
  }
  PackedLayout layout;
  layout.frames.resize(sizes.size());
  for (const stbrp_rect& rect : rects) {
    const PixelRect placed{rect.x + options.border, rect.y + options.border, rect.w - gap,
                           rect.h - gap};
    layout.frames[static_cast<size_t>(rect.id)] = placed;
    layout.width = std::max(layout.width, placed.x + placed.w + options.border);
    layout.height = std::max(layout.height, placed.y + placed.h + options.border);
  }
  // Like every picture of an export, it is held to the pixels one holds.
  if (int64_t{layout.width} * layout.height > kMaxSheetPixels) {
    throw ExportOptionError("the packed sheet of " + std::to_string(layout.width) + " x " +
                            std::to_string(layout.height) + " pixels is larger than " +
                            std::to_string(kMaxSheetPixels) +
                            " pixels in all, the most an export holds; pack fewer effects");
  }
  return layout;
}

// The packed sheet's rows, composed as they are asked for: each frame drawn
// as a sheet of that one frame draws it, at its place, every effect's
// frames in the colours of its own palette.
RowSource PackedRows(const PackedFrames& packed, std::span<const PackedEffect> effects,
                     const ExportOptions& options) {
  std::vector<SheetEffect> parts;
  for (size_t e = 0; e < effects.size(); ++e) {
    parts.push_back({packed.effects[e].fields, &effects[e].cycle.palette});
  }
  SheetGeometry geometry;
  geometry.width = packed.layout.width;
  geometry.height = packed.layout.height;
  geometry.frames = packed.layout.frames;
  return SheetRowsOfEffects(parts, geometry, options.scale,
                            options.transparent ? SheetPixels::Rgba : SheetPixels::Rgb);
}

// The metadata: every frame named as a sheet's frames are, by its place on
// the sheet, each effect an animation with its own rate, looping and crop.
SpriteSheetInfo PackedMetadata(const PackedFrames& packed, std::span<const PackedEffect> effects,
                               const ExportOptions& options, const std::filesystem::path& output) {
  const std::string stem = output.stem().string();
  SpriteSheetInfo info;
  info.alpha = options.transparent;
  info.framesPerSecond = effects.front().cycle.framesPerSecond;
  info.frameDurationMs = FrameDurationMs(info.framesPerSecond);
  info.layout = options.jsonLayout;
  info.animation = stem;
  info.anchor = ParseAnchor(options.anchor);
  info.godotVersion = options.godotVersion;
  SpritePicture& sheet = info.pictures.emplace_back(
      SpritePicture{output.filename().string(), packed.layout.width, packed.layout.height, {}});
  const int32_t scale = options.scale;
  for (size_t e = 0; e < effects.size(); ++e) {
    const CycleFrames& cycle = effects[e].cycle;
    const std::optional<FrameCrop>& crop = packed.effects[e].crop;
    std::optional<SpriteTrim> trim;
    if (crop && crop->Trims()) {
      trim = SpriteTrim{
          {crop->rect.x * scale, crop->rect.y * scale, crop->rect.w * scale, crop->rect.h * scale},
          crop->sourceWidth * scale,
          crop->sourceHeight * scale};
    }
    const size_t first = sheet.frames.size();
    for (size_t k = 0; k < packed.effects[e].fields.size(); ++k) {
      const size_t index = sheet.frames.size();
      sheet.frames.push_back({FrameName(options.frameNames, stem, index),
                              packed.layout.frames[index], trim,
                              FrameDurationMs(cycle.framesPerSecond)});
    }
    info.animations.push_back({effects[e].name, first, sheet.frames.size() - first,
                               cycle.framesPerSecond, cycle.mode != LoopMode::OneShot});
  }
  info.loops = info.animations.front().loops.value_or(true);
  return info;
}

void CheckPackOptions(std::span<const PackedEffect> effects, const ExportOptions& options) {
  if (effects.size() < 2) {
    throw ExportOptionError("a packed sheet needs at least 2 effects; " +
                            std::to_string(effects.size()) + " given");
  }
  if (options.format != ExportFormat::Png) {
    throw ExportOptionError("a packed sheet is a PNG sheet; format " +
                            std::string(InfoOf(options.format).name) + " is not allowed");
  }
  if (options.indexed) {
    throw ExportOptionError("a packed sheet holds several palettes and cannot be indexed");
  }
  if (const std::string problem = ExportOptionsProblem(options); !problem.empty()) {
    throw ExportOptionError(problem);
  }
  for (const PackedEffect& effect : effects) {
    if (effect.cycle.fields.empty()) {
      throw std::invalid_argument(effect.name + " has no frames to export");
    }
  }
}

}  // namespace

PackedFrames PackFrames(std::span<const PackedEffect> effects, const ExportOptions& options) {
  PackedFrames packed;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (const PackedEffect& effect : effects) {
    ExportOptions own = options;
    own.trim = effect.trim;
    own.trimMargin = effect.trimMargin;
    ExportFrames& frames = packed.effects.emplace_back(FramesToExport(effect.cycle, own));
    for (const HeatField& field : frames.fields) {
      sizes.emplace_back(field.Width() * options.scale, field.Height() * options.scale);
    }
  }
  packed.layout = Pack(sizes, options);
  return packed;
}

std::vector<ExportedFile> ExportPacked(std::span<const PackedEffect> effects,
                                       const ExportOptions& options,
                                       const std::filesystem::path& output,
                                       const ProgressReport& progress) {
  CheckPackOptions(effects, options);
  const PackedFrames packed = PackFrames(effects, options);
  const SpriteSheetInfo info = PackedMetadata(packed, effects, options, output);
  ReportProgress(progress, "encoding", 0, 1);
  std::vector<FileContent> contents;
  std::vector<ExportedFile> files;
  for (const PlannedFile& file :
       ExportFileList(options, output, static_cast<int32_t>(packed.layout.frames.size()))) {
    if (IsPicture(file.role)) {
      // Encoded as it is written, from rows composed as they are asked for.
      contents.emplace_back(file.path, [&packed, effects, &options](const ByteSink& out) {
        EncodePng(PackedRows(packed, effects, options), out, EffortOf(options));
      });
      files.push_back({file.path, file.role, packed.layout.width, packed.layout.height});
      continue;
    }
    const std::string text =
        RowWhere(kCompanionFiles, &CompanionFileInfo::role, file.role)->encode(info);
    contents.emplace_back(file.path, std::vector<uint8_t>(text.begin(), text.end()));
    files.push_back({file.path, file.role});
  }
  WriteFilesAtomically(contents);
  ReportProgress(progress, "encoding", 1, 1);
  return files;
}

}  // namespace torvelin
