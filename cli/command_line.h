#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "export/export_options.h"
#include "export/exporter.h"
#include "session/export_setup.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"
#include "settings/palette_choice.h"
#include "settings/preset.h"
#include "settings/trim_choice.h"

namespace torvelin {

struct RenderOptions {
  EffectSettings settings;
  PaletteSelection palette = PaletteKind::Fire;
  // How the exported cycle ends.
  LoopChoice loop;
  // Whether exports crop their frames, as a preset holds it.
  TrimChoice trim;
  // The anchor a preset holds, or --anchor's: what a saved preset holds.
  std::string anchor;
  int32_t cycle = kDefaultExportCycle;
  int32_t variants = 1;  // RecordVariants: seeds seed .. seed + variants - 1
  // --pack: the presets packed on one sheet, each an animation of its name.
  struct PackedPreset {
    std::string name;
    Preset preset;
  };
  std::vector<PackedPreset> pack;
  // Empty when only a preset is saved; "-" for standard output.
  std::filesystem::path output;
  bool toStandardOutput = false;
  // The format is already resolved (from --format or the output's extension).
  ExportOptions exportOptions;
  // Where to save the effective settings and palette as a preset; empty for none.
  std::filesystem::path savePreset;
  // Where to save the palette's 256 colours (.gpl, .hex, .pal or .png); empty for none.
  std::filesystem::path savePalette;
  // The files the run reads (--preset, --palette-file), by the flag that
  // names them: no output may replace one.
  struct Input {
    std::filesystem::path path;
    std::string by;
  };
  std::vector<Input> inputs;
};

// The outcome of reading the command line: options to render with, or the
// text to print and the status to exit with (help, version, bad input).
struct CommandLine {
  std::optional<RenderOptions> render;
  int exitStatus = 0;
  std::string out;
  std::string err;
};

// "torvelin-render: TEXT" and a newline: the one line of a refusal, with
// any control character of a value in it (a newline in a file name)
// escaped, as Printable escapes it.
std::string ErrorLine(const std::string& text);

// Two outputs of one run that are the same file (compared as the files they
// will become, as the file system compares names), an output that is one
// of the run's inputs, or an output that is not a file, for an export of
// `frameCount` frames; empty when there is none. With kFrameCountUnknown,
// frame files are left out.
inline constexpr int32_t kFrameCountUnknown = -1;
std::string OutputsProblem(const RenderOptions& options, int32_t frameCount);
// The same for the files an export plan names, such as the sheets --split
// makes, known only once the frames are.
std::string OutputsProblem(const RenderOptions& options, const std::vector<ExportedFile>& files);
// The frames an export of `options` writes, as known before rendering: the
// cycle's, or kFrameCountUnknown for a one-shot, which runs until black.
int32_t PlannedFrameCount(const RenderOptions& options);

// `args` excludes the program name. `programFolder` holds the running
// executable, beside which --preset NAME finds the shipped presets (see
// settings/shipped_presets.h); empty, only the source tree's are found.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& version,
                             const std::filesystem::path& programFolder = {});

}  // namespace torvelin
