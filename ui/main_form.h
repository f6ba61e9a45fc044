#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine.h"
#include "export_dialog.h"
#include "image.h"
#include "paint_box.h"
#include "palette.h"
#include "preset.h"
#include "settings.h"
#include "spin_edit.h"
#include "strip_recorder.h"

class QProxyStyle;

namespace torvelin::ui {

// The pause after a frame, in milliseconds, for a frame-rate box value:
// 1000 / fps rounded half to even, the value first brought into 1..60.
int32_t PauseMs(int32_t framesPerSecond);

// The program's one window: every effect setting, the palette and seed
// buttons, the save button and the animation area.
//
// The animation starts at the first paint of PaintBox1. Each pass (stages,
// rendering, display, recording) runs from a single-shot timer on this thread;
// after it the event loop handles pending events, then the pause timer runs,
// then the frame number advances and the next pass follows.
class MainForm : public QWidget {
  Q_OBJECT

 public:
  using ErrorReporter = std::function<void(const QString& text)>;
  // A file name from the user, or empty when cancelled.
  using FileChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
  // Shows the export dialog; true when the user accepted it.
  using ExportDialogRunner = std::function<bool(ExportDialog& dialog)>;

  explicit MainForm(QWidget* parent = nullptr);
  ~MainForm() override;

  // Tests drive passes themselves: with the timer off the first paint only
  // starts the engine.
  void SetPassTimerEnabled(bool enabled) { passTimerEnabled_ = enabled; }
  // Starts the animation if the first paint has not, then runs one whole pass
  // including the frame advance, without pausing.
  void RunPass();
  bool AnimationStarted() const { return !firstPaint_; }
  bool AnimationHalted() const { return halted_; }

  // Where the error box goes; tests capture the text instead.
  void SetErrorReporter(ErrorReporter reporter);
  // Where short notes of success go (the files an export wrote).
  void SetInfoReporter(ErrorReporter reporter) { reportInfo_ = std::move(reporter); }
  // Tests replace the file dialogs and the export dialog's event loop.
  void SetPresetFileChoosers(FileChooser save, FileChooser open);
  void SetExportDialogRunner(ExportDialogRunner runner) { runExportDialog_ = std::move(runner); }
  // Native form with a trailing separator; also renames the save button.
  void SetSaveFolder(const QString& folder);
  const QString& SaveFolder() const { return saveFolder_; }

  const EffectSettings& Settings() const { return settings_; }
  const FireEngine& Engine() const { return engine_; }
  const Image24& FrameImage() const { return frame_; }
  const StripRecorder& Recorder() const { return recorder_; }
  PaletteKind CurrentPalette() const { return paletteKind_; }
  // The export dialog's choices, kept for the session.
  const ExportChoices& LastExportChoices() const { return exportChoices_; }
  // The settings as the engine reads them (clamped into their ranges) and
  // the palette last chosen.
  Preset CurrentPreset() const;
  // Sets every control as if typed, except the field size, which is fixed
  // once the animation has started; then the palette and the frame count.
  void ApplyPreset(const Preset& preset);

  // Controls, named as in the window layout.
  QLabel* Label1;
  SpinEdit* XSize;
  QLabel* Label2;
  SpinEdit* YSize;
  QCheckBox* ClearBitm;
  QCheckBox* MoveUp;
  QCheckBox* Diffusion;
  QCheckBox* SoftBlur;
  QLabel* Label4_;
  SpinEdit* Zatuh;
  PaintBox* PaintBox1;
  QPushButton* SaveToTemp;
  QPushButton* ExportButton;
  QPushButton* SavePresetButton;
  QPushButton* LoadPresetButton;

  QGroupBox* gb1;
  QLabel* Label8;
  SpinEdit* SpinEdit5;
  QPushButton* Button4;
  QLabel* Label5;
  SpinEdit* SpinEdit2;
  SpinEdit* SpinEdit9;
  QLabel* Label11;

  QGroupBox* GroupBox1;
  QCheckBox* UseParticle;
  QLabel* Label3;
  SpinEdit* SpinEdit1;
  QLabel* Label6;
  SpinEdit* SpinEdit3;
  QLabel* Label7;
  SpinEdit* SpinEdit4;

  QGroupBox* GroupBox3;
  QCheckBox* UseLines;
  QLabel* Label4;
  SpinEdit* SpinEdit6;
  QLabel* Label9;
  SpinEdit* SpinEdit7;
  QLabel* Label10;
  SpinEdit* SpinEdit8;

  QGroupBox* GroupBox2;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button5;

  QGroupBox* GroupBox4;
  QCheckBox* UseRing;
  QLabel* Label12;
  SpinEdit* SpinEdit10;
  QLabel* Label13;
  SpinEdit* SpinEdit11;
  QLabel* Label14;
  SpinEdit* SpinEdit12;
  QLabel* Label15;
  SpinEdit* SpinEdit13;
  QFrame* Bevel1;
  QLabel* Label16;
  SpinEdit* SpinEdit14;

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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Step { Pass, Pause, NextFrame };

  void CreateControls();
  void SetTabOrder();
  void BindSettings();
  void StartAnimation();
  // Stages, rendering, display and recording; false once the animation halts.
  bool RunFrameSteps();
  void RecordFrame();
  void OnTimer();
  void Halt(const QString& text);
  void ReportError(const QString& text);
  void SetPalette(PaletteKind kind);

  EffectSettings settings_;
  FireEngine engine_{settings_};
  Palette palette_{};
  PaletteKind paletteKind_ = PaletteKind::Fire;
  // False between a pass and its frame advance, while the timer pauses.
  bool frameEnded_ = true;
  Image24 frame_;
  StripRecorder recorder_;
  QImage display_;
  bool displayed_ = false;

  bool firstPaint_ = true;
  bool halted_ = false;
  bool passTimerEnabled_ = true;
  QTimer passTimer_;
  Step nextStep_ = Step::Pass;

  QString saveFolder_;
  ErrorReporter reportError_;
  ErrorReporter reportInfo_;
  FileChooser chooseSaveFile_;
  FileChooser chooseOpenFile_;
  ExportDialogRunner runExportDialog_;
  ExportChoices exportChoices_;
  bool exportAccepted_ = false;
  std::unique_ptr<QProxyStyle> spinStyle_;
};

}  // namespace torvelin::ui
