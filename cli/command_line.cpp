#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>
#include <iterator>
#include <sstream>

#include "preset.h"

namespace torvelin {

namespace {

constexpr const char* kProgram = "torvelin-render";
constexpr int kBadInput = 2;

// A numeric flag: where its value goes (a member of the effect settings or
// of the export options) and what it accepts.
template <class Target>
struct NumberFlag {
  const char* name;
  const char* help;
  int32_t Target::*field;
  SettingRange range;
};
using IntFlag = NumberFlag<EffectSettings>;

// A switch that sets a setting to a fixed value.
struct BoolFlag {
  const char* name;
  const char* help;
  bool EffectSettings::*field;
  bool value;
};

// The range comes with the setting.
constexpr IntFlag Setting(const char* name, const char* help, int32_t EffectSettings::*field) {
  return {name, help, field, RangeOf(field)};
}

constexpr IntFlag kIntFlags[] = {
    Setting("--seed", "seed of the random generator from the first restart on",
            &EffectSettings::seed),
    Setting("--frames", "frames per cycle", &EffectSettings::frames),
    Setting("--decay", "heat the cooling filter subtracts", &EffectSettings::decay),
    Setting("--sparks", "spark attempts per frame", &EffectSettings::sparkAttempts),
    Setting("--spread", "spark spread", &EffectSettings::sparkSpread),
    Setting("--min-radius", "spark minimum radius", &EffectSettings::sparkMinRadius),
    Setting("--lines", "line attempts per frame", &EffectSettings::lineAttempts),
    Setting("--line-size", "line length scale", &EffectSettings::lineSize),
    Setting("--line-life", "line lifetime in frames", &EffectSettings::lineLife),
    Setting("--outer-radius", "ring outer radius at cycle start", &EffectSettings::ringOuterRadius),
    Setting("--inner-radius", "ring inner radius at cycle start", &EffectSettings::ringInnerRadius),
    Setting("--outer-speed", "outer radius growth in fifths of a cell per frame",
            &EffectSettings::ringOuterSpeed),
    Setting("--inner-speed", "inner radius growth in fifths of a cell per frame",
            &EffectSettings::ringInnerSpeed),
    Setting("--density", "ring density in percent", &EffectSettings::ringDensity),
    Setting("--width", "field width in cells", &EffectSettings::fieldWidth),
    Setting("--height", "field height in cells", &EffectSettings::fieldHeight),
    Setting("--fps",
            "frames per second for GIF delays and JSON durations; GIF counts in hundredths of a "
            "second, so a rate that does not divide 100 is rounded: 15 gives 7 cs (14.3 fps)",
            &EffectSettings::framesPerSecond),
};

constexpr NumberFlag<ExportOptions> kExportIntFlags[] = {
    {"--columns", "columns of the grid layout", &ExportOptions::columns, export_ranges::kColumns},
    {"--spacing", "pixels between frames on a sheet", &ExportOptions::spacing,
     export_ranges::kSpacing},
    {"--border", "pixels around a sheet", &ExportOptions::border, export_ranges::kBorder},
    {"--scale", "whole-number scale of every frame, nearest neighbour", &ExportOptions::scale,
     export_ranges::kScale},
};

constexpr BoolFlag kBoolFlags[] = {
    {"--soft-blur", "five-cell soft blur instead of the nine-cell filter",
     &EffectSettings::softBlur, true},
    {"--move-up", "lift the field six rows per frame", &EffectSettings::moveUp, true},
    {"--diffusion", "run the diffusion pass", &EffectSettings::diffusion, true},
    {"--clear", "clear the field at every cycle restart", &EffectSettings::clearField, true},
    {"--no-sparks", "switch the sparks off", &EffectSettings::sparksOn, false},
    {"--no-lines", "switch the lines off", &EffectSettings::linesOn, false},
    {"--no-ring", "switch the ring off", &EffectSettings::ringOn, false},
};

std::string RangeText(SettingRange range) {
  return std::to_string(range.min) + ".." + std::to_string(range.max);
}

// "a, b, c": the names a flag accepts.
template <class Kind, size_t N>
std::string Choices(const Kind (&kinds)[N], std::string_view (*name)(Kind)) {
  std::string text;
  for (Kind kind : kinds) {
    if (!text.empty()) text += ", ";
    text += name(kind);
  }
  return text;
}

std::string PaletteChoices() {
  return Choices(kPaletteKinds, PaletteName);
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

std::string FormatChoices() {
  return Choices(kExportFormats, FormatName);
}

std::string LayoutChoices() {
  return Choices(kSheetLayouts, LayoutName);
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
    "beside a sheet or frame sequence (not with GIF).\n"
    "--preset loads every setting and the palette from a file; flags given after it override "
    "it, flags given before it are overridden by the keys the file holds. --save-preset writes "
    "the resulting settings and palette; -o is then optional.\n";

CommandLine Fail(std::string message) {
  CommandLine result;
  result.exitStatus = kBadInput;
  result.err = std::move(message);
  return result;
}

}  // namespace

// A numeric flag as given on the command line.
template <class Target>
struct NumberValue {
  const NumberFlag<Target>* flag;
  std::string text;
  CLI::Option* option;
};

template <class Target, size_t N>
std::vector<NumberValue<Target>> AddNumberOptions(CLI::App& app,
                                                  const NumberFlag<Target> (&flags)[N]) {
  const Target defaults;
  std::vector<NumberValue<Target>> values;
  values.reserve(N);  // the options keep pointers to the texts
  for (const NumberFlag<Target>& flag : flags) {
    NumberValue<Target>& value = values.emplace_back(NumberValue<Target>{&flag, {}, nullptr});
    const std::string help = std::string(flag.help) + " (" + RangeText(flag.range) + ", default " +
                             std::to_string(defaults.*flag.field) + ")";
    value.option = app.add_option(flag.name, value.text, help)->type_name("N");
  }
  return values;
}

// The flag's value, or the message for a value it does not accept.
template <class Target>
std::optional<int32_t> ReadNumber(const NumberValue<Target>& value, std::string& error) {
  const std::optional<int32_t> parsed = ParseInt(value.text, value.flag->range);
  if (!parsed) {
    error =
        NotAllowed(value.flag->name, value.text, "an integer in " + RangeText(value.flag->range));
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

  const std::vector<NumberValue<EffectSettings>> intValues = AddNumberOptions(app, kIntFlags);
  std::vector<CLI::Option*> boolOptions;
  for (const BoolFlag& flag : kBoolFlags) boolOptions.push_back(app.add_flag(flag.name, flag.help));

  std::string paletteText;
  CLI::Option* paletteOption =
      app.add_option("--palette", paletteText, "palette: " + PaletteChoices() + " (default fire)")
          ->type_name("NAME");
  std::string cycleText;
  CLI::Option* cycleOption = app.add_option("--cycle", cycleText,
                                            "cycle to record, as if saved during the one before (" +
                                                RangeText(kCycleRange) + ", default 2)")
                                 ->type_name("K");

  std::string formatText;
  CLI::Option* formatOption =
      app.add_option("--format", formatText,
                     "output format: " + FormatChoices() +
                         " (default from the output's extension .bmp, .png or .gif, else png); "
                         "png-frames writes NAME_00.png, NAME_01.png ... beside NAME.png")
          ->type_name("FORMAT");
  std::string layoutText;
  CLI::Option* layoutOption =
      app.add_option("--layout", layoutText,
                     "frames on a sheet: " + LayoutChoices() +
                         " (default strip: left to right; grid: left to right, then top to "
                         "bottom)")
          ->type_name("LAYOUT");
  const std::vector<NumberValue<ExportOptions>> exportIntValues =
      AddNumberOptions(app, kExportIntFlags);
  bool transparent = false;
  app.add_flag("--transparent", transparent,
               "transparent background instead of black (not with bmp)");
  bool json = false;
  app.add_flag("--json", json,
               "sprite-sheet metadata (json-array layout) in NAME.json (not with gif)");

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
  for (const NumberValue<EffectSettings>& value : intValues) {
    if (value.option->count() == 0) continue;
    const std::optional<int32_t> parsed = ReadNumber(value, error);
    if (!parsed) return Fail(error);
    const auto field = value.flag->field;
    changes.push_back({value.option, [field, v = *parsed](Preset& p) { p.settings.*field = v; }});
  }
  for (size_t i = 0; i < std::size(kBoolFlags); ++i) {
    if (boolOptions[i]->count() == 0) continue;
    const BoolFlag& flag = kBoolFlags[i];
    changes.push_back(
        {boolOptions[i], [&flag](Preset& p) { p.settings.*flag.field = flag.value; }});
  }
  if (paletteOption->count() > 0) {
    const std::optional<PaletteKind> palette = PaletteFromName(paletteText);
    if (!palette) return Fail(NotAllowed("--palette", paletteText, "one of " + PaletteChoices()));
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
    if (!format) return Fail(NotAllowed("--format", formatText, "one of " + FormatChoices()));
    exported.format = *format;
  }
  if (layoutOption->count() > 0) {
    const std::optional<SheetLayout> layout = LayoutFromName(layoutText);
    if (!layout) return Fail(NotAllowed("--layout", layoutText, "one of " + LayoutChoices()));
    exported.layout = *layout;
  }
  for (const NumberValue<ExportOptions>& value : exportIntValues) {
    if (value.option->count() == 0) continue;
    const std::optional<int32_t> parsed = ReadNumber(value, error);
    if (!parsed) return Fail(error);
    exported.*value.flag->field = *parsed;
  }
  exported.transparent = transparent;
  exported.json = json;
  if (exportIntValues[0].option->count() > 0 && exported.layout != SheetLayout::Grid) {
    return Fail(std::string(kProgram) + ": --columns: " + exportIntValues[0].text +
                " is not allowed without --layout grid\n");
  }
  if (exported.transparent && !AllowsTransparency(exported.format)) {
    return Fail(std::string(kProgram) +
                ": --transparent is not allowed with format bmp; expected png, png-frames or "
                "gif\n");
  }
  if (exported.json && !AllowsMetadata(exported.format)) {
    return Fail(std::string(kProgram) +
                ": --json is not allowed with format gif; expected bmp, png or png-frames\n");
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
  exported.framesPerSecond = options.settings.framesPerSecond;
  options.output = output;
  options.savePreset = savePresetText;

  CommandLine result;
  result.render = std::move(options);
  return result;
}

}  // namespace torvelin
