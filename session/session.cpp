#include "session/session.h"

#include <utility>

#include "engine/errors.h"
#include "render/palette.h"

namespace torvelin {

namespace {

// Whether two orders render the same frames: the options only write them.
bool SameFrames(const ExportOrder& a, const ExportOrder& b) {
  // The loop is compared whole: going from 8 to 9 crossfade frames renders again even in restart
  // mode.
  return a.settings == b.settings && a.palette == b.palette && a.setup.cycle == b.setup.cycle &&
         a.setup.loop == b.setup.loop && a.setup.framesPerSecond == b.setup.framesPerSecond;
}

bool ReadAtStart(const SettingRow& row) {
  return row.takesEffect == TakesEffect::AtStart;
}

}  // namespace

Session::Session(const EffectSettings& settings, FieldSize fieldSize)
    : fieldSize_(fieldSize), player_(settings) {
  player_.SetPalette(MakePalette(palette_));
}

void Session::Start() {
  player_.Start();
}

void Session::Restart() {
  // Built and started aside, so a throw before the move leaves the running animation as it was.
  Player fresh(player_.Settings());
  fresh.SetPalette(player_.CurrentPalette());
  fresh.Start();
  player_ = std::move(fresh);
}

void Session::ChangeSetting(int32_t EffectSettings::*setting, int32_t value) {
  player_.ChangeSetting(setting, value);
  if (setting == &EffectSettings::frames) player_.RefreshFrames();
}

void Session::ChangeSetting(bool EffectSettings::*setting, bool value) {
  player_.ChangeSetting(setting, value);
}

void Session::SetPalette(const PaletteSelection& selection) {
  player_.SetPalette(MakePalette(selection));
  palette_ = selection;
}

Preset Session::CurrentPreset() const {
  // A preset holds a margin only with trimming on, as it is read.
  const bool trim = export_.options.trim;
  return {player_.Settings(),
          palette_,
          export_.loop,
          {trim, trim ? export_.options.trimMargin : 0},
          export_.options.anchor};
}

void Session::ApplyPreset(const Preset& preset) {
  EffectSettings settings = preset.settings;
  if (fieldSize_ == FieldSize::FixedOnceStarted) {
    for (const SettingRow& row : kSettingRows) {
      if (!ReadAtStart(row)) continue;
      if (row.IsNumber()) settings.*row.number = player_.Settings().*row.number;
      if (!row.IsNumber()) settings.*row.toggle = player_.Settings().*row.toggle;
    }
  }
  player_.ChangeSettings(settings);
  player_.RefreshFrames();
  SetPalette(preset.palette);
  export_.loop = preset.loop;
  export_.options.trim = preset.trim.enabled;
  export_.options.trimMargin = preset.trim.margin;
  export_.options.anchor = preset.anchor;
}

std::string Session::PresetSaveProblem() const {
  // A crossfade of 8 fits 16 frames but is refused at 6.
  return LoopProblem(export_.loop, player_.Settings().frames);
}

ExportOrder Session::ExportNow(const ExportSetup& setup) const {
  return {player_.Settings(), palette_, setup};
}

// The returned reference holds until a call with an order that renders differently.
const CycleFrames& Session::ExportCycle(const ExportOrder& order, const ProgressReport& progress) {
  if (!rendered_ || !SameFrames(rendered_->order, order)) {
    rendered_.reset();  // a failed render keeps nothing stale
    CycleFrames cycle = RenderExportCycle(order, progress);
    rendered_ = RenderedExport{order, std::move(cycle)};
  }
  return rendered_->cycle;
}

ExportPreview Session::PreviewExport(const ExportOrder& order, const std::filesystem::path& output,
                                     SheetFit fit, const ProgressReport& progress) {
  return PreviewFiles(PreviewPictures(order, fit, progress), order, output);
}

namespace {

// A preview with no frames that the export would refuse as `refusal`, with
// the files it would write to `output`, if one is given.
ExportPreview RefusedPreview(const ExportOrder& order, const std::filesystem::path& output,
                             ExportRefusal refusal) {
  ExportPreview preview;
  if (!output.empty()) {
    preview.files = ExportFileList(order.setup.options, output, order.settings.frames);
  }
  preview.refusal = std::move(refusal);
  return preview;
}

// Settings within their ranges that the engine cannot run: the export
// would fail the same way, so the preview says why instead of throwing.
ExportRefusal EngineRefusal(const EngineError& error) {
  ExportRefusal refusal;
  refusal.message = error.what();
  return refusal;
}

}  // namespace

ExportPreview Session::PreviewPictures(const ExportOrder& order, SheetFit fit,
                                       const ProgressReport& progress) {
  if (!LoopProblem(order.setup.loop, order.settings.frames).empty()) {
    return RefusedPreview(order, {}, LoopRefusal(order));
  }
  try {
    return torvelin::PreviewPictures(order, ExportCycle(order, progress), fit);
  } catch (const EngineError& error) {
    return RefusedPreview(order, {}, EngineRefusal(error));
  }
}

ExportPreview Session::PreviewFiles(const ExportPreview& pictures, const ExportOrder& order,
                                    const std::filesystem::path& output) {
  if (!LoopProblem(order.setup.loop, order.settings.frames).empty()) {
    return RefusedPreview(order, output, LoopRefusal(order));
  }
  try {
    return torvelin::PreviewFiles(pictures, order, ExportCycle(order), output);
  } catch (const EngineError& error) {
    return RefusedPreview(order, output, EngineRefusal(error));
  }
}

LoopMeasure Session::MeasureExport(const ExportOrder& order, const CycleFrames& cycle) const {
  // Wrapping is read from the order, as the live setting may have changed since.
  return MeasureLoop(cycle, order.setup.loop, order.settings.wrapX);
}

}  // namespace torvelin
