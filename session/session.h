#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "export/cycle_render.h"
#include "player/player.h"
#include "session/export_preview.h"
#include "session/export_setup.h"
#include "session/loop_measure.h"
#include "settings/effect_settings.h"
#include "settings/palette_choice.h"
#include "settings/preset.h"

namespace torvelin {

// Whether the field's size (and every other setting read only at the start)
// can change after the animation has started: the window's field is fixed,
// the page's takes a new size at Restart.
enum class FieldSize { FixedOnceStarted, TakenAtRestart };

// One person's work on one effect, without a window: the live animation,
// the settings it runs with, the palette, and the export of "now". The
// window and the page each hold one and only show it; both apply presets,
// change palettes and export through it, so they behave alike.
class Session {
 public:
  explicit Session(const EffectSettings& settings = {},
                   FieldSize fieldSize = FieldSize::TakenAtRestart);

  // The live animation. Settings read only at the start apply at Restart.
  Player& Live() { return player_; }
  const Player& Live() const { return player_; }
  void Start();
  void Restart();

  // The settings as the engine reads them: a value outside its range is
  // brought into it. A new frame count applies from the next frame.
  const EffectSettings& Settings() const { return player_.Settings(); }
  void ChangeSetting(int32_t EffectSettings::*setting, int32_t value);
  void ChangeSetting(bool EffectSettings::*setting, bool value);
  // The cycle takes the frame count from the next frame on.
  void RefreshFrames() { player_.RefreshFrames(); }
  // A new generator state from the clock; returns it.
  uint32_t NewSeed() { return player_.Randomize(); }

  // From the next frame on.
  void SetPalette(const PaletteSelection& selection);
  const PaletteSelection& CurrentPalette() const { return palette_; }

  // The settings, the palette and how the export ends and trims, as a
  // preset file holds them.
  Preset CurrentPreset() const;
  // Every setting (but the field's size where it is fixed), the palette,
  // and the next export's loop and trim.
  void ApplyPreset(const Preset& preset);
  // Why the current preset cannot be saved, or empty: a saved preset must
  // render, so its loop must fit its cycle.
  std::string PresetSaveProblem() const;

  // The export of "now": the setup the last export used (or a preset set),
  // with the current settings and palette.
  const ExportSetup& CurrentExport() const { return export_; }
  // Kept for the next export and the next saved preset (loop and trim).
  void SetExport(const ExportSetup& setup) { export_ = setup; }
  ExportOrder ExportNow() const { return ExportNow(export_); }
  ExportOrder ExportNow(const ExportSetup& setup) const;
  // The cycle `order` exports, kept while the order stays the same, so that
  // a preview and the export that follows show and write the same frames
  // without rendering twice.
  const CycleFrames& ExportCycle(const ExportOrder& order, const ProgressReport& progress = {});
  // What exporting `order` to `output` will write, from the same cycle the
  // export then writes (ExportCycle). A loop that does not fit the cycle is
  // a refusal, with no frames.
  ExportPreview PreviewExport(const ExportOrder& order, const std::filesystem::path& output,
                              SheetFit fit = {}, const ProgressReport& progress = {});
  // The two halves of PreviewExport: the frames and sheet, which do not
  // depend on where the files go, and those pictures with the files of
  // writing to `output`, which composes no picture again (for a front end
  // whose file name changes more often than the rest).
  ExportPreview PreviewPictures(const ExportOrder& order, SheetFit fit = {},
                                const ProgressReport& progress = {});
  ExportPreview PreviewFiles(const ExportPreview& pictures, const ExportOrder& order,
                             const std::filesystem::path& output);
  LoopMeasure MeasureExport(const ExportOrder& order, const CycleFrames& cycle) const;

 private:
  FieldSize fieldSize_;
  Player player_;
  PaletteSelection palette_ = PaletteKind::Fire;
  ExportSetup export_;
  struct RenderedExport {
    ExportOrder order;
    CycleFrames cycle;
  };
  std::optional<RenderedExport> rendered_;
};

}  // namespace torvelin
