#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "player/player.h"
#include "session/session.h"
#include "settings/effect_settings.h"
#include "settings/palette_choice.h"
#include "settings/preset.h"
#include "ui/export_dialog.h"
#include "ui/export_runner.h"
#include "ui/window_layout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPainter;
class QPushButton;
class QStyle;

namespace torvelin::ui {

class PaintBox;
class SpinEdit;

// The pause after a frame, in milliseconds, for a frame-rate box value:
// 1000 / fps rounded half to even, the value first brought into 1..60.
int32_t PauseMs(int32_t framesPerSecond);

// The program's one window: every effect setting, the palette and seed
// buttons, the save button and the animation area, showing one Session.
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
  // Shows an error box: `text` in the window's language; `detail`, when not
  // empty, the library's own reason, shown beneath it in the same message.
  using ErrorReporter = std::function<void(const QString& text, const QString& detail)>;
  using InfoReporter = std::function<void(const QString& text)>;
  // What a file dialog asks: its caption, the folder it opens in (the last
  // one used for that kind of file) and the types it offers.
  struct FileRequest {
    QString caption;
    QString folder;
    QString filter;
  };
  // A file name from the user, or empty when cancelled; `chosenFilter`, when
  // given, receives the type the user picked.
  using FileChooser =
      std::function<QString(QWidget* parent, const FileRequest& request, QString* chosenFilter)>;
  // Shows the export dialog; true when the user accepted it.
  using ExportDialogRunner = std::function<bool(ExportDialog& dialog)>;
  using ExportWatcher = ExportRunner::Watcher;
  // Asks the user a yes-or-no question; true for yes.
  using Question = std::function<bool(const QString& text)>;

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

  // Where the error box goes; tests capture the text and detail instead.
  void SetErrorReporter(ErrorReporter reporter);
  // Where short notes of success go (the files an export wrote).
  void SetInfoReporter(InfoReporter reporter) { reportInfo_ = std::move(reporter); }
  // Tests replace the file dialogs and the export dialog's event loop.
  void SetPresetFileChoosers(FileChooser save, FileChooser open);
  void SetPaletteFileChoosers(FileChooser save, FileChooser open);
  void SetExportDialogRunner(ExportDialogRunner runner) { runExportDialog_ = std::move(runner); }
  void SetExportWatcher(ExportWatcher watcher) { exportRunner_.SetWatcher(std::move(watcher)); }
  // Where questions go (replace files? create a folder?); tests answer them.
  void SetQuestionAsker(Question ask) { ask_ = std::move(ask); }
  ExportRunner& Exports() { return exportRunner_; }
  // Native form with a trailing separator; also renames the save button.
  // The folder is shortened to the button's width, again whenever the
  // button is resized or its font changes.
  void SetSaveFolder(const QString& folder);
  const QString& SaveFolder() const { return saveFolder_; }

  // The running animation: its settings (as the engine reads them), engine,
  // frame on show and recorder.
  const Player& Animation() const { return session_.Live(); }
  // The palette last chosen: built-in or the user's own.
  const PaletteSelection& CurrentPalette() const { return session_.CurrentPalette(); }
  // The export dialog's choices, kept for the session: the session's export
  // setup with the window's folder and name.
  ExportChoices LastExportChoices() const;
  // The settings as the engine reads them (clamped into their ranges), the
  // palette last chosen, and the next export's loop and trim.
  Preset CurrentPreset() const { return session_.CurrentPreset(); }
  // Sets every control as if typed, except the field size, which is fixed
  // once the animation has started; then the palette and the frame count.
  void ApplyPreset(const Preset& preset);
  // Applies from the next frame on, as the palette buttons do.
  void SetPalette(const PaletteSelection& selection);

  // Handlers of the controls.
  // Starts the animation at the first paint, then shows the frame.
  void PaintAnimation(QPainter& painter);
  void ChooseFirePalette();
  void ChooseElectraPalette();
  void ChooseGrayScalePalette();
  void ChoosePortalPalette();
  // A new generator state from the clock, shown as the seed.
  void PickNewSeed();
  // Records the next whole cycle as one strip into the save folder.
  void SaveStripToTemp();
  // The frame count, whichever of the boxes that re-read it changed.
  void FrameCountChanged();
  // Asks how to export the cycle after the frame on show, then exports it.
  void ExportNextLoop();
  void SavePresetAs();
  void OpenPreset();
  // Loads the shipped preset picked in the list.
  void OpenListedPreset();
  void OpenPalette();
  void SavePaletteAs();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The save button's folder is shortened again whenever its room changes.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The layout table names the members that keep its controls.
  friend std::span<const ControlRow> WindowLayout();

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
  // The words of a failed file action's message: what did not happen, and
  // what the user can do about it; source texts, translated when shown.
  struct FileFailure {
    const char* what;    // e.g. "Preset not loaded"
    const char* advice;  // a whole sentence
  };

  // Connects a control the layout created to the player and its handler.
  void WireControl(const ControlRow& row, QWidget* control);
  void StartAnimation();
  // The frame, its display and any finished recording; false once the
  // animation halts.
  bool RunFrameSteps();
  void WriteStrip();
  void OnTimer();
  void Halt(const QString& text);
  void ReportError(const QString& text, const QString& detail = QString());
  void ReportInfo(const QString& text);
  // Runs `action` on the file at `path`. When it throws, reports `failure`
  // naming the file, with the library's reason as the detail, and returns
  // false.
  bool FileActionOrReport(const QString& path, const FileFailure& failure,
                          const std::function<void(const std::filesystem::path&)>& action);
  // Loads a preset file and applies it; a failure changes nothing.
  void LoadPresetOrReport(const QString& path, const FileFailure& failure);
  void PaintPalettePreview(QPainter& painter);
  // Asks `chooser` for a file of a kind, starting in the last folder used for
  // that kind, which the answer then becomes.
  enum class FileKind { Preset, Palette };
  QString ChooseFile(const FileChooser& chooser, FileKind kind, const QString& caption,
                     const QString& filter, QString* chosenFilter = nullptr);
  // Lists the shipped presets (the folder ShippedPresetFolder finds).
  void FillPresetList();
  // Renders the cycle `order` exports (once: the export writes the same
  // render) and measures it, for the dialog.
  LoopPreview PreviewLoop(const ExportOrder& order);
  // Asks before writing into a folder that does not exist (offering to
  // create it) or over files that exist; false when the user declines.
  bool ConfirmExportFiles(const ExportChoices& choices, const ExportPreview& preview);

  // The field is fixed at the size the window shows.
  Session session_{EffectSettings{}, FieldSize::FixedOnceStarted};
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
  InfoReporter reportInfo_;
  // The last folder a file of each kind was chosen in.
  QString presetFolder_;
  QString paletteFolder_;
  FileChooser chooseSaveFile_;
  FileChooser chooseOpenFile_;
  FileChooser chooseSavePalette_;
  FileChooser chooseOpenPalette_;
  ExportDialogRunner runExportDialog_;
  Question ask_;
  ExportRunner exportRunner_{this};
  // Where exports go and their name; the rest of the dialog's choices is the
  // session's export setup.
  ExportChoices exportChoices_;
  bool exportAccepted_ = false;
  std::unique_ptr<QStyle> spinStyle_;
};

}  // namespace torvelin::ui
