#include "settings/preset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/text_encoding.h"
#include "io/atomic_write.h"
#include "io/read_file.h"
#include "settings/anchor_choice.h"
#include "settings/palette_text.h"

namespace torvelin {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kFormatName = "torvelin-preset";
constexpr SettingRange kVersions{1, kPresetFormatVersion};

// These names serve the message about an unknown key; accepting another top-level key also takes a
// branch in PresetFromJson.
constexpr std::array<std::string_view, 3> kTopLevelValues = {"format", "version", "palette"};
// The groups of the settings table, in its order.
std::vector<std::string_view> Groups() {
  std::vector<std::string_view> groups;
  for (const SettingRow& row : kSettingRows) {
    // Compares with the previous group alone, so the rows of one group must stand together in the
    // table, or its name would be listed twice.
    if (groups.empty() || groups.back() != row.presetGroup) groups.push_back(row.presetGroup);
  }
  return groups;
}

// A value as it stands in the file, shortened so one message stays one line.
std::string Shown(const Json& value) {
  constexpr size_t kLongest = 60;
  // The replace handler puts a substitute character for invalid UTF-8, where the default one would
  // throw while a message is being built.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
  return text;
}

// Does not return, which lets callers use the value after the check without an else branch.
[[noreturn]] void Refuse(std::string_view path, const Json& value, std::string_view expected) {
  std::ostringstream message;
  message << Printable(path) << ": " << Shown(value) << " is not allowed; expected " << expected;
  throw PresetError(message.str());
}

[[noreturn]] void RefuseMissing(std::string_view path, std::string_view expected) {
  std::ostringstream message;
  message << Printable(path) << ": missing; expected " << expected;
  throw PresetError(message.str());
}

template <typename Names>
std::string JoinNames(const Names& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

[[noreturn]] void RefuseUnknown(std::string_view path, const Json& value,
                                const std::vector<std::string_view>& known) {
  std::ostringstream message;
  message << Printable(path) << ": unknown key (value " << Shown(value) << "); expected one of "
          << JoinNames(known);
  throw PresetError(message.str());
}

std::string IntegerRange(SettingRange range) {
  return "an integer in " + RangeText(range);
}

// Only JSON integers count: 1.5 and 2.0 are refused alike, as are integers
// beyond 32 bits.
int32_t ReadInteger(std::string_view path, const Json& value, SettingRange range) {
  bool inRange = false;
  int64_t number = 0;
  // The parser stores non-negative integers as unsigned, and is_number_integer() is true for those
  // as well, so this branch must come first. Read as int64_t, 18446744073709551615 would turn into
  // -1 and could pass for a small number. The comparison with range.max needs a maximum that is
  // not negative. Fractions match neither branch and leave inRange false.
  if (value.is_number_unsigned()) {
    const uint64_t unsignedNumber = value.get<uint64_t>();
    inRange = unsignedNumber <= static_cast<uint64_t>(range.max);
    number = inRange ? static_cast<int64_t>(unsignedNumber) : 0;
    inRange = inRange && number >= range.min;
  } else if (value.is_number_integer()) {
    number = value.get<int64_t>();
    inRange = number >= range.min && number <= range.max;
  }
  if (!inRange) Refuse(path, value, IntegerRange(range));
  return static_cast<int32_t>(number);
}

bool ReadFlag(std::string_view path, const Json& value) {
  if (!value.is_boolean()) Refuse(path, value, "true or false");
  return value.get<bool>();
}

// A palette of the user's own: {"name": ..., "stops": ["HEAT:RRGGBB", ...]}
// or {"name": ..., "colors": ["RRGGBB", ...]} (spread evenly like a file).
CustomPalette ReadCustomPalette(const Json& object) {
  const std::vector<std::string_view> known = {"name", "stops", "colors"};
  CustomPalette palette;
  // Unknown keys are refused before the known ones are looked at, so a misspelt "stops" is
  // reported by its own name and not as a missing list.
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      RefuseUnknown("palette." + key, value, known);
    }
  }
  if (const auto name = object.find("name"); name != object.end()) {
    if (!name->is_string()) Refuse("palette.name", *name, "a string");
    palette.name = name->get<std::string>();
  }
  const auto stops = object.find("stops");
  const auto colors = object.find("colors");
  // The two tests are equal when both keys are there or both are missing; either case is refused.
  if ((stops == object.end()) == (colors == object.end())) {
    Refuse("palette", object, "either \"stops\" or \"colors\", not both");
  }
  const bool byHeat = stops != object.end();
  const std::string path = byHeat ? "palette.stops" : "palette.colors";
  const Json& list = byHeat ? *stops : *colors;
  const char* item = byHeat ? "\"HEAT:RRGGBB\" strings" : "\"RRGGBB\" strings";
  // Checking the size here keeps the loop short and means that neither CheckStops nor SpreadColors
  // can fail on the count below.
  if (!list.is_array() || list.empty() || list.size() > kMaxPaletteColors) {
    Refuse(path, list, std::string("an array of 1 to 256 ") + item);
  }
  std::vector<ColorStop> read;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    // Items are numbered from 0 in this path, while the messages of CheckStops count stops from 1.
    const std::string at = path + "[" + std::to_string(i) + "]";
    std::optional<ColorStop> stop;
    if (entry.is_string()) {
      // Items are not trimmed as ParseStopList does it, so a blank before the heat is refused.
      stop = byHeat ? ParseStop(entry.get<std::string>()) : ParseHexColor(entry.get<std::string>());
    }
    if (!stop) Refuse(at, entry, byHeat ? "\"HEAT:RRGGBB\" with HEAT in 0..255" : "\"RRGGBB\"");
    read.push_back(*stop);
  }
  if (byHeat) {
    // PaletteError is not a PresetError, so it is turned into one here; otherwise it would slip
    // past the handlers that add the file's path.
    try {
      CheckStops(read);
    } catch (const PaletteError& refused) {
      throw PresetError(path + ": " + refused.what());
    }
    palette.stops = std::move(read);
  } else {
    palette.stops = SpreadColors(std::move(read));
  }
  return palette;
}

PaletteSelection ReadPalette(const Json& value) {
  std::vector<std::string_view> names;
  for (const PaletteChoice& choice : kPaletteChoices) names.push_back(choice.name);
  // A string that names no built-in palette falls through to the refusal at the end, as do
  // numbers, arrays and the like.
  if (value.is_string()) {
    if (auto kind = PaletteFromName(value.get<std::string>())) return *kind;
  }
  if (value.is_object()) return ReadCustomPalette(value);
  Refuse("palette", value, "one of " + JoinNames(names) + ", or an object with stops or colors");
}

OrderedJson PaletteJson(const PaletteSelection& selection) {
  if (!selection.custom) return PaletteName(selection.kind);
  const CustomPalette& custom = *selection.custom;
  OrderedJson object;
  object["name"] = custom.name;
  // "colors" drops the heats, which loses nothing here: SpreadColors gives 256 colours the heats
  // 0..255 again. Other lists need "stops" to keep their heats. The reference points into the
  // object's storage, so add no further key to it while the list is being filled.
  OrderedJson& list = object[IsOneColorPerHeat(custom.stops) ? "colors" : "stops"];
  // Makes the value an array even when there are no stops; it would otherwise stay null.
  list = OrderedJson::array();
  for (const ColorStop& stop : custom.stops) {
    list.push_back(IsOneColorPerHeat(custom.stops) ? HexColor(stop) : StopText(stop));
  }
  return object;
}

// "loop": {"mode": "crossfade", "crossfadeFrames": 12}; a key left out keeps
// the base's value.
constexpr std::string_view kLoopKey = "loop";

// The loop parameter arrives holding the base's choice and is returned with the file's keys laid
// over it. Whether the crossfade fits the cycle is not tested here; SavablePresetText asks
// LoopProblem about that.
LoopChoice ReadLoop(const Json& object, LoopChoice loop) {
  if (!object.is_object()) Refuse(kLoopKey, object, "an object");
  for (const auto& [key, value] : object.items()) {
    const std::string path = std::string(kLoopKey) + "." + key;
    if (key == "mode") {
      std::vector<std::string_view> names;
      for (const LoopModeInfo& info : kLoopModes) names.push_back(info.name);
      // A mode that is not a string becomes an empty optional, so it gets the same refusal as an
      // unknown name.
      const std::optional<LoopMode> mode =
          value.is_string() ? LoopModeFromName(value.get<std::string>()) : std::nullopt;
      if (!mode) Refuse(path, value, "one of " + JoinNames(names));
      loop.mode = *mode;
    } else if (key == "crossfadeFrames") {
      loop.crossfadeFrames = ReadInteger(path, value, kCrossfadeFrames);
    } else {
      RefuseUnknown(path, value, {"mode", "crossfadeFrames"});
    }
  }
  return loop;
}

// "trim": {"enabled": true, "margin": 1}; a key left out keeps the base's
// value.
constexpr std::string_view kTrimKey = "trim";

// The margin is judged after the loop, when the final state of enabled is known, be it from the
// file or from the base. A file that gives only a non-default margin is thus refused over a base
// with trimming off and accepted over one with it on. A default margin passes either way, which
// lets the output of PresetToJson load with trimming off.
TrimChoice ReadTrim(const Json& object, TrimChoice trim) {
  if (!object.is_object()) Refuse(kTrimKey, object, "an object");
  for (const auto& [key, value] : object.items()) {
    const std::string path = std::string(kTrimKey) + "." + key;
    if (key == "enabled") {
      if (!value.is_boolean()) Refuse(path, value, "true or false");
      trim.enabled = value.get<bool>();
    } else if (key == "margin") {
      trim.margin = ReadInteger(path, value, kTrimMargins);
    } else {
      RefuseUnknown(path, value, {"enabled", "margin"});
    }
  }
  // A margin the file gives means something only with trimming on.
  if (const auto margin = object.find("margin");
      margin != object.end() && !trim.enabled && trim.margin != TrimChoice{}.margin) {
    Refuse(std::string(kTrimKey) + ".margin", *margin,
           "0 while trimming is off; \"enabled\": true turns it on");
  }
  return trim;
}

// "anchor": "0.5,1", as --anchor takes it; left out, none.
constexpr std::string_view kAnchorKey = "anchor";
constexpr int32_t kFirstVersionWithAnchor = 4;

std::string ReadAnchor(const Json& value) {
  if (!value.is_string() || !ParseAnchorText(value.get<std::string>())) {
    Refuse(kAnchorKey, value, "\"X,Y\", " + std::string(kAnchorExpected));
  }
  return value.get<std::string>();
}

// The oldest version that holds the preset: one without an anchor is
// written as it was before anchors, which older builds read.
int32_t VersionNeeded(const Preset& preset) {
  return preset.anchor.empty() ? kFirstVersionWithAnchor - 1 : kFirstVersionWithAnchor;
}

int32_t CheckFormat(const Json& root) {
  const std::string expected = "\"" + std::string(kFormatName) + "\"";
  const auto format = root.find("format");
  if (format == root.end()) RefuseMissing("format", expected);
  if (!format->is_string() || format->get<std::string>() != kFormatName) {
    Refuse("format", *format, expected);
  }
  const auto version = root.find("version");
  if (version == root.end()) RefuseMissing("version", IntegerRange(kVersions));
  // Picks out versions above the newest known one, such as 4, to say that the file is newer.
  // Version 0, negative numbers and values that are not integers get the plain refusal from
  // ReadInteger.
  if (version->is_number_integer() && version->get<int64_t>() > kPresetFormatVersion) {
    Refuse("version", *version, IntegerRange(kVersions) + " (written by a newer Torvelin)");
  }
  return ReadInteger("version", *version, kVersions);
}

// Writes straight into settings, so earlier keys are already stored when a later one is refused.
// That is harmless because PresetFromJson passes its own copy. Keys the file leaves out are not
// touched.
void ReadGroup(std::string_view group, const Json& object, EffectSettings& settings) {
  if (!object.is_object()) Refuse(group, object, "an object");
  std::vector<std::string_view> known;
  for (const SettingRow& row : kSettingRows) {
    if (row.presetGroup == group) known.push_back(row.presetKey);
  }
  for (const auto& [key, value] : object.items()) {
    const std::string path = std::string(group) + "." + key;
    const SettingRow* found = nullptr;
    for (const SettingRow& row : kSettingRows) {
      if (row.presetGroup == group && row.presetKey == key) found = &row;
    }
    if (found == nullptr) RefuseUnknown(path, value, known);
    // The row tells which of its two member pointers applies; the number or toggle is then set
    // through it.
    if (found->IsNumber()) {
      settings.*found->number = ReadInteger(path, value, found->range);
    } else {
      settings.*found->toggle = ReadFlag(path, value);
    }
  }
}

// Limits that keep a hostile file from costing more than a glance.
constexpr size_t kMaxDepth = 8;     // objects and arrays inside each other
constexpr size_t kLongestKey = 64;  // bytes

// Where a message about the text points: byte offset from the start.
std::string AtByte(size_t offset) {
  return "at byte " + std::to_string(offset);
}

// The text must be UTF-8 without a byte-order mark; anything else is named
// rather than left to the JSON parser's guesses.
void CheckEncoding(const std::string& text) {
  if (text.empty()) throw PresetError("the file is empty; expected a JSON object");
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    throw PresetError("the file starts with a byte-order mark; save it as UTF-8 without one");
  }
  // Must come before the scan for zero bytes: plain English text in UTF-16 has a zero in every
  // other byte and would be reported as that instead.
  if (text.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    throw PresetError("the file is UTF-16 text; save it as UTF-8");
  }
  // A zero byte is valid UTF-8, so the encoding check further down cannot be relied on to find it.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') throw PresetError("a zero byte " + AtByte(i) + "; expected UTF-8 text");
  }
  if (const std::optional<size_t> at = InvalidUtf8At(text)) {
    throw PresetError("invalid UTF-8 " + AtByte(*at));
  }
}

// Watches the parser: refuses nesting deeper than a preset has, over-long and
// repeated keys, and knows the key path of the value being read, so that
// a number the parser cannot hold is reported where it stands.
class ParseGuard {
 public:
  // The parser calls this for each event. Returning true keeps the value; a refusal is thrown
  // instead, and passes out through Json::parse.
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Tested before the push: eight levels may be open, and the start of a ninth is refused.
        if (open_.size() >= kMaxDepth) {
          throw PresetError(Where() + "nested more than " + std::to_string(kMaxDepth) +
                            " levels deep; a preset has three");
        }
        open_.push_back({event == Json::parse_event_t::array_start, {}, {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // The enclosing level still holds its own key, so Path() is right again after the pop.
        open_.pop_back();
        break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (key.size() > kLongestKey) {
          // Named by the object that holds it, not the key read before it.
          open_.back().key.clear();
          throw PresetError(Path() + ": a key of " + std::to_string(key.size()) + " bytes (\"" +
                            Printable(key.substr(0, 20)) + "...\"); keys are at most " +
                            std::to_string(kLongestKey) + " bytes");
        }
        open_.back().key = key;
        // The set belongs to one object, so two groups may use the same key name. The parser by
        // itself accepts repeated keys without complaint.
        if (!open_.back().seen.insert(key).second) {
          throw PresetError(Path() + ": the key appears twice; give each key once");
        }
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }

  // "ring.density" while that value is read.
  std::string Path() const {
    std::string path;
    for (const Level& level : open_) {
      // Arrays add nothing to the path: an item of the stops list is reported as "palette.stops",
      // without its index.
      if (level.isArray || level.key.empty()) continue;
      if (!path.empty()) path += ".";
      path += Printable(level.key);
    }
    return path.empty() ? "preset" : path;
  }

 private:
  // One object or array that is still open. The key is the last one read in it; for an array both
  // key and seen stay empty.
  struct Level {
    bool isArray;
    std::string key;
    std::set<std::string> seen;
  };
  std::string Where() const { return open_.empty() ? "" : Path() + ": "; }

  // Outermost level first; the start events push and the end events pop.
  std::vector<Level> open_;
};

// What a key path takes, for a value the parser could not hold.
std::string ExpectedAt(const std::string& path) {
  // Covers the settings table alone. A huge number at "version" or "loop.crossfadeFrames" gets the
  // general wording at the end.
  for (const SettingRow& row : kSettingRows) {
    const std::string rowPath = std::string(row.presetGroup) + "." + std::string(row.presetKey);
    if (rowPath == path) return row.IsNumber() ? IntegerRange(row.range) : "true or false";
  }
  return "a value this format knows";
}

std::string WithoutLibraryPrefix(std::string text) {
  // "[json.exception.parse_error.101] parse error at ..." reads better bare.
  if (!text.empty() && text.front() == '[') {
    const size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

Json ParseGuarded(const std::string& text) {
  CheckEncoding(text);
  ParseGuard guard;
  try {
    // The parser takes its callback by value. Without std::ref it would fill a copy, and
    // guard.Path() in the handler below would report "preset" whatever the place.
    return Json::parse(text, std::ref(guard));
  } catch (const Json::out_of_range&) {
    // The only one the parser throws: a number beyond what a double holds.
    throw PresetError(guard.Path() + ": a number too large to read; expected " +
                      ExpectedAt(guard.Path()));
  } catch (const Json::parse_error& error) {
    throw PresetError("malformed JSON: " + WithoutLibraryPrefix(error.what()));
  }
}

}  // namespace

std::string PresetToJson(const Preset& preset) {
  OrderedJson root;
  root["format"] = kFormatName;
  root["version"] = VersionNeeded(preset);
  root["palette"] = PaletteJson(preset.palette);
  root[std::string(kLoopKey)] = {{"mode", LoopModeName(preset.loop.mode)},
                                 {"crossfadeFrames", preset.loop.crossfadeFrames}};
  root[std::string(kTrimKey)] = {{"enabled", preset.trim.enabled}, {"margin", preset.trim.margin}};
  if (!preset.anchor.empty()) root[std::string(kAnchorKey)] = preset.anchor;
  for (const SettingRow& row : kSettingRows) {
    OrderedJson& group = root[std::string(row.presetGroup)];
    const std::string key(row.presetKey);
    if (row.IsNumber()) {
      group[key] = preset.settings.*row.number;
    } else {
      group[key] = preset.settings.*row.toggle;
    }
  }
  return root.dump(2) + "\n";
}

Preset PresetFromJson(const std::string& json, const Preset& base) {
  const Json root = ParseGuarded(json);
  if (!root.is_object()) Refuse("preset", root, "a JSON object");

  // The format is checked before anything else so that a newer file's new
  // keys are reported as a version problem, not as unknown keys.
  const int32_t version = CheckFormat(root);
  // Everything is read into a copy; `base` is never touched, so a refused
  // file changes nothing.
  Preset result = base;
  for (const auto& [key, value] : root.items()) {
    if (key == "format" || key == "version") continue;
    // What the first format could not hold is not taken from it silently.
    if (version < 2 && (key == kLoopKey || (key == "palette" && !value.is_string()))) {
      throw PresetError(key + ": a version 1 preset holds " +
                        (key == kLoopKey ? std::string("no loop mode")
                                         : std::string("only a built-in palette's name")) +
                        "; write \"version\": 2 to keep it");
    }
    if (key == "palette") {
      result.palette = ReadPalette(value);
      continue;
    }
    if (version < 3 && key == kTrimKey) {
      throw PresetError(key + ": a version " + std::to_string(version) +
                        " preset does not crop its frames; write \"version\": 3 to keep it");
    }
    if (version < kFirstVersionWithAnchor && key == kAnchorKey) {
      throw PresetError(key + ": a version " + std::to_string(version) +
                        " preset holds no anchor; write \"version\": " +
                        std::to_string(kFirstVersionWithAnchor) + " to keep it");
    }
    if (key == kAnchorKey) {
      result.anchor = ReadAnchor(value);
      continue;
    }
    if (key == kLoopKey) {
      result.loop = ReadLoop(value, result.loop);
      continue;
    }
    if (key == kTrimKey) {
      result.trim = ReadTrim(value, result.trim);
      continue;
    }
    const std::vector<std::string_view> groups = Groups();
    if (std::find(groups.begin(), groups.end(), key) == groups.end()) {
      std::vector<std::string_view> known(kTopLevelValues.begin(), kTopLevelValues.end());
      known.push_back(kLoopKey);
      known.push_back(kTrimKey);
      known.push_back(kAnchorKey);
      known.insert(known.end(), groups.begin(), groups.end());
      RefuseUnknown(key, value, known);
    }
    ReadGroup(key, value, result.settings);
  }
  return result;
}

Preset LoadPreset(const std::filesystem::path& path, const Preset& base) {
  std::string text;
  try {
    // The reader gets the size limit as well, though PresetFromFileText tests it again for callers
    // that bring their own text.
    text = ReadSmallFile(path, kMaxPresetBytes);
  } catch (const FileReadError& error) {
    throw PresetError("Cannot read preset file " + path.string() + ": " + error.Why());
  }
  return PresetFromFileText(text, path, base);
}

Preset PresetFromFileText(const std::string& text, const std::filesystem::path& path,
                          const Preset& base) {
  // The message below gives the limit in whole MiB, here 1048576 / 1048576 = 1; a limit that is no
  // multiple would be shown rounded down.
  static_assert(kMaxPresetBytes % (1024 * 1024) == 0);
  if (text.size() > kMaxPresetBytes) {
    throw PresetError("Cannot read preset file " + path.string() + ": it is larger than " +
                      std::to_string(kMaxPresetBytes / (1024 * 1024)) + " MiB");
  }
  try {
    return PresetFromJson(text, base);
  } catch (const PresetError& refused) {
    throw PresetError(path.string() + ": " + refused.what());
  }
}

std::string SavablePresetText(const Preset& preset) {
  // A saved preset renders: its loop fits its cycle.
  const int32_t frames = RangeOf(&EffectSettings::frames).Clamp(preset.settings.frames);
  // The loop is measured against the clamped frame count, so a count outside its range is not what
  // this step reports.
  if (const std::string problem = LoopProblem(preset.loop, frames); !problem.empty()) {
    throw PresetError(problem);
  }
  std::string text = PresetToJson(preset);
  // PresetFromJson knows no size limit, so reading the text back below would not catch a text that
  // is too long.
  if (text.size() > kMaxPresetBytes) {
    std::string why = "the preset would take " + std::to_string(text.size()) +
                      " bytes, more than the " + std::to_string(kMaxPresetBytes / (1024 * 1024)) +
                      " MiB a preset file may hold";
    if (preset.palette.custom) {
      why += "; its palette's name alone is " + std::to_string(preset.palette.custom->name.size()) +
             " bytes";
    }
    throw PresetError(why);
  }
  // Whatever else would be refused when it is read back is refused now.
  try {
    // The result is dropped; what counts is whether it throws. The default base has no influence,
    // because PresetToJson writes every key.
    PresetFromJson(text);
  } catch (const PresetError& refused) {
    throw PresetError(std::string("the preset would not load again: ") + refused.what());
  }
  return text;
}

void SavePreset(const std::filesystem::path& path, const Preset& preset) {
  std::string text;
  try {
    // The text is complete and checked before the file is touched, so a refused preset leaves an
    // existing file as it was.
    text = SavablePresetText(preset);
  } catch (const PresetError& refused) {
    throw PresetError(path.string() + ": " + refused.what());
  }
  // Stands outside the try block, so errors from writing reach the caller unchanged.
  WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace torvelin
