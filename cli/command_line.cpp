#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>
#include <iterator>
#include <sstream>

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
    "the resulting settings and palette; -o is then optional.\n";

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
  std::vector<CLI::Option*> settingOptions;
  for (size_t i = 0; i < std::size(kSettingRows); ++i) {
    const SettingRow& row = kSettingRows[i];
    if (row.IsNumber()) {
      settingValues[i] = {row.flag, row.range, {}, nullptr};
      settingOptions.push_back(
          AddNumberOption(app, settingValues[i], row.help, defaults.*row.number));
    } else {
      settingOptions.push_back(
          app.add_flag(std::string(row.flag))->description(std::string(row.help)));
    }
  }

  std::string paletteText;
  CLI::Option* paletteOption =
      app.add_option("--palette", paletteText,
                     "palette: " + Choices(kPaletteChoices) + " (default fire)")
          ->type_name("NAME");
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
  if (outputOption->count() == 0 && savePresetOption->count() == 0) {
    return Fail(std::string(kProgram) + ": --output is required unless --save-preset is given; " +
                "see --help\n");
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
      changes.push_back(
          {settingOptions[i], [&row](Preset& p) { p.settings.*row.toggle = row.flagTurns; }});
    }
  }
  if (paletteOption->count() > 0) {
    const std::optional<PaletteKind> palette = PaletteFromName(paletteText);
    if (!palette)
      return Fail(NotAllowed("--palette", paletteText, "one of " + Choices(kPaletteChoices)));
    changes.push_back({paletteOption, [kind = *palette](Preset& p) { p.palette = kind; }});
  }

  RenderOptions options;
  if (cycleOption->count() > 0) {
    const std::optional<int32_t> cycle = ParseInt(cycleText, kCycleRange);
    if (!cycle) {
      return Fail(NotAllowed("--cycle", cycleText, "an integer in " + RangeText(kCycleRange)));
    }
    options.cycle = *cycle;
  }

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
  options.output = output;
  options.savePreset = savePresetText;

  CommandLine result;
  result.render = std::move(options);
  return result;
}

}  // namespace torvelin
