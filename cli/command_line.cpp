#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/engine.h"
#include "export/exporter.h"
#include "io/atomic_write.h"
#include "palettes/palette_files.h"
#include "settings/palette_text.h"
#include "settings/preset.h"

namespace torvelin {

namespace {

constexpr const char* kProgram = "torvelin-render";
constexpr int kBadInput = 2;

// A numeric export flag: where its value goes and what it accepts.
struct ExportFlag {
  const char* name;
  const char* help;
  int32_t ExportOptions::*field;
  SettingRange range;
};

constexpr ExportFlag kExportFlags[] = {
    {"--columns", "columns of the grid layout", &ExportOptions::columns, export_ranges::kColumns},
    {"--spacing", "pixels between frames on a sheet", &ExportOptions::spacing,
     export_ranges::kSpacing},
    {"--border", "pixels around a sheet", &ExportOptions::border, export_ranges::kBorder},
    {"--scale", "whole-number scale of every frame, nearest neighbour", &ExportOptions::scale,
     export_ranges::kScale},
    {"--extrude", "pixels of each frame's edge repeated around it on a sheet",
     &ExportOptions::extrude, export_ranges::kExtrude},
    {"--max-size", "largest sheet side in pixels; larger sheets are refused",
     &ExportOptions::maxSize, export_ranges::kMaxSize},
};

// An export switch: the member it turns on.
struct ExportSwitch {
  const char* name;
  const char* help;
  bool ExportOptions::*field;
};

constexpr ExportSwitch kExportSwitches[] = {
    {"--power-of-two", "pad each side of a sheet or frame file to a power of two",
     &ExportOptions::powerOfTwo},
    {"--indexed", "palette PNG: the palette's colours, alpha per entry (png, png-frames)",
     &ExportOptions::indexed},
};

std::string RangeText(SettingRange range) {
  return std::to_string(range.min) + ".." + std::to_string(range.max);
}

// "a, b, c": the names a flag accepts.
template <class Table>
std::string Choices(const Table& table) {
  std::string text;
  for (const auto& row : table) {
    if (!text.empty()) text += ", ";
    text += row.name;
  }
  return text;
}

std::string NotAllowed(const std::string& flag, const std::string& value,
                       const std::string& expected) {
  return std::string(kProgram) + ": " + flag + ": " + value + " is not allowed; expected " +
         expected + "\n";
}

// The whole text must be a decimal integer inside the range.
std::optional<int32_t> ParseInt(const std::string& text, SettingRange range) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  if (value < range.min || value > range.max) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Where an option was last given on the command line; -1 if it was not.
std::ptrdiff_t LastPosition(const CLI::App& app, const CLI::Option* option) {
  const std::vector<CLI::Option*>& order = app.parse_order();
  for (std::ptrdiff_t i = std::ssize(order) - 1; i >= 0; --i) {
    if (order[static_cast<size_t>(i)] == option) return i;
  }
  return -1;
}

constexpr const char* kFooter =
    "A GIF holds one image per frame: --layout, --columns, --spacing and --border apply to sheets "
    "only, --scale to every format. --transparent makes black fully transparent and gives every "
    "other colour the alpha of its brightest channel; BMP has no alpha. --json writes NAME.json "
    "beside a sheet or frame sequence (not with GIF). GIF counts time in hundredths of a second, "
    "so "
    "a frame rate that does not divide 100 is rounded: 15 gives 7 cs (14.3 fps).\n"
    "--preset loads every setting and the palette from a file; flags given after it override "
    "it, flags given before it are overridden by the keys the file holds. --save-preset writes "
    "the resulting settings and palette; -o is then optional. A preset also holds its --loop "
    "mode.\n"
    "A palette is --palette NAME, --palette-file FILE (.gpl, .hex, .pal or a .png strip: 256 "
    "colours one per heat, fewer spread evenly from heat 0 to 255) or --palette-stops "
    "\"0:000000,128:ff4000,255:ffffc0\" (colours at heats, blended between); give only one. "
    "--save-palette writes the palette's 256 colours as .gpl, .hex, .pal or a 256 x 1 .png.\n";

// "--json is not allowed with format gif; expected bmp, png or png-frames".
template <class Allows>
std::string NotAllowedWith(std::string_view flag, std::string_view format, Allows allows) {
  std::vector<std::string_view> names;
  for (const FormatInfo& info : kExportFormats) {
    if (allows(info)) names.push_back(info.name);
  }
  std::string expected;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) expected += i + 1 == names.size() ? " or " : ", ";
    expected += names[i];
  }
  return std::string(kProgram) + ": " + std::string(flag) + " is not allowed with format " +
         std::string(format) + "; expected " + expected + "\n";
}

// Why the output's name does not fit the format, or empty. A name without an
// extension takes the format as it is.
std::string ExtensionProblem(const std::filesystem::path& output, const FormatInfo& format,
                             bool formatGiven) {
  std::string extension = output.extension().string();
  if (extension.empty() || output == "-") return {};
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == format.extension) return {};
  if (formatGiven) {
    return "--format " + std::string(format.name) + " writes " + std::string(format.extension) +
           " files, but -o " + output.string() + " ends in " + output.extension().string();
  }
  std::vector<std::string_view> extensions;
  for (const FormatInfo& info : kExportFormats) {
    if (std::find(extensions.begin(), extensions.end(), info.extension) == extensions.end()) {
      extensions.push_back(info.extension);
    }
  }
  std::string known;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) known += i + 1 == extensions.size() ? " or " : ", ";
    known += extensions[i];
  }
  return "-o " + output.string() + ": " + output.extension().string() +
         " is not a format this program writes; expected " + known + " (or give --format)";
}

// Two names of one run that are the same file, or outputs that are not
// files: refused before anything is rendered or written.
std::string OutputsProblem(const RenderOptions& options) {
  struct Planned {
    std::filesystem::path path;
    std::string by;
  };
  std::vector<Planned> planned;
  if (!options.output.empty() && !options.toStandardOutput) {
    const int32_t frames = RangeOf(&EffectSettings::frames).Clamp(options.settings.frames);
    const auto names = ExportFileNames(options.exportOptions, options.output, frames);
    for (size_t i = 0; i < names.size(); ++i) {
      const bool metadata = options.exportOptions.json && i + 1 == names.size();
      planned.push_back({names[i], metadata ? "--json" : "-o " + options.output.string()});
    }
  }
  if (!options.savePreset.empty()) planned.push_back({options.savePreset, "--save-preset"});
  if (!options.savePalette.empty()) planned.push_back({options.savePalette, "--save-palette"});
  const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return error ? a.lexically_normal() == b.lexically_normal() : canonicalA == canonicalB;
  };
  for (size_t i = 0; i < planned.size(); ++i) {
    if (const std::string problem = OutputProblem(planned[i].path); !problem.empty()) {
      return planned[i].by + ": " + problem;
    }
    for (size_t k = i + 1; k < planned.size(); ++k) {
      if (same(planned[i].path, planned[k].path)) {
        return planned[k].by + " and " + planned[i].by + " would both write " +
               planned[k].path.string() + "; one run writes each file once";
      }
    }
  }
  return {};
}

// "restart", "one-shot", "crossfade" (keeping the frame count it had) or
// "crossfade:N".
std::optional<LoopChoice> ParseLoop(const std::string& text, LoopChoice base) {
  const size_t colon = text.find(':');
  const std::optional<LoopMode> mode = LoopModeFromName(text.substr(0, colon));
  if (!mode) return std::nullopt;
  base.mode = *mode;
  if (colon == std::string::npos) return base;
  if (*mode != LoopMode::Crossfade) return std::nullopt;
  const std::optional<int32_t> frames = ParseInt(text.substr(colon + 1), kCrossfadeFrames);
  if (!frames) return std::nullopt;
  base.crossfadeFrames = *frames;
  return base;
}

CommandLine Fail(std::string message) {
  CommandLine result;
  result.exitStatus = kBadInput;
  result.err = std::move(message);
  return result;
}

}  // namespace

// A numeric flag as given on the command line.
struct NumberValue {
  std::string_view name;
  SettingRange range;
  std::string text;
  CLI::Option* option = nullptr;
};

CLI::Option* AddNumberOption(CLI::App& app, NumberValue& value, std::string_view help,
                             int32_t defaultValue) {
  const std::string defaultText = defaultValue == kMostSquareColumns
                                      ? std::string("the most square sheet")
                                      : std::to_string(defaultValue);
  const std::string text =
      std::string(help) + " (" + RangeText(value.range) + ", default " + defaultText + ")";
  value.option = app.add_option(std::string(value.name), value.text, text)->type_name("N");
  return value.option;
}

// The flag's value, or the message for a value it does not accept.
std::optional<int32_t> ReadNumber(const NumberValue& value, std::string& error) {
  const std::optional<int32_t> parsed = ParseInt(value.text, value.range);
  if (!parsed) {
    error =
        NotAllowed(std::string(value.name), value.text, "an integer in " + RangeText(value.range));
  }
  return parsed;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& version) {
  CLI::App app(
      "Renders one loop of the fire animation into a sprite sheet (PNG or BMP), numbered PNG "
      "frames or a looping GIF.",
      kProgram);
  app.set_version_flag("--version", std::string(kProgram) + " " + version);
  app.footer(kFooter);

  // One option per row of the settings table; the texts must stay where
  // they are while CLI11 fills them.
  const EffectSettings defaults;
  std::vector<NumberValue> settingValues(std::size(kSettingRows));
  // "--clear=false" is read as off, like leaving the switch out.
  const std::unique_ptr<bool[]> switchValues(new bool[std::size(kSettingRows)]());
  std::vector<CLI::Option*> settingOptions;
  for (size_t i = 0; i < std::size(kSettingRows); ++i) {
    const SettingRow& row = kSettingRows[i];
    if (row.IsNumber()) {
      settingValues[i] = {row.flag, row.range, {}, nullptr};
      settingOptions.push_back(
          AddNumberOption(app, settingValues[i], row.help, defaults.*row.number));
    } else {
      settingOptions.push_back(
          app.add_flag(std::string(row.flag), switchValues[i])->description(std::string(row.help)));
    }
  }

  std::string paletteText;
  CLI::Option* paletteOption =
      app.add_option("--palette", paletteText,
                     "palette: " + Choices(kPaletteChoices) + " (default fire)")
          ->type_name("NAME");
  std::string paletteFileText;
  CLI::Option* paletteFileOption =
      app.add_option("--palette-file", paletteFileText,
                     "palette from a file: " + PaletteExtensionsText() +
                         " (256 colours one per heat; fewer spread evenly from heat 0 to 255)")
          ->type_name("FILE");
  std::string paletteStopsText;
  CLI::Option* paletteStopsOption =
      app.add_option("--palette-stops", paletteStopsText,
                     "palette from colour stops HEAT:RRGGBB, comma-separated, heats rising in "
                     "0..255, blended linearly between them")
          ->type_name("STOPS");
  std::string savePaletteText;
  CLI::Option* savePaletteOption =
      app.add_option("--save-palette", savePaletteText,
                     "save the palette's 256 colours by extension: " + PaletteExtensionsText() +
                         " (a 256 x 1 strip)")
          ->type_name("FILE");
  std::string cycleText;
  CLI::Option* cycleOption = app.add_option("--cycle", cycleText,
                                            "cycle to record, as if saved during the one before (" +
                                                RangeText(kCycleRange) + ", default 2)")
                                 ->type_name("K");

  std::string formatText;
  CLI::Option* formatOption =
      app.add_option("--format", formatText,
                     "output format: " + Choices(kExportFormats) +
                         " (default from the output's extension .bmp, .png or .gif, else png); "
                         "png-frames writes NAME_00.png, NAME_01.png ... beside NAME.png")
          ->type_name("FORMAT");
  std::string layoutText;
  CLI::Option* layoutOption =
      app.add_option("--layout", layoutText,
                     "frames on a sheet: " + Choices(kSheetLayouts) +
                         " (default strip: left to right; grid: left to right, then top to "
                         "bottom)")
          ->type_name("LAYOUT");
  const ExportOptions exportDefaults;
  std::vector<NumberValue> exportValues(std::size(kExportFlags));
  for (size_t i = 0; i < std::size(kExportFlags); ++i) {
    const ExportFlag& flag = kExportFlags[i];
    exportValues[i] = {flag.name, flag.range, {}, nullptr};
    AddNumberOption(app, exportValues[i], flag.help, exportDefaults.*flag.field);
  }
  bool transparent = false;
  app.add_flag("--transparent", transparent,
               "transparent background instead of black (not with bmp)");
  bool json = false;
  app.add_flag("--json", json,
               "sprite-sheet metadata (json-array layout) in NAME.json (not with gif)");
  std::vector<CLI::Option*> switchOptions;
  for (const ExportSwitch& row : kExportSwitches) {
    switchOptions.push_back(app.add_flag(row.name)->description(row.help));
  }
  std::string jsonLayoutText;
  CLI::Option* jsonLayoutOption =
      app.add_option("--json-layout", jsonLayoutText,
                     "frames in the metadata: " + Choices(kJsonLayouts) +
                         " (default array: a list of named frames; hash: an object keyed by name)")
          ->type_name("LAYOUT");
  std::string frameNamesText;
  CLI::Option* frameNamesOption =
      app.add_option("--frame-names", frameNamesText,
                     "names of the frames in the metadata: {frame} is the index, {title} the "
                     "output's name without extension (default {frame})")
          ->type_name("TEMPLATE");

  std::string loopText;
  CLI::Option* loopOption =
      app.add_option("--loop", loopText,
                     "how the exported cycle ends: restart (as it plays), crossfade[:N] (blends "
                     "N frames past its end into its start; N in " +
                         RangeText(kCrossfadeFrames) + ", at most the frame count, default " +
                         std::to_string(LoopChoice{}.crossfadeFrames) +
                         "), one-shot (runs on until the field is black) (default restart)")
          ->type_name("MODE");

  std::string presetText;
  CLI::Option* presetOption =
      app.add_option("--preset", presetText, "load settings and palette from a preset file")
          ->type_name("FILE");
  std::string savePresetText;
  CLI::Option* savePresetOption =
      app.add_option("--save-preset", savePresetText,
                     "save the settings and palette, with every flag applied, as a preset file")
          ->type_name("FILE");
  std::string output;
  CLI::Option* outputOption =
      app.add_option("-o,--output", output, "file to write (for png-frames, the name pattern)")
          ->type_name("FILE");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::Success& e) {
    std::ostringstream out;
    std::ostringstream err;
    CommandLine result;
    result.exitStatus = app.exit(e, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  } catch (const CLI::ParseError& e) {
    return Fail(std::string(kProgram) + ": " + e.what() + "; see --help\n");
  }
  if (outputOption->count() == 0 && savePresetOption->count() == 0 &&
      savePaletteOption->count() == 0) {
    return Fail(std::string(kProgram) +
                ": --output is required unless --save-preset or --save-palette is given; " +
                "see --help\n");
  }
  // One palette at a time: which of two would win is not obvious.
  const std::pair<const char*, const CLI::Option*> paletteFlags[] = {
      {"--palette", paletteOption},
      {"--palette-file", paletteFileOption},
      {"--palette-stops", paletteStopsOption}};
  for (size_t i = 0; i < std::size(paletteFlags); ++i) {
    for (size_t j = i + 1; j < std::size(paletteFlags); ++j) {
      if (paletteFlags[i].second->count() > 0 && paletteFlags[j].second->count() > 0) {
        return Fail(std::string(kProgram) + ": " + paletteFlags[i].first + " and " +
                    paletteFlags[j].first + " are not allowed together; expected one palette\n");
      }
    }
  }
  if (savePaletteOption->count() > 0 && !PaletteFormatFromPath(savePaletteText)) {
    return Fail(NotAllowed("--save-palette", savePaletteText,
                           "a file name ending in " + PaletteExtensionsText()));
  }

  // Every value is checked before anything is applied. Settings and the
  // palette become changes to the preset, applied around --preset by position.
  struct Change {
    const CLI::Option* option;
    std::function<void(Preset&)> apply;
  };
  std::vector<Change> changes;
  std::string error;
  for (size_t i = 0; i < std::size(kSettingRows); ++i) {
    if (settingOptions[i]->count() == 0) continue;
    const SettingRow& row = kSettingRows[i];
    if (row.IsNumber()) {
      const std::optional<int32_t> parsed = ReadNumber(settingValues[i], error);
      if (!parsed) return Fail(error);
      changes.push_back(
          {settingOptions[i], [&row, v = *parsed](Preset& p) { p.settings.*row.number = v; }});
    } else {
      const bool value = switchValues[i] ? row.flagTurns : !row.flagTurns;
      changes.push_back(
          {settingOptions[i], [&row, value](Preset& p) { p.settings.*row.toggle = value; }});
    }
  }
  // A switch that turns a source off contradicts the flags that tune it.
  for (size_t i = 0; i < std::size(kSettingRows); ++i) {
    const SettingRow& off = kSettingRows[i];
    if (off.IsNumber() || off.flagTurns || settingOptions[i]->count() == 0 || !switchValues[i]) {
      continue;
    }
    for (size_t k = 0; k < std::size(kSettingRows); ++k) {
      const SettingRow& other = kSettingRows[k];
      if (k == i || other.presetGroup != off.presetGroup || settingOptions[k]->count() == 0) {
        continue;
      }
      return Fail(std::string(kProgram) + ": " + std::string(off.flag) + " and " +
                  std::string(other.flag) + " contradict each other: with " +
                  std::string(off.flag) + ", " + std::string(other.flag) + " has no effect\n");
    }
  }
  if (paletteOption->count() > 0) {
    const std::optional<PaletteKind> palette = PaletteFromName(paletteText);
    if (!palette)
      return Fail(NotAllowed("--palette", paletteText, "one of " + Choices(kPaletteChoices)));
    changes.push_back({paletteOption, [kind = *palette](Preset& p) { p.palette = kind; }});
  }
  if (paletteFileOption->count() > 0) {
    try {
      CustomPalette custom = LoadPaletteFile(paletteFileText);
      changes.push_back({paletteFileOption, [custom](Preset& p) { p.palette = custom; }});
    } catch (const PaletteError& e) {
      return Fail(std::string(kProgram) + ": --palette-file: " + e.what() + "\n");
    }
  }
  if (paletteStopsOption->count() > 0) {
    try {
      CustomPalette custom{ParseStopList(paletteStopsText), {}};
      changes.push_back({paletteStopsOption, [custom](Preset& p) { p.palette = custom; }});
    } catch (const PaletteError& e) {
      return Fail(std::string(kProgram) + ": --palette-stops: " + e.what() + "\n");
    }
  }

  if (loopOption->count() > 0) {
    const auto expected =
        "restart, one-shot, crossfade or crossfade:N with N in " + RangeText(kCrossfadeFrames);
    if (!ParseLoop(loopText, LoopChoice{})) return Fail(NotAllowed("--loop", loopText, expected));
    changes.push_back(
        {loopOption, [text = loopText](Preset& p) { p.loop = *ParseLoop(text, p.loop); }});
  }

  RenderOptions options;
  if (cycleOption->count() > 0) {
    const std::optional<int32_t> cycle = ParseInt(cycleText, kCycleRange);
    if (!cycle) {
      return Fail(NotAllowed("--cycle", cycleText, "an integer in " + RangeText(kCycleRange)));
    }
    options.cycle = *cycle;
  }

  if (outputOption->count() > 0 && output.empty()) {
    return Fail(NotAllowed("--output", "an empty name", "a file name, or - for standard output"));
  }
  if (savePresetOption->count() > 0 && (savePresetText.empty() || savePresetText == "-")) {
    return Fail(
        NotAllowed("--save-preset", savePresetText.empty() ? "an empty name" : "-", "a file name"));
  }
  options.toStandardOutput = output == "-";

  ExportOptions& exported = options.exportOptions;
  exported.format = FormatFromPath(output);
  if (formatOption->count() > 0) {
    const std::optional<ExportFormat> format = FormatFromName(formatText);
    if (!format)
      return Fail(NotAllowed("--format", formatText, "one of " + Choices(kExportFormats)));
    exported.format = *format;
  }
  if (layoutOption->count() > 0) {
    const std::optional<SheetLayout> layout = LayoutFromName(layoutText);
    if (!layout)
      return Fail(NotAllowed("--layout", layoutText, "one of " + Choices(kSheetLayouts)));
    exported.layout = *layout;
  }
  for (size_t i = 0; i < std::size(kExportFlags); ++i) {
    if (exportValues[i].option->count() == 0) continue;
    const std::optional<int32_t> parsed = ReadNumber(exportValues[i], error);
    if (!parsed) return Fail(error);
    exported.*kExportFlags[i].field = *parsed;
  }
  exported.transparent = transparent;
  exported.json = json;
  for (size_t i = 0; i < std::size(kExportSwitches); ++i) {
    exported.*kExportSwitches[i].field = switchOptions[i]->count() > 0;
  }
  if (jsonLayoutOption->count() > 0) {
    const std::optional<JsonLayout> layout = JsonLayoutFromName(jsonLayoutText);
    if (!layout)
      return Fail(NotAllowed("--json-layout", jsonLayoutText, "one of " + Choices(kJsonLayouts)));
    exported.jsonLayout = *layout;
  }
  if (frameNamesOption->count() > 0) exported.frameNames = frameNamesText;
  for (const CLI::Option* option : {jsonLayoutOption, frameNamesOption}) {
    if (option->count() > 0 && !json) {
      return Fail(std::string(kProgram) + ": " + option->get_name() +
                  " is not allowed without --json\n");
    }
  }
  const NumberValue& columns = exportValues[0];
  if (columns.option->count() > 0 && exported.layout != SheetLayout::Grid) {
    return Fail(std::string(kProgram) + ": --columns: " + columns.text +
                " is not allowed without --layout grid\n");
  }
  const FormatInfo& format = InfoOf(exported.format);
  if (options.toStandardOutput && format.kind == FormatKind::Sequence) {
    return Fail(std::string(kProgram) + ": -o - is not allowed with format " +
                std::string(format.name) + ": it writes one file per frame\n");
  }
  if (options.toStandardOutput && exported.json) {
    return Fail(std::string(kProgram) +
                ": --json is not allowed with -o -: standard output takes one file\n");
  }
  if (exported.transparent && !format.allowsTransparency) {
    return Fail(NotAllowedWith("--transparent", format.name,
                               [](const FormatInfo& f) { return f.allowsTransparency; }));
  }
  if (exported.json && !format.allowsMetadata) {
    return Fail(NotAllowedWith("--json", format.name,
                               [](const FormatInfo& f) { return f.allowsMetadata; }));
  }
  if (exported.indexed && !format.allowsIndexed) {
    return Fail(NotAllowedWith("--indexed", format.name,
                               [](const FormatInfo& f) { return f.allowsIndexed; }));
  }
  if (const std::string problem = ExtensionProblem(output, format, formatOption->count() > 0);
      !problem.empty()) {
    return Fail(std::string(kProgram) + ": " + problem + "\n");
  }

  Preset preset;
  const std::ptrdiff_t presetAt = LastPosition(app, presetOption);
  for (const Change& change : changes) {
    if (LastPosition(app, change.option) < presetAt) change.apply(preset);
  }
  if (presetOption->count() > 0) {
    try {
      preset = LoadPreset(presetText, preset);
    } catch (const PresetError& e) {
      return Fail(std::string(kProgram) + ": " + e.what() + "\n");
    }
  }
  for (const Change& change : changes) {
    if (LastPosition(app, change.option) > presetAt) change.apply(preset);
  }
  options.settings = preset.settings;
  options.palette = preset.palette;
  options.loop = preset.loop;
  options.output = output;
  options.savePreset = savePresetText;
  options.savePalette = savePaletteText;
  if (const std::string problem = SettingsProblem(options.settings); !problem.empty()) {
    return Fail(std::string(kProgram) + ": " + problem + "\n");
  }
  if (const std::string problem = OutputsProblem(options); !problem.empty()) {
    return Fail(std::string(kProgram) + ": " + problem + "\n");
  }

  CommandLine result;
  result.render = std::move(options);
  return result;
}

}  // namespace torvelin
