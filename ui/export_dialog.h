#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "export/export_options.h"
#include "session/export_preview.h"
#include "session/export_setup.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace torvelin::ui {

class ExportPreviewWindow;

// What the export dialog asks for. The window keeps the last accepted
// choices for the rest of the session.
struct ExportChoices {
  ExportOptions options;
  // GIF delays and JSON durations; the window's rate until the user accepts one.
  int32_t framesPerSecond = EffectSettings{}.framesPerSecond;
  QString folder;
  // Without extension; the format's extension is added unless already there.
  QString name = QStringLiteral("fire");
  // How the exported cycle ends; a loaded preset sets it.
  LoopChoice loop;
  // Which cycle of a fresh start is exported.
  int32_t cycle = kDefaultExportCycle;
};

// The session's export setup for the dialog's choices, and back; the folder
// and the name are the window's own.
ExportSetup SetupOf(const ExportChoices& choices);
ExportChoices WithSetup(ExportChoices choices, const ExportSetup& setup);

// What a loop mode gives for the cycle about to be exported: its frame
// count and a line that measures it (the loop jump, or whether a one-shot
// ends black); `valid` is false when the mode cannot be used (the line then
// says why).
struct LoopPreview {
  int32_t frameCount = 0;
  QString text;
  bool valid = true;
};

// The user's Pictures folder if it exists, else the home folder.
QString DefaultExportFolder();

// The sheet or animation file (or, for a sequence of frames, the pattern
// name.png) the choices describe.
QString ExportOutputPath(const ExportChoices& choices);

// Why a file name typed in the dialog cannot be used, or empty: it must name
// a file in the chosen folder, not a folder of its own (no separators, no
// "." or "..").
QString FileNameProblem(const QString& name);

// A refusal of the export in the dialog's words, naming the option by its
// caption.
QString RefusalText(const ExportRefusal& refusal, const ExportOptions& options);

// Every file of the preview with its full path, as the user's system writes
// paths.
QStringList FullPaths(const ExportPreview& preview);

// "15 fps → 7/100 s (14.3 fps in the GIF)": the GIF frame delay for a rate, and
// the rate the GIF really plays at when the delay is not exact.
QString GifDelayText(int32_t framesPerSecond);

// The export choices, with a live preview of the sheet's size in pixels for
// frames of the given size and count. Its controls are reached by object
// name: Format, one control per row of the export-option table (its
// `control`; a number whose default lies outside its range, such as
// Columns, shows that default as "auto" one below the range),
// FramesPerSecond, GifDelay, Cycle, LoopMode, CrossfadeFrames, LoopJump, Folder,
// BrowseFolder, FileName, Preview, Refusal (why OK is disabled, where the
// preview does not say it), Files (every file with its full path),
// PreviewButton (the preview window), Buttons. Options that do not apply to
// the chosen format are disabled but keep their values. OK is disabled
// exactly while the export would be refused; the preview says why.
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
  // Renders the cycle asked for, ended the way a loop choice says, and
  // measures it.
  using LoopPreviewer = std::function<LoopPreview(int32_t cycle, const LoopChoice& loop)>;
  // What the export the setup describes will write, from the cycle it
  // renders, in two steps: its frames and sheet, made again only when a
  // choice changes them, and those pictures with the files written to
  // `output`, all that a new folder or file name changes.
  struct ExportPreviewer {
    std::function<ExportPreview(const ExportSetup& setup)> pictures;
    std::function<ExportPreview(const ExportPreview& pictures, const ExportSetup& setup,
                                const std::filesystem::path& output)>
        files;
  };

  // Without a loop previewer every mode keeps `frameCount` frames and nothing
  // is measured; without an export previewer the frames are blank.
  ExportDialog(const ExportChoices& initial, int32_t frameWidth, int32_t frameHeight,
               int32_t frameCount, QWidget* parent = nullptr, LoopPreviewer previewLoop = {},
               ExportPreviewer previewExport = {});
  ~ExportDialog() override;

  // The choices as exported; options that do not apply to the chosen format
  // (a transparent BMP, metadata beside a GIF) are switched off.
  ExportChoices Choices() const;
  // The choices as shown, options that do not apply included: what the
  // next dialog and a saved preset keep.
  ExportChoices KeptChoices() const;
  QString PreviewText() const;
  // What the choices export, as last refreshed.
  const ExportPreview& Preview() const { return preview_; }
  // Why OK is disabled, in the dialog's words, or empty.
  const QString& Refusal() const { return refusal_; }
  // The preview window, opened by PreviewButton; null until then.
  ExportPreviewWindow* PreviewWindow() const { return previewWindow_; }
  void ShowPreviewWindow();

  // The folder button's chooser; tests replace it.
  void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

 private:
  ExportFormat CurrentFormat() const;
  // The options as the controls show them, applicable or not.
  ExportOptions ShownOptions() const;
  QWidget* CreateOptionControl(const ExportOptionRow& row, const ExportOptions& initial);
  // Makes the pictures of the preview again, then its files.
  void Refresh();
  // Plans the files of the pictures on show again (a new folder or name),
  // then shows what the export would write and whether it is refused.
  void RefreshFiles();
  // Measures the chosen loop mode again, then refreshes.
  void RefreshLoop();
  void ChooseFolder();
  // The choices' pictures and files, from the previewer or from blank
  // frames.
  ExportPreview MakePictures(const ExportChoices& choices) const;
  ExportPreview MakeFiles(const ExportChoices& choices) const;
  CycleFrames BlankCycle(const ExportChoices& choices) const;
  // The options' height capped so that the dialog fits the screen.
  void FitToScreen();
  void showEvent(QShowEvent* event) override;

  QComboBox* formatBox_;
  // One control per row of kExportOptionRows, in its order.
  std::vector<QWidget*> optionControls_;
  QSpinBox* framesPerSecondBox_;
  QLabel* gifDelayLabel_;
  QSpinBox* cycleBox_;
  QComboBox* loopModeBox_;
  QSpinBox* crossfadeFramesBox_;
  QLabel* loopJumpLabel_;
  QLineEdit* folderEdit_;
  QPushButton* browseButton_;
  QLineEdit* fileNameEdit_;
  QLabel* previewLabel_;
  QLabel* refusalLabel_;
  QPlainTextEdit* filesList_;
  QPushButton* previewButton_;
  QScrollArea* scroll_;
  QBoxLayout* columns_;
  QDialogButtonBox* buttons_;
  ExportPreviewWindow* previewWindow_ = nullptr;

  int32_t frameWidth_;
  int32_t frameHeight_;
  int32_t frameCount_;
  int32_t cycleFrameCount_;
  bool loopValid_ = true;
  FolderChooser chooseFolder_;
  LoopPreviewer previewLoop_;
  ExportPreviewer previewExport_;
  ExportPreview pictures_;  // the frames and sheet, without files
  ExportPreview preview_;
  QString refusal_;
  QString exportRefusal_;  // what the exporter refuses, in the dialog's words
};

}  // namespace torvelin::ui
