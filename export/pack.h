#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_options.h"
#include "export/exporter.h"
#include "render/image.h"

namespace torvelin {

// One effect of a packed atlas: its name (the animation's) and its cycle,
// rendered with its own settings, palette and loop.
struct PackedEffect {
  std::string name;
  CycleFrames cycle;
  // Whether its frames are cut to its lit rectangle, as its own export's.
  bool trim = false;
  int32_t trimMargin = ExportOptions{}.trimMargin;
};

// Where every frame of the effects lies on one packed sheet: each effect's
// frames as its single export draws them (trimmed to its own lit rectangle
// when it asks, scaled), placed by a rectangle packer with
// options.spacing between them and options.border around them.
struct PackedLayout {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<PixelRect> frames;  // every effect's frames, in order
};

// The frames of every effect as they are exported, and where they go.
// Throws ExportOptionError when they do not fit options.maxSize.
struct PackedFrames {
  std::vector<ExportFrames> effects;
  PackedLayout layout;
};
PackedFrames PackFrames(std::span<const PackedEffect> effects, const ExportOptions& options);

// Writes the effects on one PNG sheet, with the metadata the options ask
// for: one animation per effect, named after it, at its own rate and
// looping as it does. Atomically, as ExportCycle does; returns the files.
// Throws ExportOptionError for a format other than a PNG sheet, indexed
// colours or fewer than two effects.
std::vector<ExportedFile> ExportPacked(std::span<const PackedEffect> effects,
                                       const ExportOptions& options,
                                       const std::filesystem::path& output,
                                       const ProgressReport& progress = {});

}  // namespace torvelin
