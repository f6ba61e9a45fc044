#include "settings/preset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "io/atomic_write.h"

namespace torvelin {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kFormatName = "torvelin-preset";
constexpr SettingRange kVersions{1, kPresetFormatVersion};

constexpr std::array<std::string_view, 3> kTopLevelValues = {"format", "version", "palette"};
// The groups of the settings table, in its order.
std::vector<std::string_view> Groups() {
  std::vector<std::string_view> groups;
  for (const SettingRow& row : kSettingRows) {
    if (groups.empty() || groups.back() != row.presetGroup) groups.push_back(row.presetGroup);
  }
  return groups;
}

// A value as it stands in the file, shortened so one message stays one line.
std::string Shown(const Json& value) {
  constexpr size_t kLongest = 60;
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
  return text;
}

[[noreturn]] void Refuse(std::string_view path, const Json& value, std::string_view expected) {
  std::ostringstream message;
  message << path << ": " << Shown(value) << " is not allowed; expected " << expected;
  throw PresetError(message.str());
}

[[noreturn]] void RefuseMissing(std::string_view path, std::string_view expected) {
  std::ostringstream message;
  message << path << ": missing; expected " << expected;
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
  message << path << ": unknown key (value " << Shown(value) << "); expected one of "
          << JoinNames(known);
  throw PresetError(message.str());
}

std::string IntegerRange(SettingRange range) {
  return "an integer in " + std::to_string(range.min) + ".." + std::to_string(range.max);
}

// Only JSON integers count: 1.5 and 2.0 are refused alike, as are integers
// beyond 32 bits.
int32_t ReadInteger(std::string_view path, const Json& value, SettingRange range) {
  bool inRange = false;
  int64_t number = 0;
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

PaletteKind ReadPalette(const Json& value) {
  std::vector<std::string_view> names;
  for (const PaletteChoice& choice : kPaletteChoices) names.push_back(choice.name);
  if (value.is_string()) {
    if (auto kind = PaletteFromName(value.get<std::string>())) return *kind;
  }
  Refuse("palette", value, "one of " + JoinNames(names));
}

// "loop": {"mode": "crossfade", "crossfadeFrames": 12}; a key left out keeps
// the base's value.
constexpr std::string_view kLoopKey = "loop";

LoopChoice ReadLoop(const Json& object, LoopChoice loop) {
  if (!object.is_object()) Refuse(kLoopKey, object, "an object");
  for (const auto& [key, value] : object.items()) {
    const std::string path = std::string(kLoopKey) + "." + key;
    if (key == "mode") {
      std::vector<std::string_view> names;
      for (const LoopModeInfo& info : kLoopModes) names.push_back(info.name);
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

void CheckFormat(const Json& root) {
  const std::string expected = "\"" + std::string(kFormatName) + "\"";
  const auto format = root.find("format");
  if (format == root.end()) RefuseMissing("format", expected);
  if (!format->is_string() || format->get<std::string>() != kFormatName) {
    Refuse("format", *format, expected);
  }
  const auto version = root.find("version");
  if (version == root.end()) RefuseMissing("version", IntegerRange(kVersions));
  if (version->is_number_integer() && version->get<int64_t>() > kPresetFormatVersion) {
    Refuse("version", *version, IntegerRange(kVersions) + " (written by a newer Torvelin)");
  }
  ReadInteger("version", *version, kVersions);
}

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
    if (found->IsNumber()) {
      settings.*found->number = ReadInteger(path, value, found->range);
    } else {
      settings.*found->toggle = ReadFlag(path, value);
    }
  }
}

std::string WithoutLibraryPrefix(std::string text) {
  // "[json.exception.parse_error.101] parse error at ..." reads better bare.
  if (!text.empty() && text.front() == '[') {
    const size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

std::string PresetToJson(const Preset& preset) {
  OrderedJson root;
  root["format"] = kFormatName;
  root["version"] = kPresetFormatVersion;
  root["palette"] = PaletteName(preset.palette);
  root[std::string(kLoopKey)] = {{"mode", LoopModeName(preset.loop.mode)},
                                 {"crossfadeFrames", preset.loop.crossfadeFrames}};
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
  Json root;
  try {
    root = Json::parse(json);
  } catch (const Json::parse_error& error) {
    throw PresetError("malformed JSON: " + WithoutLibraryPrefix(error.what()));
  }
  if (!root.is_object()) Refuse("preset", root, "a JSON object");

  // The format is checked before anything else so that a newer file's new
  // keys are reported as a version problem, not as unknown keys.
  CheckFormat(root);
  // Everything is read into a copy; `base` is never touched, so a refused
  // file changes nothing.
  Preset result = base;
  for (const auto& [key, value] : root.items()) {
    if (key == "format" || key == "version") continue;
    if (key == "palette") {
      result.palette = ReadPalette(value);
      continue;
    }
    if (key == kLoopKey) {
      result.loop = ReadLoop(value, result.loop);
      continue;
    }
    const std::vector<std::string_view> groups = Groups();
    if (std::find(groups.begin(), groups.end(), key) == groups.end()) {
      std::vector<std::string_view> known(kTopLevelValues.begin(), kTopLevelValues.end());
      known.push_back(kLoopKey);
      known.insert(known.end(), groups.begin(), groups.end());
      RefuseUnknown(key, value, known);
    }
    ReadGroup(key, value, result.settings);
  }
  return result;
}

Preset LoadPreset(const std::filesystem::path& path, const Preset& base) {
  std::error_code error;
  // A folder opens fine on some systems and then reads as empty.
  std::ifstream file;
  if (!std::filesystem::is_directory(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw PresetError("Cannot read preset file " + path.string());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw PresetError("Cannot read preset file " + path.string());
  try {
    return PresetFromJson(text, base);
  } catch (const PresetError& refused) {
    throw PresetError(path.string() + ": " + refused.what());
  }
}

void SavePreset(const std::filesystem::path& path, const Preset& preset) {
  const std::string text = PresetToJson(preset);
  WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace torvelin
