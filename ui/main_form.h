#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "player/player.h"
#include "settings/frame_time.h"
#include "settings/effect_settings.h"
#include "settings/palette_choice.h"
#include "settings/preset.h"
#include "ui/export_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPainter;
class QProxyStyle;
class QPushButton;

namespace torvelin::ui {

class PaintBox;
class SpinEdit;
// One row of the window's layout table (main_form.cpp).
struct ControlRow;

// The pause after a frame, in milliseconds, for a frame-rate box value:
// 1000 / fps rounded half to even, the value first brought into 1..60.
int32_t PauseMs(int32_t framesPerSecond);

// An export running on a worker thread: how far it has come, and whether the
// user stopped it. The window reads it while the worker fills it.
struct ExportJob {
  // The worker waits for this, so the watcher is in place before work starts.
  std::atomic<bool> started{false};
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> total{1};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  // Written by the worker before `finished`, read after it.
  ExportPlan plan;
  bool seamless = true;
  QString measure;
  std::exception_ptr error;

  void Start() {
    started = true;
    started.notify_one();
  }
};

// "Кадров: 16. Скачок петли: 1.12": the frame count and loop jump of an
// exported cycle, or whether a one-shot ends black.
QString LoopMeasureText(const CycleFrames& cycle);

// The program's one window: every effect setting, the palette and seed
// buttons, the save button and the animation area, driving one Player.
//
// The animation starts at the first paint of PaintBox1. Each pass (one whole
// frame, its display and any finished recording) runs from a single-shot
// timer on this thread; after it the event loop handles pending events, then
// the pause timer runs, then the next pass follows.
//
// The controls keep the object names of the window layout (SpinEdit5, Zatuh,
// gb1, ...); the settings table names the control of each setting.
class MainForm : public QWidget {
  Q_OBJECT

 public:
  using ErrorReporter = std::function<void(const QString& text)>;
  // A file name from the user, or empty when cancelled.
  using FileChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
  // Shows the export dialog; true when the user accepted it.
  using ExportDialogRunner = std::function<bool(ExportDialog& dialog)>;
  // Starts an export job (ExportJob::Start), then waits, showing progress,
  // until it has finished; may cancel it.
  using ExportWatcher = std::function<void(ExportJob& job)>;

  explicit MainForm(QWidget* parent = nullptr);
  ~MainForm() override;

  // Tests drive passes themselves: with the timer off the first paint only
  // starts the animation.
  void SetPassTimerEnabled(bool enabled) { passTimerEnabled_ = enabled; }
  // Starts the animation if the first paint has not, then runs one whole
  // pass, without pausing.
  void RunPass();
  bool AnimationStarted() const { return !firstPaint_; }
  bool AnimationHalted() const { return halted_; }

  // Where the error box goes; tests capture the text instead.
  void SetErrorReporter(ErrorReporter reporter);
  // Where short notes of success go (the files an export wrote).
  void SetInfoReporter(ErrorReporter reporter) { reportInfo_ = std::move(reporter); }
  // Tests replace the file dialogs and the export dialog's event loop.
  void SetPresetFileChoosers(FileChooser save, FileChooser open);
  void SetPaletteFileChoosers(FileChooser save, FileChooser open);
  void SetExportDialogRunner(ExportDialogRunner runner) { runExportDialog_ = std::move(runner); }
  void SetExportWatcher(ExportWatcher watcher) { watchExport_ = std::move(watcher); }
  // Native form with a trailing separator; also renames the save button.
  void SetSaveFolder(const QString& folder);
  const QString& SaveFolder() const { return saveFolder_; }

  // The running animation: its settings (as the engine reads them), engine,
  // frame on show and recorder.
  const Player& Animation() const { return player_; }
  // The palette last chosen: built-in or the user's own.
  const PaletteSelection& CurrentPalette() const { return palette_; }
  // The export dialog's choices, kept for the session.
  const ExportChoices& LastExportChoices() const { return exportChoices_; }
  // The settings as the engine reads them (clamped into their ranges) and
  // the palette last chosen.
  Preset CurrentPreset() const;
  // Sets every control as if typed, except the field size, which is fixed
  // once the animation has started; then the palette and the frame count.
  void ApplyPreset(const Preset& preset);

  // Handlers.
  void PaintBox1Paint(QPainter& painter);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button5Click();
  void Button4Click();
  void SaveToTempClick();
  void SpinEdit2Change();
  void ExportButtonClick();
  void SavePresetButtonClick();
  void LoadPresetButtonClick();
  void LoadPaletteButtonClick();
  void SavePaletteButtonClick();
  // Applies from the next frame on, as the palette buttons do.
  void SetPalette(const PaletteSelection& selection);
  // Loads the shipped preset picked in the list.
  void PresetListActivated();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Step { Pass, Pause };

  // A control that holds a setting, as the layout created it.
  struct NumberControl {
    int32_t EffectSettings::*setting;
    SpinEdit* box;
  };
  struct ToggleControl {
    bool EffectSettings::*setting;
    QCheckBox* check;
  };

  // Builds every control from the layout table, in its order, then the tab
  // order.
  void CreateControls();
  QWidget* CreateControl(const ControlRow& row, QWidget* parent);
  void StartAnimation();
  // The frame, its display and any finished recording; false once the
  // animation halts.
  bool RunFrameSteps();
  void WriteStrip();
  void OnTimer();
  void Halt(const QString& text);
  void ReportError(const QString& text);
  void ShowExportProgress(ExportJob& job);
  void PaintPalettePreview(QPainter& painter);
  // Lists the shipped presets (the folder ShippedPresetFolder finds).
  void FillPresetList();
  // Renders the next cycle as `loop` says and measures it, for the dialog.
  LoopPreview PreviewLoop(const LoopChoice& loop) const;

  Player player_;
  PaletteSelection palette_ = PaletteKind::Fire;
  // The palette's 256 colours, one pixel each, for the preview strip.
  QImage paletteImage_;
  QImage display_;
  bool displayed_ = false;

  bool firstPaint_ = true;
  bool halted_ = false;
  bool passTimerEnabled_ = true;
  QTimer passTimer_;
  Step nextStep_ = Step::Pass;

  // Controls the window refers to once built; the layout table fills them.
  QGroupBox* systemGroup_ = nullptr;
  QGroupBox* sparksGroup_ = nullptr;
  QGroupBox* linesGroup_ = nullptr;
  QGroupBox* paletteGroup_ = nullptr;
  QGroupBox* ringGroup_ = nullptr;
  SpinEdit* seedBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  PaintBox* paintBox_ = nullptr;
  PaintBox* palettePreview_ = nullptr;
  QComboBox* presetList_ = nullptr;
  // Every control that holds a setting, in layout order.
  std::vector<NumberControl> numberControls_;
  std::vector<ToggleControl> toggleControls_;

  QString saveFolder_;
  ErrorReporter reportError_;
  ErrorReporter reportInfo_;
  FileChooser chooseSaveFile_;
  FileChooser chooseOpenFile_;
  FileChooser chooseSavePalette_;
  FileChooser chooseOpenPalette_;
  ExportDialogRunner runExportDialog_;
  ExportWatcher watchExport_;
  std::shared_ptr<ExportJob> exportJob_;
  ExportChoices exportChoices_;
  bool exportAccepted_ = false;
  std::unique_ptr<QProxyStyle> spinStyle_;
};

}  // namespace torvelin::ui
