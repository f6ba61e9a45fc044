#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_options.h"
#include "session/export_preview.h"
#include "session/export_setup.h"
#include "session/loop_measure.h"
#include "session/session.h"
#include "settings/palette_choice.h"
#include "settings/preset.h"

namespace torvelin::web {

// A file the page hands to the browser as a download.
struct DownloadFile {
  std::string name;
  std::string mimeType;
  std::vector<uint8_t> bytes;
};

// What the page asks to export: the files' name, and the export's setup
// (the cycle, how it ends, every export option by its command-line flag, as
// the renderer reads them). Read from the JSON the page sends
// (ExportRequestFromJson).
struct ExportRequest {
  std::string name = "fire";  // the files' name without extension
  ExportSetup setup;
};

// An export or its preview: the files (none for a preview), how the loop
// ends as the export dialog words it, or why it cannot be made.
struct ExportResult {
  std::string error;
  std::string loopText;
  int32_t frameCount = 0;
  std::vector<DownloadFile> files;
  // A sequence's files download as one zip of this name; empty for others.
  std::string zipName;
};

// What the page shows of an export before it is made: the preview (its
// frames, sheet and files), how the loop ends, and why it would be refused
// (in the renderer's words: the page words the flags its own way).
struct PagePreview {
  std::string error;
  std::string loopText;
  ExportPreview preview;
};

// The tables the page builds its controls from, as JSON: every setting with
// its key, range, step, default and when it takes effect; the formats, the
// export options by flag and the loop modes, with English captions.
std::string SettingsTableJson();
std::string ExportTableJson();
// The presets that ship with the program, by name ("campfire", ...).
std::vector<std::string> BuiltinPresetNames();

// Reads the page's export request; throws ExportOptionError naming the key
// and what is allowed.
ExportRequest ExportRequestFromJson(const std::string& json);

// "Frames: 16. Loop jump: 2.41 (visible: above 1.3)": the page's words for
// how an exported loop ends.
std::string LoopMeasureText(const LoopMeasure& measure);

// The page's view of a Session: what the page shows and does, as text, JSON
// and bytes. Every action the user can get wrong returns a message (empty
// when it worked) rather than throwing, and leaves the animation running as
// it was.
class WebSession {
 public:
  explicit WebSession(const EffectSettings& settings = {});

  // The current settings, palette, loop and trim as a preset file holds
  // them; the page reads its controls' values from here.
  Preset CurrentPreset() const { return session_.CurrentPreset(); }
  std::string CurrentPresetJson() const;

  // One setting by its preset key ("filter.decay"); a toggle takes 0 or 1.
  // The field size applies at the next Restart, as it is read only at the
  // start; every other setting when its row says. A number as the page's
  // controls give it: anything but a whole number in range is refused.
  std::string SetSetting(std::string_view key, double value);
  // Starts the animation anew: the field takes its size, the cycle starts.
  void Restart();

  // The live animation: one whole frame, and the frame on show as RGBA
  // bytes, rows top to bottom.
  void AdvanceFrame();
  int32_t FrameWidth() const { return session_.Live().Frame().Width(); }
  int32_t FrameHeight() const { return session_.Live().Frame().Height(); }
  const std::vector<uint8_t>& FrameRgba();
  // How long a frame stands at the current rate, as the window pauses.
  int32_t FrameDurationMs() const;
  // 1 to the cycle's frame count.
  int32_t CycleFrame() const { return session_.Live().Engine().Frame(); }
  int32_t CycleFrames() const { return session_.Live().Engine().Frames(); }
  const FireEngine& Engine() const { return session_.Live().Engine(); }

  // Palettes: a built-in one by name, a palette file's bytes (the name
  // chooses the format), or colour stops as text ("0:000000,255:ffffff").
  std::string ChoosePalette(std::string_view name);
  std::string LoadPaletteFile(const std::string& fileName, std::span<const uint8_t> bytes);
  std::string SetColorStops(std::string_view text);
  // The palette's 256 colours as RGBA, heat 0 first.
  std::vector<uint8_t> PaletteRgba() const;
  std::string PaletteName() const;
  // The stops of a palette of the user's own; empty for a built-in one.
  std::string PaletteStopsText() const;
  // The palette's 256 colours as a file of the type `extension` names.
  std::optional<DownloadFile> PaletteFile(std::string_view extension, std::string& error) const;

  // Presets: a shipped one by name, or a preset file's text.
  std::string ApplyBuiltinPreset(std::string_view name);
  std::string LoadPresetFile(const std::string& fileName, const std::string& text);
  // The preset file to save; none when its loop does not fit its cycle.
  std::optional<DownloadFile> PresetFile(const std::string& name, std::string& error) const;

  // Why a link's preset (a preset file's text) and export request cannot be
  // opened together, or empty: the request's own checks, the preset's, then
  // the export's loop against the preset's cycle, as the exporter checks it.
  // Changes nothing.
  std::string LinkProblem(const std::string& presetText, const std::string& requestJson) const;
  // The loop and trim of `requestJson` become those a preset saved next
  // holds, as an export makes them; the message says why not.
  std::string UseExport(const std::string& requestJson);

  // The frames, sheet (reduced to `fit`), files and loop jump an export of
  // `requestJson` will write, shown before exporting, from the cycle the
  // export then writes.
  PagePreview ShowExport(const std::string& requestJson, SheetFit fit);
  // The export itself, whose setup the next export and the next saved
  // preset start from; it tells `progress` how far it has come (rendering
  // the cycle, then writing each file).
  ExportResult Export(const std::string& requestJson, const ProgressReport& progress = {});

 private:
  Session session_;
  std::vector<uint8_t> rgba_;
};

// What the benchmark page times, by the native benchmarks' names:
// "defaults" (the default settings) or "heaviest-256" (HeaviestSettings at
// 256 x 256).
class EngineBenchmark {
 public:
  explicit EngineBenchmark(const std::string& name);
  bool Valid() const { return session_.has_value(); }
  // `frames` frames of the engine alone, as the native AdvanceFrame
  // benchmark times them; returns the last frame's total heat, so no work
  // can be left out.
  uint32_t RunEngine(int32_t frames);
  // `frames` whole frames as the page shows them: the engine, the palette
  // and the RGBA copy for the canvas.
  uint32_t RunFrames(int32_t frames);

 private:
  uint32_t TotalHeat() const;
  std::optional<WebSession> session_;
};

}  // namespace torvelin::web
