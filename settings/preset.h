#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "settings/effect_settings.h"
#include "settings/loop_mode.h"
#include "settings/palette_choice.h"
#include "settings/trim_choice.h"

namespace torvelin {

// Every effect setting and the palette, as stored in a preset file.
struct Preset {
  EffectSettings settings;
  PaletteSelection palette = PaletteKind::Fire;
  // How an export of it ends (format 2 on; older files restart).
  LoopChoice loop;
  // Whether an export of it crops its frames (format 3 on; older files
  // do not).
  TrimChoice trim;
  // The point of the frame a sprite's position means, "X,Y" as --anchor
  // takes it (settings/anchor_choice.h); empty: none (format 4 on).
  std::string anchor{};
  bool operator==(const Preset&) const = default;
};

// A preset that cannot be read: the message names the key, the value and
// what is allowed (or the file and what is wrong with it).
class PresetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Version 2 can hold a palette of the user's own and how an export ends,
// version 3 whether an export crops its frames, version 4 an anchor; older
// files still load. A preset is written in the oldest version that holds it.
inline constexpr int kPresetFormatVersion = 4;

// JSON text of a preset, with a format version and meaningful keys.
std::string PresetToJson(const Preset& preset);
// Validates everything before returning: an unknown key, a wrong type or a
// value out of range throws PresetError and nothing is returned. A missing
// key keeps the value of `base`.
Preset PresetFromJson(const std::string& json, const Preset& base = Preset{});

// Preset files are small; anything larger is refused unread.
inline constexpr size_t kMaxPresetBytes = size_t{1} << 20;

Preset LoadPreset(const std::filesystem::path& path, const Preset& base = Preset{});
// The same for a file's text already at hand (a browser's file picker):
// more than kMaxPresetBytes is refused as a file that large would be, and
// messages start with `path`.
Preset PresetFromFileText(const std::string& text, const std::filesystem::path& path,
                          const Preset& base = Preset{});
// The text a preset file holds, checked to load again: a loop that does not
// fit the cycle (LoopProblem), which would not render, a trim margin with
// trimming off, or a text over kMaxPresetBytes (a palette with a long name)
// throws PresetError saying why.
std::string SavablePresetText(const Preset& preset);
// Written atomically like every other file; throws FileWriteError, or
// PresetError (naming the file) for what SavablePresetText refuses.
void SavePreset(const std::filesystem::path& path, const Preset& preset);

}  // namespace torvelin
