#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

namespace torvelin {

namespace {

constexpr const char* kProgram = "torvelin-render";
constexpr int kBadInput = 2;

constexpr SettingRange kAnyInt32{std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max()};

// A numeric flag: where its value goes and what it accepts.
struct IntFlag {
  const char* name;
  const char* help;
  SettingRange range;
  int32_t EffectSettings::*field;
};

// A switch that sets a setting to a fixed value.
struct BoolFlag {
  const char* name;
  const char* help;
  bool EffectSettings::*field;
  bool value;
};

constexpr IntFlag kIntFlags[] = {
    {"--seed", "seed of the random generator from the first restart on", kAnyInt32,
     &EffectSettings::seed},
    {"--frames", "frames per cycle", ranges::kFrames, &EffectSettings::frames},
    {"--decay", "heat the cooling filter subtracts", ranges::kDecay, &EffectSettings::decay},
    {"--sparks", "spark attempts per frame", ranges::kSparkAttempts,
     &EffectSettings::sparkAttempts},
    {"--spread", "spark spread", ranges::kSparkSpread, &EffectSettings::sparkSpread},
    {"--min-radius", "spark minimum radius", ranges::kSparkMinRadius,
     &EffectSettings::sparkMinRadius},
    {"--lines", "line attempts per frame", ranges::kLineAttempts, &EffectSettings::lineAttempts},
    {"--line-size", "line length scale", ranges::kLineSize, &EffectSettings::lineSize},
    {"--line-life", "line lifetime in frames", ranges::kLineLife, &EffectSettings::lineLife},
    {"--outer-radius", "ring outer radius at cycle start", ranges::kRingRadius,
     &EffectSettings::ringOuterRadius},
    {"--inner-radius", "ring inner radius at cycle start", ranges::kRingRadius,
     &EffectSettings::ringInnerRadius},
    {"--outer-speed", "outer radius growth in fifths of a cell per frame", ranges::kRingSpeed,
     &EffectSettings::ringOuterSpeed},
    {"--inner-speed", "inner radius growth in fifths of a cell per frame", ranges::kRingSpeed,
     &EffectSettings::ringInnerSpeed},
    {"--density", "ring density in percent", ranges::kRingDensity, &EffectSettings::ringDensity},
    {"--width", "field width in cells", ranges::kFieldSize, &EffectSettings::fieldWidth},
    {"--height", "field height in cells", ranges::kFieldSize, &EffectSettings::fieldHeight},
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

std::string PaletteChoices() {
  std::string text;
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    if (!text.empty()) text += ", ";
    text += PaletteName(kind);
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

CommandLine Fail(std::string message) {
  CommandLine result;
  result.exitStatus = kBadInput;
  result.err = std::move(message);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& version) {
  const EffectSettings defaults;
  CLI::App app("Renders one loop of the fire animation into a BMP strip, frames side by side.",
               kProgram);
  app.set_version_flag("--version", std::string(kProgram) + " " + version);

  struct IntValue {
    const IntFlag* flag;
    std::string text;
    CLI::Option* option;
  };
  std::vector<IntValue> intValues;
  intValues.reserve(std::size(kIntFlags));
  for (const IntFlag& flag : kIntFlags) {
    IntValue& value = intValues.emplace_back(IntValue{&flag, {}, nullptr});
    const std::string help = std::string(flag.help) + " (" + RangeText(flag.range) + ", default " +
                             std::to_string(defaults.*flag.field) + ")";
    value.option = app.add_option(flag.name, value.text, help)->type_name("N");
  }
  std::vector<CLI::Option*> boolOptions;
  for (const BoolFlag& flag : kBoolFlags) boolOptions.push_back(app.add_flag(flag.name, flag.help));

  std::string paletteText = "fire";
  app.add_option("--palette", paletteText, "palette: " + PaletteChoices() + " (default fire)")
      ->type_name("NAME");
  std::string cycleText;
  CLI::Option* cycleOption = app.add_option("--cycle", cycleText,
                                            "cycle to record, as if saved during the one before (" +
                                                RangeText(kCycleRange) + ", default 2)")
                                 ->type_name("K");
  std::string output;
  app.add_option("-o,--output", output, "BMP file to write")->required()->type_name("FILE");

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

  RenderOptions options;
  for (const IntValue& value : intValues) {
    if (value.option->count() == 0) continue;
    const std::optional<int32_t> parsed = ParseInt(value.text, value.flag->range);
    if (!parsed) {
      return Fail(NotAllowed(value.flag->name, value.text,
                             "an integer in " + RangeText(value.flag->range)));
    }
    options.settings.*value.flag->field = *parsed;
  }
  for (size_t i = 0; i < std::size(kBoolFlags); ++i) {
    if (boolOptions[i]->count() > 0) options.settings.*kBoolFlags[i].field = kBoolFlags[i].value;
  }
  const std::optional<PaletteKind> palette = PaletteFromName(paletteText);
  if (!palette) return Fail(NotAllowed("--palette", paletteText, "one of " + PaletteChoices()));
  options.palette = *palette;
  if (cycleOption->count() > 0) {
    const std::optional<int32_t> cycle = ParseInt(cycleText, kCycleRange);
    if (!cycle) {
      return Fail(NotAllowed("--cycle", cycleText, "an integer in " + RangeText(kCycleRange)));
    }
    options.cycle = *cycle;
  }
  options.output = output;

  CommandLine result;
  result.render = std::move(options);
  return result;
}

}  // namespace torvelin
