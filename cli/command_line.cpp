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

#include "base/text_encoding.h"
#include "engine/engine.h"
#include "export/exporter.h"
#include "export/variants.h"
#include "io/atomic_write.h"
#include "io/same_file.h"
#include "palettes/palette_files.h"
#include "settings/palette_text.h"
#include "settings/preset.h"
#include "settings/shipped_presets.h"

namespace torvelin {

namespace {

constexpr const char* kProgram = "torvelin-render";
// Exit status for a refused command line; --help and --version take theirs from CLI11 instead.
constexpr int kBadInput = 2;

constexpr const char* kDescription =
    "Renders one loop of the fire animation into a sprite sheet (PNG or BMP), numbered PNG "
    "frames or a looping GIF.";

// This text promises behaviour that lives elsewhere: the order of flags around --preset is kept by
// LayerPreset, and the refusal of options outside their formats by AskedWhereItDoesNotApply. The
// GIF example is 100 / 15 = 6.67, rounded to 7 hundredths, and 100 / 7 = 14.3 frames per second.
constexpr const char* kFooter =
    "An export option applies to the formats named in [brackets] after its help and is refused "
    "with the others, at its default value too (a switch set to =false is the same as leaving it "
    "out). --transparent makes black fully transparent and gives every other colour "
    "the alpha of its brightest channel. GIF counts time in hundredths of a second, so a frame "
    "rate that does not divide 100 is rounded: 15 gives 7 cs (14.3 fps).\n"
    "--preset loads every setting and the palette from a file; flags given after it override "
    "it, flags given before it are overridden by the keys the file holds. --save-preset writes "
    "the resulting settings and palette; -o is then optional. A preset also holds its --loop "
    "mode and its --trim and --trim-margin. A flag given twice takes its last value, so a "
    "suggestion the renderer prints can be added to the end of the command.\n"
    "A palette is --palette NAME, --palette-file FILE or --palette-stops "
    "\"0:000000,128:ff4000,255:ffffc0\" (colours at heats, blended between); give only one. "
    "--save-palette writes the palette's 256 colours.\n";

// The whole text must be a decimal integer inside the range.
std::optional<int32_t> ParseInt(const std::string& text, SettingRange range) {
  // Parsed in 64 bits, so a number too big for int32_t still reaches the range test as itself; one
  // too big for 64 bits comes back as an error from from_chars.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so "12x" parses as 12 with ptr short of
  // the end and is refused here. It also takes no leading space or plus sign, so " 12" and "+12"
  // fail.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  if (value < range.min || value > range.max) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Where an option was last given on the command line; -1 if it was not.
std::ptrdiff_t LastPosition(const CLI::App& app, const CLI::Option* option) {
  // CLI11 lists options in the order they were met, repeats included. With "--frames 64 --preset p
  // --frames 32" the search from the end finds --frames at 2 and --preset at 1, so the flag counts
  // as given after the preset.
  const std::vector<CLI::Option*>& order = app.parse_order();
  for (std::ptrdiff_t i = std::ssize(order) - 1; i >= 0; --i) {
    if (order[static_cast<size_t>(i)] == option) return i;
  }
  return -1;
}

// One name a table-backed flag takes and the value it stands for.
struct NamedValue {
  // A view into the table the name came from, not a copy, so the table must outlive the list.
  std::string_view name;
  int32_t value;
};

// Enum values are flattened to int32_t so that one ReadChoice can serve every table; the caller
// casts the result back to the enum of the table it passed in.
template <class Row, size_t N, class Value>
std::vector<NamedValue> NamedValues(const Row (&table)[N], Value Row::*column) {
  std::vector<NamedValue> names;
  for (const Row& row : table) names.push_back({row.name, static_cast<int32_t>(row.*column)});
  return names;
}

// The same list for an export option's choice column, which gives its names and values by index
// through functions instead of table rows.
std::vector<NamedValue> NamedValues(const ChoiceColumn& choice) {
  std::vector<NamedValue> names;
  for (size_t i = 0; i < choice.count; ++i) names.push_back({choice.name(i), choice.value(i)});
  return names;
}

// Joins names in table order as "a, b or c", for both help and refusals, so a new table row shows
// up in both.
std::string NameList(const std::vector<NamedValue>& names) {
  std::vector<std::string_view> list;
  for (const NamedValue& named : names) list.push_back(named.name);
  return ChoiceList(list);
}

std::string Message(const std::string& text) {
  return ErrorLine(text);
}

// An empty value is put into words, since the message would otherwise show nothing between the
// flag and "is not allowed". Callers may also pass a phrase such as "an empty name" as the value.
std::string NotAllowed(std::string_view flag, const std::string& value,
                       const std::string& expected) {
  const std::string shown = value.empty() ? "an empty value" : value;
  return Message(std::string(flag) + ": " + shown + " is not allowed; expected " + expected);
}

// "restart", "one-shot", "crossfade" (keeping the frame count it had) or
// "crossfade:N".
std::optional<LoopChoice> ParseLoop(const std::string& text, LoopChoice base) {
  // Without a colon, find gives npos and substr takes the whole text as the mode. For
  // "crossfade:16" the colon is at 9, the mode is "crossfade" and "16" is parsed as the count.
  const size_t colon = text.find(':');
  const std::optional<LoopMode> mode = LoopModeFromName(text.substr(0, colon));
  if (!mode) return std::nullopt;
  base.mode = *mode;
  if (colon == std::string::npos) return base;
  // A count after any other mode, as in "restart:4", is refused instead of dropped. "crossfade:"
  // fails a little later, because ParseInt takes no empty text.
  if (*mode != LoopMode::Crossfade) return std::nullopt;
  const std::optional<int32_t> frames = ParseInt(text.substr(colon + 1), kCrossfadeFrames);
  if (!frames) return std::nullopt;
  base.crossfadeFrames = *frames;
  return base;
}

// Every form --loop takes: "restart, crossfade, crossfade:N (N in 1..128) or
// one-shot".
std::string LoopFormsText() {
  std::vector<std::string> forms;
  for (const LoopModeInfo& info : kLoopModes) {
    forms.emplace_back(info.name);
    if (info.mode == LoopMode::Crossfade) {
      forms.push_back(std::string(info.name) + ":N (N in " + RangeText(kCrossfadeFrames) + ")");
    }
  }
  const std::vector<std::string_view> names(forms.begin(), forms.end());
  return ChoiceList(names);
}

// The extensions of the formats, each once, in the table's order.
std::vector<std::string_view> FormatExtensions() {
  std::vector<std::string_view> extensions;
  // PNG sheets and PNG frames share ".png", so each extension is looked up in the list before it
  // is added.
  for (const FormatInfo& info : kExportFormats) {
    if (std::find(extensions.begin(), extensions.end(), info.extension) == extensions.end()) {
      extensions.push_back(info.extension);
    }
  }
  return extensions;
}

// Why the output's name does not fit the format, or empty. A name without an
// extension takes the format as it is.
std::string ExtensionProblem(const std::filesystem::path& output, const FormatInfo& format,
                             bool formatGiven) {
  // The comparison is made in lower case, so "OUT.PNG" fits a ".png" format, while the messages
  // show the extension as it was typed.
  const std::string extension = LowerCaseExtension(output);
  if (extension.empty() || output == "-" || extension == format.extension) return {};
  // With --format given, the name and the flag disagree and the message quotes both. Without it,
  // the format was derived from this very name, so a mismatch means that no format has the
  // extension.
  if (formatGiven) {
    return "--format " + std::string(format.name) + " writes " + std::string(format.extension) +
           " files, but -o " + output.string() + " ends in " + output.extension().string();
  }
  return "-o " + output.string() + ": " + output.extension().string() +
         " is not a format this program writes; expected " + ChoiceList(FormatExtensions()) +
         " (or give --format)";
}

// "--json": the flag that asks for a file beside the pictures.
std::string CompanionFlag(FileRole role) {
  // The role must be one that has a row in kCompanionFiles. The row says which export option asks
  // for the file, and that option's own row gives the flag to quote.
  const CompanionFileInfo* companion = RowWhere(kCompanionFiles, &CompanionFileInfo::role, role);
  return std::string(ExportRowOf(companion->asked).flag);
}

}  // namespace

std::string ErrorLine(const std::string& text) {
  return std::string(kProgram) + ": " + Printable(text) + "\n";
}

// A one-shot runs on until the field is black, so its length can't be told from the settings. The
// other modes give the frame setting, clamped to its range.
int32_t PlannedFrameCount(const RenderOptions& options) {
  if (options.loop.mode == LoopMode::OneShot) return kFrameCountUnknown;
  return RangeOf(&EffectSettings::frames).Clamp(options.settings.frames);
}

namespace {

struct Planned {
  std::filesystem::path path;
  std::string by;
};

// A file of the export with what asks for it: -o for the pictures, the
// companion's flag for a file beside them.
Planned PlannedBy(const RenderOptions& options, const std::filesystem::path& path, FileRole role) {
  return {path, IsPicture(role) ? "-o " + options.output.string() : CompanionFlag(role)};
}

std::string PlannedProblem(const RenderOptions& options, std::vector<Planned> planned);

}  // namespace

std::string OutputsProblem(const RenderOptions& options, int32_t frameCount) {
  std::vector<Planned> planned;
  if (!options.output.empty() && !options.toStandardOutput) {
    const auto files = ExportFileList(options.exportOptions, options.output,
                                      frameCount == kFrameCountUnknown ? 1 : frameCount);
    for (const PlannedFile& file : files) {
      // Frame files are named by a count not yet known: checked once rendered.
      if (file.role == FileRole::Frame && frameCount == kFrameCountUnknown) continue;
      planned.push_back(PlannedBy(options, file.path, file.role));
    }
  }
  return PlannedProblem(options, std::move(planned));
}

std::string OutputsProblem(const RenderOptions& options, const std::vector<ExportedFile>& files) {
  std::vector<Planned> planned;
  for (const ExportedFile& file : files) {
    planned.push_back(PlannedBy(options, file.path, file.role));
  }
  return PlannedProblem(options, std::move(planned));
}

namespace {

std::string PlannedProblem(const RenderOptions& options, std::vector<Planned> planned) {
  if (!options.savePreset.empty()) planned.push_back({options.savePreset, "--save-preset"});
  if (!options.savePalette.empty()) planned.push_back({options.savePalette, "--save-palette"});
  // Compared as the files they will become, whether or not they exist yet,
  // as the file system compares names (links, spellings, case).
  std::vector<NamedFile> outputs;
  for (const Planned& output : planned) outputs.push_back(LookUpName(output.path));
  std::vector<NamedFile> inputs;
  for (const RenderOptions::Input& input : options.inputs) inputs.push_back(LookUpName(input.path));
  for (size_t i = 0; i < planned.size(); ++i) {
    if (const std::string problem = OutputProblem(planned[i].path); !problem.empty()) {
      return planned[i].by + ": " + problem;
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
      if (SameFile(outputs[i], inputs[k])) {
        const std::string what =
            planned[i].by == "-o " + planned[i].path.string()
                ? planned[i].by + " names"
                : planned[i].by + " would write " + planned[i].path.string() + ", which is";
        return what + " the file " + options.inputs[k].by +
               " reads; a run never replaces a file it reads";
      }
    }
    for (size_t k = i + 1; k < planned.size(); ++k) {
      if (SameFile(outputs[i], outputs[k])) {
        return planned[k].by + " and " + planned[i].by + " would both write " +
               planned[k].path.string() + "; one run writes each file once";
      }
    }
  }
  return {};
}

// A flag whose value is read after parsing: its text and CLI11's record of it.
struct TextFlag {
  // CLI11 writes into this string through a reference taken when the flag is declared, so a
  // TextFlag must stay at its address from then on.
  std::string text;
  CLI::Option* option = nullptr;
  // Needs a declared flag, as option is null until then; the reader's constructor declares them
  // all before anything is read.
  bool Given() const { return option->count() > 0; }
};

// Reads a command line in phases: declare every flag from the tables, parse,
// read each value, check the combinations, then layer the preset and the
// flags around it by position. Each phase returns the message that ends the
// run, or empty.
class CommandLineReader {
 public:
  CommandLineReader(const std::string& version, const std::filesystem::path& programFolder)
      : app_(kDescription, kProgram), presetFolders_(ShippedPresetCandidates(programFolder)) {
    // A flag given twice takes its last value, so that a suggestion can be
    // added to the end of the command that drew it.
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_.set_version_flag("--version", std::string(kProgram) + " " + version);
    app_.footer(kFooter);
    DeclareSettings();
    DeclarePaletteAndCycle();
    DeclareExport();
    DeclareFiles();
  }

  CommandLine Run(const std::vector<std::string>& args) {
    // "--frames=" would otherwise swallow the next argument or read as on.
    for (const std::string& arg : args) {
      if (arg.size() > 3 && arg.starts_with("--") && arg.ends_with("=")) {
        return Fail(Message(arg.substr(0, arg.size() - 1) +
                            ": an empty value is not allowed; give one after = or leave the "
                            "flag out"));
      }
    }
    // CLI11 takes the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
      app_.parse(reversed);
    } catch (const CLI::Success& e) {
      preset_.option->description(PresetHelp(ShippedPresetsText()));
      std::ostringstream out;
      std::ostringstream err;
      CommandLine result;
      result.exitStatus = app_.exit(e, out, err);
      result.out = out.str();
      result.err = err.str();
      return result;
    } catch (const CLI::ParseError& e) {
      return Fail(Message(std::string(e.what()) + "; see --help"));
    }
    for (const auto phase : {&CommandLineReader::ReadSettings, &CommandLineReader::ReadPalette,
                             &CommandLineReader::ReadLoopAndCycle, &CommandLineReader::ReadFiles,
                             &CommandLineReader::ReadExport, &CommandLineReader::CheckCombinations,
                             &CommandLineReader::ReadPack, &CommandLineReader::LayerPreset}) {
      if (std::string problem = (this->*phase)(); !problem.empty()) return Fail(problem);
    }
    CommandLine result;
    result.render = std::move(options_);
    return result;
  }

 private:
  // A change to the preset, applied before or after --preset by position.
  struct Change {
    // Identifies the flag, so that LayerPreset can look up where it was last given.
    const CLI::Option* option;
    std::function<void(Preset&)> apply;
  };

  static CommandLine Fail(std::string message) {
    CommandLine result;
    result.exitStatus = kBadInput;
    result.err = std::move(message);
    return result;
  }

  // ---- Declaring: one flag per row of the settings and export tables.

  CLI::Option* AddValue(TextFlag& flag, std::string_view name, const std::string& help,
                        std::string_view valueName) {
    // The value is taken as text, so CLI11 does no conversion and a bad number is reported by
    // ReadNumber in this program's own words.
    flag.option =
        app_.add_option(std::string(name), flag.text, help)->type_name(std::string(valueName));
    return flag.option;
  }

  static std::string NumberHelp(std::string_view help, SettingRange range,
                                const std::string& defaultText) {
    return std::string(help) + " (" + RangeText(range) + ", default " + defaultText + ")";
  }

  void DeclareSettings() {
    const EffectSettings defaults;
    // Sized once, before any flag is declared: AddValue hands CLI11 references into these
    // elements, and a later growth would move them.
    settingFlags_.resize(std::size(kSettingRows));
    // "--clear=false" is read as off, like leaving the switch out.
    settingSwitches_.reset(new bool[std::size(kSettingRows)]());
    // Row i, flag i and switch i belong together; the reading and checking loops rely on the same
    // index.
    for (size_t i = 0; i < std::size(kSettingRows); ++i) {
      const SettingRow& row = kSettingRows[i];
      if (row.IsNumber()) {
        AddValue(settingFlags_[i], row.flag,
                 NumberHelp(row.help, row.range, std::to_string(defaults.*row.number)), "N");
      } else {
        // A plain bool array is used because add_flag needs a real bool to refer to, which
        // vector<bool> can't give.
        settingFlags_[i].option = app_.add_flag(std::string(row.flag), settingSwitches_[i])
                                      ->description(std::string(row.help));
      }
    }
  }

  void DeclarePaletteAndCycle() {
    AddValue(palette_, "--palette",
             "palette: " + NameList(NamedValues(kPaletteChoices, &PaletteChoice::kind)) +
                 " (default fire)",
             "NAME");
    AddValue(paletteFile_, "--palette-file",
             "palette from a file: " + PaletteExtensionsText() +
                 " (256 colours one per heat; fewer spread evenly from heat 0 to 255)",
             "FILE");
    AddValue(paletteStops_, "--palette-stops",
             "palette from colour stops HEAT:RRGGBB, comma-separated, heats rising in 0..255, "
             "blended linearly between them",
             "STOPS");
    AddValue(savePalette_, "--save-palette",
             "save the palette's 256 colours by extension: " + PaletteExtensionsText() +
                 " (a 256 x 1 strip)",
             "FILE");
    AddValue(cycle_, "--cycle",
             "cycle to record, as if saved during the one before (" + RangeText(kCycleRange) +
                 ", default 2)",
             "K");
    AddValue(variants_, "--variants",
             "variants of the effect on one sheet, each an animation NAME_0, NAME_1 ... of its "
             "own: variant k takes the seed plus k (" +
                 RangeText(kVariantCounts) + ", default 1; needs a sheet and --json or --godot)",
             "N");
    pack_.option = app_.add_option("--pack", packTexts_,
                                   "several presets (files or shipped names) on one packed PNG "
                                   "sheet, each an animation named after it with its own "
                                   "settings, palette, frame rate and loop (at least 2; needs "
                                   "--json or --godot)")
                       ->type_name("PRESET...")
                       ->expected(1, -1)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }

  void DeclareExport() {
    AddValue(format_, "--format",
             "output format: " + NameList(NamedValues(kExportFormats, &FormatInfo::format)) +
                 " (default from the output's extension " + ChoiceList(FormatExtensions()) +
                 ", else png); png-frames writes NAME_00.png, NAME_01.png ... beside NAME.png",
             "FORMAT");
    const ExportOptions defaults;
    exportFlags_.resize(std::size(kExportOptionRows));
    exportSwitches_.reset(new bool[std::size(kExportOptionRows)]());
    for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
      const ExportOptionRow& row = kExportOptionRows[i];
      std::string help(row.help);
      if (row.IsNumber()) {
        help = NumberHelp(row.help, row.range,
                          row.defaultText.empty() ? std::to_string(defaults.*row.number)
                                                  : std::string(row.defaultText));
      } else if (row.IsChoice()) {
        const std::vector<NamedValue> names = NamedValues(*row.choice);
        help += ": " + NameList(names) + " (default " +
                std::string(row.choice->NameOf(row.choice->get(defaults))) + ")";
      } else if (row.IsText() && !(defaults.*row.text).empty()) {
        help += " (default " + defaults.*row.text + ")";
      }
      if (row.scope != OptionScope::EveryFormat) help += " [" + FormatsWhere(row.scope) + "]";
      if (row.IsToggle()) {
        exportFlags_[i].option =
            app_.add_flag(std::string(row.flag), exportSwitches_[i])->description(help);
      } else {
        AddValue(exportFlags_[i], row.flag, help, row.valueName);
      }
    }
    AddValue(loop_, "--loop",
             "how the exported cycle ends: restart (as it plays), crossfade[:N] (blends N frames "
             "past its end into its start; N in " +
                 RangeText(kCrossfadeFrames) + ", at most the frame count, default " +
                 std::to_string(LoopChoice{}.crossfadeFrames) +
                 "), one-shot (runs on until the field is black; the metadata, the Godot "
                 "resource and a GIF then play it once) (default restart)",
             "MODE");
  }

  void DeclareFiles() {
    AddValue(preset_, "--preset", PresetHelp("the names --help lists"), "FILE|NAME");
    AddValue(savePreset_, "--save-preset",
             "save the settings and palette, with every flag applied, as a preset file", "FILE");
    output_.option = app_.add_option("-o,--output", output_.text,
                                     "file to write (for png-frames, the name pattern)")
                         ->type_name("FILE");
  }

  static std::string PresetHelp(const std::string& names) {
    return "load settings and palette from a shipped preset or a preset file: a bare name "
           "(letters, digits, - and _ only) is a shipped preset, ./NAME or any other path reads "
           "a file; the shipped presets: " +
           names;
  }

  // The names --preset takes, looked up only when the help is shown.
  std::string ShippedPresetsText() const {
    const std::filesystem::path folder = FirstPresetFolder(presetFolders_);
    if (folder.empty()) return "none found beside the program";
    const std::vector<std::string> names = PresetNames(folder);
    const std::vector<std::string_view> shown(names.begin(), names.end());
    return ChoiceList(shown, ListEnd::Comma);
  }

  // ---- Reading: every value checked before anything is applied.

  // The value a table-backed flag names, or the message listing the names.
  static std::optional<int32_t> ReadChoice(std::string_view flag, const std::string& text,
                                           const std::vector<NamedValue>& names,
                                           std::string& problem) {
    // Names must match exactly, including case. problem is written only on failure, so callers
    // test the returned optional.
    for (const NamedValue& named : names) {
      if (named.name == text) return named.value;
    }
    problem = NotAllowed(flag, text, "one of " + NameList(names));
    return std::nullopt;
  }

  static std::optional<int32_t> ReadNumber(std::string_view flag, const std::string& text,
                                           SettingRange range, std::string& problem) {
    const std::optional<int32_t> parsed = ParseInt(text, range);
    if (!parsed) problem = NotAllowed(flag, text, "an integer in " + RangeText(range));
    return parsed;
  }

  std::string ReadSettings() {
    std::string problem;
    for (size_t i = 0; i < std::size(kSettingRows); ++i) {
      // A flag that was not given queues no change, which lets the preset's value or the default
      // stand.
      if (!settingFlags_[i].Given()) continue;
      const SettingRow& row = kSettingRows[i];
      if (row.IsNumber()) {
        const std::optional<int32_t> value =
            ReadNumber(row.flag, settingFlags_[i].text, row.range, problem);
        if (!value) return problem;
        // The value is copied into the change but the row is held by reference, which is fine
        // because it belongs to the settings table and not to this loop.
        changes_.push_back({settingFlags_[i].option,
                            [&row, v = *value](Preset& p) { p.settings.*row.number = v; }});
      } else {
        // flagTurns is the value the bare switch stands for. For a switch that turns something off
        // it is false, so the bare flag stores false and "=false" stores true. Either way a change
        // is queued, so after --preset it overrides what the file holds.
        const bool value = settingSwitches_[i] ? row.flagTurns : !row.flagTurns;
        changes_.push_back({settingFlags_[i].option,
                            [&row, value](Preset& p) { p.settings.*row.toggle = value; }});
      }
    }
    return {};
  }

  std::string ReadPalette() {
    std::string problem;
    if (palette_.Given()) {
      const auto kind = ReadChoice("--palette", palette_.text,
                                   NamedValues(kPaletteChoices, &PaletteChoice::kind), problem);
      if (!kind) return problem;
      changes_.push_back({palette_.option, [kind = static_cast<PaletteKind>(*kind)](Preset& p) {
                            p.palette = kind;
                          }});
    }
    try {
      if (paletteFile_.Given()) {
        // Loaded now and copied into the change, so a bad file is refused here and the layering
        // step has nothing left to read. Two palette flags given together are refused later, in
        // CheckCombinations.
        CustomPalette custom = LoadPaletteFile(paletteFile_.text);
        changes_.push_back({paletteFile_.option, [custom](Preset& p) { p.palette = custom; }});
      }
    } catch (const PaletteError& e) {
      return Message(std::string("--palette-file: ") + e.what());
    }
    try {
      if (paletteStops_.Given()) {
        // Parsed before the change is queued, so an error in the list is reported under this
        // flag's name.
        CustomPalette custom{ParseStopList(paletteStops_.text), {}};
        changes_.push_back({paletteStops_.option, [custom](Preset& p) { p.palette = custom; }});
      }
    } catch (const PaletteError& e) {
      return Message(std::string("--palette-stops: ") + e.what());
    }
    return {};
  }

  std::string ReadLoopAndCycle() {
    if (loop_.Given()) {
      if (!ParseLoop(loop_.text, LoopChoice{})) {
        return NotAllowed("--loop", loop_.text, LoopFormsText());
      }
      changes_.push_back(
          {loop_.option, [text = loop_.text](Preset& p) { p.loop = *ParseLoop(text, p.loop); }});
    }
    if (cycle_.Given()) {
      std::string problem;
      const std::optional<int32_t> cycle = ReadNumber("--cycle", cycle_.text, kCycleRange, problem);
      if (!cycle) return problem;
      options_.cycle = *cycle;
    }
    if (variants_.Given()) {
      std::string problem;
      const std::optional<int32_t> variants =
          ReadNumber("--variants", variants_.text, kVariantCounts, problem);
      if (!variants) return problem;
      options_.variants = *variants;
    }
    return {};
  }

  // Several variants are animations of one sheet's metadata.
  std::string VariantsProblem() const {
    if (options_.variants == 1) return {};
    const ExportOptions& exported = options_.exportOptions;
    if (InfoOf(exported.format).kind != FormatKind::Sheet) {
      return Message("--variants is not allowed with format " +
                     std::string(InfoOf(exported.format).name) + "; expected " +
                     FormatsWhere(OptionScope::Sheets));
    }
    if (!exported.json && !exported.godot) {
      return Message("--variants is not allowed without --json or --godot");
    }
    return {};
  }

  std::string ReadFiles() {
    if (!output_.Given() && !savePreset_.Given() && !savePalette_.Given()) {
      return Message(
          "--output is required unless --save-preset or --save-palette is given; see --help");
    }
    if (output_.Given() && output_.text.empty()) {
      return NotAllowed("--output", "an empty name", "a file name, or - for standard output");
    }
    if (savePreset_.Given() && (savePreset_.text.empty() || savePreset_.text == "-")) {
      return NotAllowed("--save-preset", savePreset_.text.empty() ? "an empty name" : "-",
                        "a file name");
    }
    if (savePalette_.Given() && !PaletteFormatFromPath(savePalette_.text)) {
      return NotAllowed("--save-palette", savePalette_.text,
                        "a file name ending in " + PaletteExtensionsText());
    }
    options_.output = output_.text;
    options_.toStandardOutput = output_.text == "-";
    options_.savePreset = savePreset_.text;
    options_.savePalette = savePalette_.text;
    if (preset_.Given() && preset_.text.empty()) {
      return NotAllowed("--preset", "an empty name", "a shipped preset's name or a preset file");
    }
    if (preset_.Given()) {
      try {
        presetPath_ = ResolvePresetArgument(preset_.text, presetFolders_);
      } catch (const PresetError& e) {
        return Message(std::string("--preset: ") + e.what());
      }
      options_.inputs.push_back({presetPath_, "--preset"});
    }
    if (paletteFile_.Given()) options_.inputs.push_back({paletteFile_.text, "--palette-file"});
    return {};
  }

  std::string ReadExport() {
    ExportOptions& exported = options_.exportOptions;
    // The name's extension gives the starting format, which --format then overrides. Whether the
    // two agree is checked later by ExtensionProblem.
    exported.format = FormatFromPath(output_.text);
    std::string problem;
    if (format_.Given()) {
      const auto format = ReadChoice("--format", format_.text,
                                     NamedValues(kExportFormats, &FormatInfo::format), problem);
      if (!format) return problem;
      exported.format = static_cast<ExportFormat>(*format);
    }
    for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
      const ExportOptionRow& row = kExportOptionRows[i];
      const TextFlag& flag = exportFlags_[i];
      if (row.IsToggle()) {
        // Assigned even when the flag is missing, since the switch is then false.
        exported.*row.toggle = exportSwitches_[i];
        // Trimming is part of a preset too, layered with it by position:
        // --trim=false turns a preset's trimming off.
        if (row.toggle == &ExportOptions::trim && flag.Given()) {
          changes_.push_back(
              {flag.option, [on = exported.trim](Preset& p) { p.trim.enabled = on; }});
        }
        continue;
      }
      if (!flag.Given()) continue;
      if (row.IsNumber()) {
        const std::optional<int32_t> value = ReadNumber(row.flag, flag.text, row.range, problem);
        if (!value) return problem;
        exported.*row.number = *value;
      } else if (row.IsChoice()) {
        const std::optional<int32_t> value =
            ReadChoice(row.flag, flag.text, NamedValues(*row.choice), problem);
        if (!value) return problem;
        row.choice->set(exported, *value);
      } else {
        // What is left is a text option, whose value is taken as typed; any rule on it is up to
        // ExportOptionsProblem.
        exported.*row.text = flag.text;
      }
      // Stored in both places: the value in exported serves the checks on the command line, and
      // the queued change takes part in the layering that decides the final margin.
      if (row.number == &ExportOptions::trimMargin) {
        changes_.push_back(
            {flag.option, [margin = exported.trimMargin](Preset& p) { p.trim.margin = margin; }});
      }
    }
    return {};
  }

  // ---- Checking the combinations.

  std::string CheckCombinations() {
    // One palette at a time: which of two would win is not obvious.
    const std::pair<const char*, const TextFlag*> palettes[] = {
        {"--palette", &palette_},
        {"--palette-file", &paletteFile_},
        {"--palette-stops", &paletteStops_}};
    // Compares each pair once, and the message names the two flags that clash.
    for (size_t i = 0; i < std::size(palettes); ++i) {
      for (size_t j = i + 1; j < std::size(palettes); ++j) {
        if (palettes[i].second->Given() && palettes[j].second->Given()) {
          return Message(std::string(palettes[i].first) + " and " + palettes[j].first +
                         " are not allowed together; expected one palette");
        }
      }
    }
    // A switch that turns a source off contradicts the flags that tune it.
    for (size_t i = 0; i < std::size(kSettingRows); ++i) {
      const SettingRow& off = kSettingRows[i];
      // Keeps only switches that turn something off and were really turned on. "=false" leaves the
      // source running, so it contradicts nothing.
      if (off.IsNumber() || off.flagTurns || !settingFlags_[i].Given() || !settingSwitches_[i]) {
        continue;
      }
      for (size_t k = 0; k < std::size(kSettingRows); ++k) {
        const SettingRow& other = kSettingRows[k];
        // Flags that share a presetGroup with the switch describe the source it turns off, so
        // giving one of them alongside it is refused.
        if (k == i || other.presetGroup != off.presetGroup || !settingFlags_[k].Given()) continue;
        return Message(std::string(off.flag) + " and " + std::string(other.flag) +
                       " contradict each other: with " + std::string(off.flag) + ", " +
                       std::string(other.flag) + " has no effect");
      }
    }
    const ExportOptions& exported = options_.exportOptions;
    // The margin needs trimming, which a preset may turn on: checked once
    // it is layered.
    ExportOptions withoutMargin = exported;
    // Back at its default, the margin can't trip this check while it is still unknown whether a
    // preset turns trimming on.
    withoutMargin.trimMargin = ExportOptions{}.trimMargin;
    if (const std::string problem = ExportOptionsProblem(withoutMargin); !problem.empty()) {
      return Message(problem);
    }
    if (const std::string problem = AskedWhereItDoesNotApply(); !problem.empty()) {
      return Message(problem);
    }
    // These checks come after ReadExport has settled the format and use that result, whether it
    // came from --format or from the output's extension.
    const FormatInfo& format = InfoOf(exported.format);
    if (options_.toStandardOutput && format.kind == FormatKind::Sequence) {
      return Message("-o - is not allowed with format " + std::string(format.name) +
                     ": it writes one file per frame");
    }
    if (options_.toStandardOutput && (exported.json || exported.godot)) {
      return Message(std::string(exported.json ? "--json" : "--godot") +
                     " is not allowed with -o -: standard output takes one file");
    }
    const std::string problem = ExtensionProblem(options_.output, format, format_.Given());
    return problem.empty() ? problem : Message(problem);
  }

  // Whether the user asked for an export option: a value given, even the
  // default, or a switch turned on (set to false, it is left out).
  bool Asked(const ExportOptionRow& row) const {
    // The index comes from the row's address, so the argument must be a row of kExportOptionRows
    // itself; a copy would give a meaningless index.
    const size_t i = static_cast<size_t>(&row - kExportOptionRows);
    return exportFlags_[i].Given() && (!row.IsToggle() || exportSwitches_[i]);
  }

  static const ExportOptionRow& TrimMarginRow() { return ExportRowOf(&ExportOptions::trimMargin); }

  // An option asked for where it does not apply is refused, not ignored,
  // at its default value too.
  std::string AskedWhereItDoesNotApply() const {
    const ExportOptions& exported = options_.exportOptions;
    const FormatInfo& format = InfoOf(exported.format);
    // The format is checked before the option's other needs, so an option that is wrong on both
    // counts is reported for the format.
    for (const ExportOptionRow& row : kExportOptionRows) {
      if (!Asked(row)) continue;
      if (!Applies(row.scope, format)) {
        return std::string(row.flag) + " is not allowed with format " + std::string(format.name) +
               "; expected " + FormatsWhere(row.scope);
      }
      // The margin is left out here because trimming may still come from the preset; LayerPreset
      // makes that check once the answer is known.
      if (&row != &TrimMarginRow() && row.needs.met != nullptr && !row.needs.met(exported)) {
        return std::string(row.flag) + " is not allowed without " + std::string(row.needs.what);
      }
    }
    return {};
  }

  // ---- --pack: each preset is rendered as it is, only the export's
  // options and the cycle apply to all.

  // The first flag given that --pack cannot take, if any, and why.
  std::pair<std::string, std::string> FlagRefusedByPack() const {
    const std::string own = "each preset holds its own settings, palette and loop";
    const std::pair<const char*, const TextFlag*> refused[] = {{"--preset", &preset_},
                                                               {"--variants", &variants_},
                                                               {"--palette", &palette_},
                                                               {"--palette-file", &paletteFile_},
                                                               {"--palette-stops", &paletteStops_},
                                                               {"--loop", &loop_},
                                                               {"--save-preset", &savePreset_},
                                                               {"--save-palette", &savePalette_}};
    for (const auto& [name, flag] : refused) {
      if (flag->Given()) return {name, own};
    }
    for (const TextFlag& flag : settingFlags_) {
      if (flag.Given()) return {flag.option->get_name(), own};
    }
    // The packer lays the sheet out, to the size its frames take.
    for (const ExportOptionRow* row :
         {&ExportRowOf(
              kChoiceOf<SheetLayout, &ExportOptions::layout, kSheetLayouts, &LayoutInfo::layout>),
          &ExportRowOf(&ExportOptions::columns), &ExportRowOf(&ExportOptions::extrude),
          &ExportRowOf(&ExportOptions::powerOfTwo)}) {
      if (Asked(*row)) return {std::string(row->flag), "the packer places every frame"};
    }
    if (options_.exportOptions.split) {
      return {"--split", "the presets are packed on one sheet; raise --max-size"};
    }
    if (options_.exportOptions.indexed) return {"--indexed", "the presets' palettes differ"};
    return {};
  }

  std::string ReadPack() {
    if (pack_.option->count() == 0) return {};
    if (const auto [flag, why] = FlagRefusedByPack(); !flag.empty()) {
      return Message(flag + " is not allowed with --pack; " + why);
    }
    if (packTexts_.size() < 2) {
      return Message("--pack needs at least 2 presets; " + std::to_string(packTexts_.size()) +
                     " given");
    }
    const ExportOptions& exported = options_.exportOptions;
    if (exported.format != ExportFormat::Png) {
      return Message("--pack is not allowed with format " +
                     std::string(InfoOf(exported.format).name) + "; expected png");
    }
    if (options_.toStandardOutput) return NotAllowed("--output", "-", "a file name with --pack");
    if (!exported.json && !exported.godot) {
      return Message("--pack is not allowed without --json or --godot");
    }
    for (const std::string& text : packTexts_) {
      if (text.empty()) {
        return NotAllowed("--pack", "an empty name", "a shipped preset's name or a preset file");
      }
      try {
        const std::filesystem::path path = ResolvePresetArgument(text, presetFolders_);
        Preset preset = LoadPreset(path);
        const std::string name = path.stem().string();
        for (const RenderOptions::PackedPreset& other : options_.pack) {
          if (other.name == name) {
            return Message("--pack: two presets are named " + name +
                           "; each animation takes its preset's name");
          }
        }
        if (const std::string problem = SettingsProblem(preset.settings); !problem.empty()) {
          return Message("--pack: " + path.string() + ": " + problem);
        }
        // One anchor serves every animation of the sheet: --anchor's.
        if (!preset.anchor.empty() && !Asked(ExportRowOf(&ExportOptions::anchor))) {
          return Message("--pack: " + path.string() + ": the preset holds the anchor " +
                         preset.anchor +
                         "; a packed sheet has one anchor for all its "
                         "animations: give it with --anchor");
        }
        options_.pack.push_back({name, std::move(preset)});
        options_.inputs.push_back({path, "--pack"});
      } catch (const PresetError& e) {
        return Message(std::string("--pack: ") + e.what());
      }
    }
    return {};
  }

  // ---- Layering: flags before --preset, the preset, flags after it.

  std::string LayerPreset() {
    Preset preset;
    const std::ptrdiff_t presetAt = LastPosition(app_, preset_.option);
    for (const Change& change : changes_) {
      if (LastPosition(app_, change.option) < presetAt) change.apply(preset);
    }
    if (preset_.Given()) {
      try {
        preset = LoadPreset(presetPath_, preset);
      } catch (const PresetError& e) {
        return Message(std::string("--preset: ") + e.what());
      }
    }
    for (const Change& change : changes_) {
      if (LastPosition(app_, change.option) > presetAt) change.apply(preset);
    }
    // A margin needs trimming, whoever turned it on; without trimming a
    // margin means nothing.
    if (!preset.trim.enabled) {
      if (Asked(TrimMarginRow())) {
        return Message(std::string(TrimMarginRow().flag) + " is not allowed without " +
                       std::string(TrimMarginRow().needs.what));
      }
      preset.trim.margin = TrimChoice{}.margin;
    }
    options_.settings = preset.settings;
    options_.palette = preset.palette;
    options_.loop = preset.loop;
    options_.trim = preset.trim;
    // The preset's trimming serves the formats it applies to: a GIF of a
    // trimmed preset keeps its frames whole (trimming asked for on the
    // command line was held to the rules like any option).
    ExportOptions& exported = options_.exportOptions;
    exported.trim = preset.trim.enabled &&
                    Applies(ExportRowOf(&ExportOptions::trim).scope, InfoOf(exported.format));
    exported.trimMargin = exported.trim ? preset.trim.margin : ExportOptions{}.trimMargin;
    // --anchor, even an empty one, else the preset's, which serves the
    // exports with metadata.
    const ExportOptionRow& anchorRow = ExportRowOf(&ExportOptions::anchor);
    if (Asked(anchorRow)) preset.anchor = exported.anchor;
    options_.anchor = preset.anchor;
    exported.anchor = Applies(anchorRow, exported) ? preset.anchor : std::string();
    // The settings and the loop must render, also when they are only saved.
    if (const std::string problem = SettingsProblem(options_.settings); !problem.empty()) {
      return Message(problem);
    }
    const int32_t frames = RangeOf(&EffectSettings::frames).Clamp(options_.settings.frames);
    if (const std::string problem = LoopProblem(options_.loop, frames); !problem.empty()) {
      return Message(problem);
    }
    if (const std::string problem = VariantsProblem(); !problem.empty()) return problem;
    // A one-shot's length is known only once rendered; the renderer checks
    // its frame files then, before writing anything.
    if (const std::string problem = OutputsProblem(options_, PlannedFrameCount(options_));
        !problem.empty()) {
      return Message(problem);
    }
    return SavedFilesProblem();
  }

  // A preset or palette file is written only if it loads again: a long
  // palette name can make either larger than a file that is read may be.
  std::string SavedFilesProblem() const {
    if (!options_.savePreset.empty()) {
      try {
        SavablePresetText(
            {options_.settings, options_.palette, options_.loop, options_.trim, options_.anchor});
      } catch (const PresetError& e) {
        return Message("--save-preset: " + options_.savePreset.string() + ": " + e.what());
      }
    }
    if (!options_.savePalette.empty()) {
      try {
        SavablePaletteFile(MakePalette(options_.palette),
                           *PaletteFormatFromPath(options_.savePalette),
                           PaletteDisplayName(options_.palette));
      } catch (const PaletteError& e) {
        return Message("--save-palette: " + options_.savePalette.string() + ": " + e.what());
      }
    }
    return {};
  }

  CLI::App app_;
  std::vector<TextFlag> settingFlags_;
  std::unique_ptr<bool[]> settingSwitches_;
  std::vector<TextFlag> exportFlags_;
  std::unique_ptr<bool[]> exportSwitches_;
  TextFlag palette_, paletteFile_, paletteStops_, savePalette_, cycle_, variants_;
  TextFlag format_, loop_;
  TextFlag preset_, savePreset_, output_, pack_;
  std::vector<std::string> packTexts_;
  std::vector<std::filesystem::path> presetFolders_;
  // The file --preset names, its name resolved.
  std::filesystem::path presetPath_;

  // Filled in the order the phases read the flags, not in command-line order; the position is
  // looked up when a change is applied.
  std::vector<Change> changes_;
  RenderOptions options_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& version,
                             const std::filesystem::path& programFolder) {
  CommandLineReader reader(version, programFolder);
  return reader.Run(args);
}

}  // namespace torvelin
