#include "web/web_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "export/export_files.h"
#include "export/export_formats.h"
#include "export/exporter.h"
#include "palettes/palette_file_read.h"
#include "palettes/palette_files.h"
#include "render/palette.h"
#include "session/export_setup.h"
#include "settings/frame_time.h"
#include "settings/heaviest_settings.h"
#include "settings/loop_mode.h"
#include "settings/palette_text.h"

namespace torvelin::web {

namespace {

using Json = nlohmann::ordered_json;

// The table is constexpr, so both views refer to text that lives as long as the program.
struct BuiltinPreset {
  std::string_view name;
  std::string_view json;
};

// The shipped presets/*.json, read when the program is built.
constexpr BuiltinPreset kBuiltinPresets[] = {
#include "builtin_presets.inc"
};

// Joins group and key with a dot, so "filter" and "decay" give "filter.decay". The settings table
// publishes this form and RowWithKey compares against it, so a change here changes both sides
// together.
std::string SettingKey(const SettingRow& row) {
  return std::string(row.presetGroup) + "." + std::string(row.presetKey);
}

// The caption of a setting's control on the page, which its messages name:
// the window's caption that its help begins with ("Decay: heat the ..."), or
// "Sparks on" for a toggle whose flag switches it off.
std::string PageCaption(const SettingRow& row) {
  const std::string_view help = row.help;
  std::string text = !row.IsNumber() && !row.flagTurns
                         ? std::string(row.presetGroup) + " on"
                         : std::string(help.substr(0, help.find(": ")));
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// "2.5", "1000000000000": a number as the user typed it.
std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// What a setting's box takes, for its messages.
std::string AllowedText(const SettingRow& row) {
  if (!row.IsNumber()) return "expected on or off";
  return "expected a whole number from " + std::to_string(row.range.min) + " to " +
         std::to_string(row.range.max);
}

// Returns a pointer to the table's own row, not a copy, or nullptr for an unknown key, which the
// caller must test before use.
const SettingRow* RowWithKey(std::string_view key) {
  for (const SettingRow& row : kSettingRows) {
    if (SettingKey(row) == key) return &row;
  }
  return nullptr;
}

// An option's value in the page's JSON: a number, a bool, a choice's name
// or text, as its row says.
Json OptionValue(const ExportOptionRow& row, const ExportOptions& options) {
  // The row's kind decides which of its member pointers may be followed; text is what remains when
  // the other three tests fail. A choice is given by name, the same form ReadOption takes back.
  if (row.IsNumber()) return options.*row.number;
  if (row.IsToggle()) return options.*row.toggle;
  if (row.IsChoice()) return std::string(row.choice->NameOf(row.choice->get(options)));
  return options.*row.text;
}

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Because this never returns, callers can use a value straight after the check that guards it, as
// ExportRequestFromJson does when it dereferences an optional format. It has to keep throwing for
// those lines to hold.
[[noreturn]] void Refuse(const std::string& what) {
  throw ExportOptionError(what);
}

int32_t IntegerAt(const Json& value, const std::string& key) {
  // The test is on how the JSON number is written: 16 passes, while 16.0 is parsed as a
  // floating-point value and refused.
  if (!value.is_number_integer()) Refuse(key + ": expected a whole number");
  // Reading 64 bits first lets 2147483648 be seen and refused by its own value; narrowing at once
  // would turn it into -2147483648.
  const auto number = value.get<int64_t>();
  if (number < INT32_MIN || number > INT32_MAX) {
    Refuse(key + ": " + std::to_string(number) + " is not a 32-bit whole number");
  }
  return static_cast<int32_t>(number);
}

std::string TextAt(const Json& value, const std::string& key) {
  // Without this test the JSON library would throw its own type error, which does not name the
  // key.
  if (!value.is_string()) Refuse(key + ": expected text");
  return value.get<std::string>();
}

void ReadOption(const ExportOptionRow& row, const Json& value, ExportOptions& options) {
  const std::string key(row.flag);
  if (row.IsNumber()) {
    options.*row.number = IntegerAt(value, key);
  } else if (row.IsToggle()) {
    if (!value.is_boolean()) Refuse(key + ": expected true or false");
    options.*row.toggle = value.get<bool>();
  } else if (row.IsChoice()) {
    const std::string name = TextAt(value, key);
    // Names must match exactly, and the value is stored through the row's setter rather than a
    // member pointer. The return on a match is what keeps the refusal below for names that match
    // nothing.
    for (size_t i = 0; i < row.choice->count; ++i) {
      if (row.choice->name(i) == name) {
        row.choice->set(options, row.choice->value(i));
        return;
      }
    }
    std::string allowed;
    for (size_t i = 0; i < row.choice->count; ++i) {
      allowed += (i == 0 ? "" : ", ") + std::string(row.choice->name(i));
    }
    Refuse(key + ": \"" + name + "\" is not allowed; expected " + allowed);
  } else {
    options.*row.text = TextAt(value, key);
  }
}

// Browsers and file systems refuse names much past 255 bytes, with room
// left for "_00.png" and the like.
constexpr size_t kMaxFileNameBytes = 200;

// A file name for the downloads: a name alone, no folder.
std::string CheckedName(const std::string& name) {
  if (name.size() > kMaxFileNameBytes) {
    Refuse("file name of " + std::to_string(name.size()) + " bytes is too long; at most " +
           std::to_string(kMaxFileNameBytes) + " are allowed");
  }
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:*?\"<>|") != std::string::npos) {
    Refuse("file name \"" + name +
           "\" is not allowed; expected a name without / \\ : * ? \" < > |");
  }
  return name;
}

}  // namespace

std::string SettingsTableJson() {
  const EffectSettings defaults;
  Json rows = Json::array();
  for (const SettingRow& row : kSettingRows) {
    Json out;
    out["key"] = SettingKey(row);
    out["kind"] = row.IsNumber() ? "number" : "toggle";
    out["caption"] = PageCaption(row);
    out["help"] = row.help;
    out["flag"] = row.flag;
    out["control"] = row.control;
    out["takesEffect"] = RowOf(kTakesEffect, row.takesEffect).name;
    if (row.IsNumber()) {
      out["min"] = row.range.min;
      out["max"] = row.range.max;
      out["step"] = row.step;
      out["default"] = defaults.*row.number;
    } else {
      // An on/off flag that turns something off ("--no-sparks") names the
      // opposite of the setting.
      out["flagTurns"] = row.flagTurns;
      out["default"] = defaults.*row.toggle;
    }
    rows.push_back(std::move(out));
  }
  Json palettes = Json::array();
  for (const PaletteChoice& choice : kPaletteChoices) palettes.push_back(choice.name);
  Json files = Json::array();
  for (const PaletteFileInfo& file : kPaletteFileFormats) {
    files.push_back({{"extension", file.extension}, {"caption", file.caption}});
  }
  Json presets = Json::array();
  for (const BuiltinPreset& preset : kBuiltinPresets) presets.push_back(preset.name);
  return Json{{"settings", rows},
              {"palettes", palettes},
              {"paletteFiles", files},
              {"maxPaletteFileBytes", kMaxPaletteFileBytes},
              {"maxPresetBytes", kMaxPresetBytes},
              {"presets", presets}}
      .dump();
}

std::string ExportTableJson() {
  const ExportOptions defaults;
  Json formats = Json::array();
  for (const FormatInfo& format : kExportFormats) {
    Json applies = Json::array();
    for (const ExportOptionRow& row : kExportOptionRows) {
      // A format lists only the flags that apply to it. The full description of each option is
      // written once, in the list below, and the page joins the two by flag.
      if (Applies(row.scope, format)) applies.push_back(row.flag);
    }
    formats.push_back({{"name", format.name},
                       {"extension", format.extension},
                       {"kind", RowOf(kFormatKinds, format.kind).name},
                       {"caption", format.caption},
                       {"options", applies}});
  }
  Json options = Json::array();
  for (const ExportOptionRow& row : kExportOptionRows) {
    Json out;
    out["flag"] = row.flag;
    out["help"] = row.help;
    out["caption"] = row.caption;
    out["control"] = row.control;
    out["scope"] = RowOf(kOptionScopes, row.scope).name;
    out["default"] = OptionValue(row, defaults);
    if (!row.needs.what.empty()) {
      // "--layout grid" or "--json": the flag and the value it must have.
      const std::string_view what = row.needs.what;
      // "--layout grid" splits at position 8 into the flag "--layout" and the value "grid".
      // "--json" has no space, so find gives npos, the first substr takes the whole text and the
      // value becomes true.
      const size_t space = what.find(' ');
      out["needs"] = {
          {"flag", what.substr(0, space)},
          {"value", space == std::string_view::npos ? Json(true) : Json(what.substr(space + 1))}};
    }
    if (row.IsNumber()) {
      out["kind"] = "number";
      out["min"] = row.range.min;
      out["max"] = row.range.max;
      if (!row.defaultText.empty()) out["defaultText"] = row.defaultText;
    } else if (row.IsToggle()) {
      out["kind"] = "toggle";
    } else if (row.IsChoice()) {
      out["kind"] = "choice";
      Json choices = Json::array();
      for (size_t i = 0; i < row.choice->count; ++i) {
        choices.push_back({{"name", row.choice->name(i)}, {"caption", row.choice->caption(i)}});
      }
      out["choices"] = choices;
    } else {
      out["kind"] = "text";
    }
    options.push_back(std::move(out));
  }
  Json loops = Json::array();
  for (const LoopModeInfo& mode : kLoopModes) {
    loops.push_back({{"name", mode.name}, {"caption", mode.caption}});
  }
  // The limits travel with the tables so that the page can use the same numbers as this program;
  // the cycle range is the very constant ExportRequestFromJson tests against.
  return Json{{"formats", formats},
              {"options", options},
              {"loopModes", loops},
              {"crossfadeFrames", {{"min", kCrossfadeFrames.min}, {"max", kCrossfadeFrames.max}}},
              {"cycle", {{"min", kCycleRange.min}, {"max", kCycleRange.max}}},
              {"visibleLoopJump", kVisibleLoopJump}}
      .dump();
}

std::vector<std::string> BuiltinPresetNames() {
  std::vector<std::string> names;
  for (const BuiltinPreset& preset : kBuiltinPresets) names.emplace_back(preset.name);
  return names;
}

ExportRequest ExportRequestFromJson(const std::string& text) {
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) Refuse("the export request is not a JSON object");
  ExportRequest request;
  for (const auto& [key, value] : json.items()) {
    if (key == "name") {
      request.name = CheckedName(TextAt(value, key));
    } else if (key == "cycle") {
      request.setup.cycle = IntegerAt(value, key);
      if (!kCycleRange.Contains(request.setup.cycle)) {
        Refuse("cycle: " + std::to_string(request.setup.cycle) + " is outside " +
               RangeText(kCycleRange));
      }
    } else if (key == "format") {
      const std::string name = TextAt(value, key);
      const std::optional<ExportFormat> format = FormatFromName(name);
      if (!format)
        Refuse("format: \"" + name + "\" is not one of " +
               NamesText(kExportFormats, ListEnd::Comma));
      request.setup.options.format = *format;
    } else if (key == "loop") {
      const std::string name = TextAt(value, key);
      const std::optional<LoopMode> mode = LoopModeFromName(name);
      if (!mode)
        Refuse("loop: \"" + name + "\" is not one of " + NamesText(kLoopModes, ListEnd::Comma));
      request.setup.loop.mode = *mode;
    } else if (key == "crossfadeFrames") {
      request.setup.loop.crossfadeFrames = IntegerAt(value, key);
      if (!kCrossfadeFrames.Contains(request.setup.loop.crossfadeFrames)) {
        Refuse("crossfadeFrames: " + std::to_string(request.setup.loop.crossfadeFrames) +
               " is outside " + RangeText(kCrossfadeFrames));
      }
    } else if (key == "options") {
      if (!value.is_object()) Refuse("options: expected an object keyed by flag");
      for (const auto& item : value.items()) {
        const std::string& flag = item.key();
        const auto row = std::find_if(std::begin(kExportOptionRows), std::end(kExportOptionRows),
                                      [&](const ExportOptionRow& r) { return r.flag == flag; });
        if (row == std::end(kExportOptionRows)) Refuse("options: unknown option " + flag);
        ReadOption(*row, item.value(), request.setup.options);
      }
    } else {
      Refuse("unknown key \"" + key + "\" in the export request");
    }
  }
  // Whole, as the exporter will hold it: a link is refused before it is used.
  if (const std::string problem = ExportOptionsProblem(request.setup.options); !problem.empty()) {
    Refuse(problem);
  }
  return request;
}

std::string LoopMeasureText(const LoopMeasure& measure) {
  std::string text = "Frames: " + std::to_string(measure.frames) + ". ";
  // A one-shot export does not return to its first frame, so it is described by its last frame:
  // black, or the heat still left in it. Both cases return here, and the loop jump is worded only
  // for the rest.
  if (measure.OneShot()) {
    if (measure.EndsBlack()) return text + "The last frame is black.";
    return text + "Not cooled to black: the last frame still holds heat " +
           std::to_string(measure.lastFrameHeat) + " of 255.";
  }
  text += "Loop jump: " + Fixed2(measure.jump);
  if (measure.jumpShows) {
    char limit[16];
    std::snprintf(limit, sizeof limit, "%.1f", kVisibleLoopJump);
    text += std::string(" (visible: above ") + limit + ")";
  }
  return text;
}

// The session is started here, so the page can advance and show frames right after construction
// without a separate start call.
WebSession::WebSession(const EffectSettings& settings) : session_(settings) {
  session_.Start();
}

std::string WebSession::CurrentPresetJson() const {
  return PresetToJson(session_.CurrentPreset());
}

std::string WebSession::SetSetting(std::string_view key, double value) {
  const SettingRow* row = RowWithKey(key);
  if (row == nullptr) return "unknown setting " + std::string(key);
  const std::string caption = PageCaption(*row);
  if (!std::isfinite(value)) {
    return caption + ": the box is empty or not a number; " + AllowedText(*row);
  }
  const bool whole = std::trunc(value) == value && std::abs(value) < 1e15;
  if (row->IsNumber()) {
    if (!whole)
      return caption + ": " + NumberText(value) + " is not a whole number; " + AllowedText(*row);
    if (!row->range.Contains(static_cast<int64_t>(value))) {
      return caption + ": " + NumberText(value) + " is outside " + RangeText(row->range);
    }
    session_.ChangeSetting(row->number, static_cast<int32_t>(value));
  } else {
    if (value != 0 && value != 1)
      return caption + ": " + NumberText(value) + " is not 0 (off) or 1 (on)";
    session_.ChangeSetting(row->toggle, value == 1);
  }
  return {};
}

void WebSession::Restart() {
  session_.Restart();
}

void WebSession::AdvanceFrame() {
  session_.Live().AdvanceFrame();
}

const std::vector<uint8_t>& WebSession::FrameRgba() {
  const Image24& frame = session_.Live().Frame();
  // Sized on each call because a restart can change the field's size; at an unchanged size the
  // buffer is reused. A 320 x 200 frame takes 256,000 bytes.
  rgba_.resize(static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()) * 4);
  uint8_t* out = rgba_.data();
  for (int32_t y = 0; y < frame.Height(); ++y) {
    // The input pointer is fetched anew for each row, so the loop does not assume that rows follow
    // each other without a gap.
    const uint8_t* in = frame.Row(y);
    for (int32_t x = 0; x < frame.Width(); ++x, in += 3, out += 4) {
      // The source keeps blue first and the canvas wants red first, so bytes 10, 20, 30 become 30,
      // 20, 10, followed by 255 for an opaque pixel.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  return rgba_;
}

int32_t WebSession::FrameDurationMs() const {
  // The namespace is needed: inside the class the plain name finds this method and hides the free
  // function.
  return torvelin::FrameDurationMs(session_.Settings().framesPerSecond);
}

std::string WebSession::ChoosePalette(std::string_view name) {
  const std::optional<PaletteKind> kind = PaletteFromName(name);
  if (!kind) return "unknown palette " + std::string(name);
  session_.SetPalette(*kind);
  return {};
}

std::string WebSession::LoadPaletteFile(const std::string& fileName,
                                        std::span<const uint8_t> bytes) {
  try {
    // The file is read completely before SetPalette is called, so bytes that cannot be read leave
    // the current palette in place. Only the last part of the name is passed on, without folders.
    session_.SetPalette(PaletteFromFileBytes(bytes, std::filesystem::path(fileName).filename()));
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::string WebSession::SetColorStops(std::string_view text) {
  try {
    const PaletteSelection& current = session_.CurrentPalette();
    CustomPalette custom;
    custom.stops = ParseStopList(text);
    // Editing the stops of a custom palette keeps its name; stops set over a built-in palette
    // start with an empty one. The name is copied before SetPalette replaces the selection it
    // comes from.
    custom.name = current.IsCustom() ? current.custom->name : std::string();
    session_.SetPalette(std::move(custom));
    return {};
  } catch (const std::exception& error) {
    return "colour stops: " + std::string(error.what());
  }
}

std::vector<uint8_t> WebSession::PaletteRgba() const {
  std::vector<uint8_t> rgba;
  for (const Bgr& color : session_.Live().CurrentPalette()) {
    rgba.insert(rgba.end(), {color.red, color.green, color.blue, 255});
  }
  return rgba;
}

std::string WebSession::PaletteName() const {
  return PaletteDisplayName(session_.CurrentPalette());
}

std::string WebSession::PaletteStopsText() const {
  const PaletteSelection& current = session_.CurrentPalette();
  return current.IsCustom() ? StopListText(current.custom->stops) : std::string();
}

std::optional<DownloadFile> WebSession::PaletteFile(std::string_view extension,
                                                    std::string& error) const {
  // The extension is appended as it stands, so it must bring its own dot: ".xyz" gives
  // "palette.xyz". The format is then found from this made-up name, which also becomes the
  // download's name.
  const std::string name = "palette" + std::string(extension);
  const std::optional<PaletteFileFormat> format = PaletteFormatFromPath(name);
  if (!format) {
    error = "unknown palette file type " + std::string(extension) + "; expected " +
            PaletteExtensionsText();
    return std::nullopt;
  }
  try {
    return DownloadFile{name, std::string(MimeTypeOf(*format)),
                        SavablePaletteFile(session_.Live().CurrentPalette(), *format,
                                           PaletteDisplayName(session_.CurrentPalette()))};
  } catch (const std::exception& refused) {
    error = refused.what();
    return std::nullopt;
  }
}

std::string WebSession::ApplyBuiltinPreset(std::string_view name) {
  for (const BuiltinPreset& preset : kBuiltinPresets) {
    if (preset.name == name) {
      // The view is copied into a std::string for the reader, and the preset is parsed in full
      // before it is applied.
      session_.ApplyPreset(PresetFromJson(std::string(preset.json)));
      return {};
    }
  }
  return "unknown preset " + std::string(name);
}

std::string WebSession::LoadPresetFile(const std::string& fileName, const std::string& text) {
  try {
    // A key the file leaves out takes its default, so a preset always looks
    // the same whatever the page showed before.
    session_.ApplyPreset(PresetFromFileText(text, std::filesystem::path(fileName).filename()));
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::optional<DownloadFile> WebSession::PresetFile(const std::string& name,
                                                   std::string& error) const {
  // Two levels of catching: the outer one reports a refused name as it is, while the inner one
  // puts the file's name in front of a problem with the preset itself.
  try {
    const std::string file = CheckedName(name) + ".json";
    std::string json;
    try {
      // What would not load again is refused, as the desktop program refuses it.
      json = SavablePresetText(session_.CurrentPreset());
    } catch (const PresetError& problem) {
      error = file + ": " + problem.what();
      return std::nullopt;
    }
    return DownloadFile{file, std::string(ExportFileMimeType(file)), {json.begin(), json.end()}};
  } catch (const std::exception& refused) {
    error = refused.what();
    return std::nullopt;
  }
}

std::string WebSession::LinkProblem(const std::string& presetText,
                                    const std::string& requestJson) const {
  try {
    const ExportRequest request = ExportRequestFromJson(requestJson);
    const Preset preset = PresetFromFileText(presetText, "link.json");
    return LoopProblem(request.setup.loop, preset.settings.frames);
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::string WebSession::UseExport(const std::string& requestJson) {
  try {
    session_.SetExport(ExportRequestFromJson(requestJson).setup);
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

PagePreview WebSession::ShowExport(const std::string& requestJson, SheetFit fit) {
  PagePreview out;
  try {
    const ExportRequest request = ExportRequestFromJson(requestJson);
    const ExportOrder order = session_.ExportNow(request.setup);
    const std::string output =
        request.name + std::string(InfoOf(request.setup.options.format).extension);
    out.preview = session_.PreviewExport(order, output, fit);
    if (out.preview.refusal) out.error = out.preview.refusal->message;
    if (!out.preview.frames.empty()) {
      out.loopText = LoopMeasureText(session_.MeasureExport(order, session_.ExportCycle(order)));
    }
  } catch (const std::exception& error) {
    out.error = error.what();
  }
  return out;
}

ExportResult WebSession::Export(const std::string& requestJson, const ProgressReport& progress) {
  ExportResult result;
  try {
    const ExportRequest request = ExportRequestFromJson(requestJson);
    // A preset saved next holds how this export ended and trimmed.
    session_.SetExport(request.setup);
    const ExportOrder order = session_.ExportNow();
    const torvelin::CycleFrames& cycle = session_.ExportCycle(order, progress);
    const std::string output =
        request.name + std::string(InfoOf(request.setup.options.format).extension);
    const ExportPlan plan = PlanExport(cycle, request.setup.options, output, progress);
    for (const FileContent& content : plan.contents) {
      result.files.push_back({content.path.filename().string(),
                              std::string(ExportFileMimeType(content.path)),
                              CollectBytes(content.produce)});
    }
    result.frameCount = static_cast<int32_t>(cycle.Count());
    result.loopText = LoopMeasureText(session_.MeasureExport(order, cycle));
    if (InfoOf(request.setup.options.format).kind == FormatKind::Sequence) {
      result.zipName = request.name + ".zip";
    }
  } catch (const std::exception& error) {
    result.error = error.what();
    result.files.clear();
  }
  return result;
}

// Any other name leaves the session empty: Valid() is then false and both run methods return 0.
EngineBenchmark::EngineBenchmark(const std::string& name) {
  if (name == "defaults") session_.emplace(EffectSettings{});
  if (name == "heaviest-256") session_.emplace(HeaviestSettings(256));
}

uint32_t EngineBenchmark::RunEngine(int32_t frames) {
  if (!session_) return 0;
  // Successive calls carry on from the frame the last one reached; nothing restarts the animation
  // between them.
  for (int32_t i = 0; i < frames; ++i) session_->AdvanceFrame();
  return TotalHeat();
}

uint32_t EngineBenchmark::RunFrames(int32_t frames) {
  if (!session_) return 0;
  uint32_t red = 0;
  for (int32_t i = 0; i < frames; ++i) {
    session_->AdvanceFrame();
    // Reading the first pixel's red byte makes the result depend on the RGBA copy of every frame,
    // so that work cannot be optimised away. The sum is unsigned and wraps rather than
    // overflowing.
    red += session_->FrameRgba()[0];
  }
  return TotalHeat() + red;
}

// Needs a session: both callers return early without one. With heat up to 255, a 256 x 256 field
// totals at most 16,711,680, well inside 32 bits.
uint32_t EngineBenchmark::TotalHeat() const {
  const HeatField& heat = session_->Engine().Heat();
  uint32_t total = 0;
  for (int32_t y = 0; y < heat.Height(); ++y) {
    for (int32_t x = 0; x < heat.Width(); ++x) total += heat.At(x, y);
  }
  return total;
}

}  // namespace torvelin::web
