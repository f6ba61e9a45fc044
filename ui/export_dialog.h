#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "export.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace torvelin::ui {

// What the export dialog asks for. The window keeps the last accepted
// choices for the rest of the session.
struct ExportChoices {
  ExportOptions options;
  QString folder;
  // Without extension; the format's extension is added unless already there.
  QString name = QStringLiteral("fire");
};

// The user's Pictures folder if it exists, else the home folder.
QString DefaultExportFolder();

// The sheet file (or, for PNG frames, the pattern name.png) the choices
// describe.
QString ExportOutputPath(const ExportChoices& choices);

// "15 fps → 7/100 с (14.3 fps в GIF)": the GIF frame delay for a rate, and
// the rate the GIF really plays at when the delay is not exact.
QString GifDelayText(int32_t framesPerSecond);

// The export choices, with a live preview of the sheet's size in pixels for
// frames of the given size and count.
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

  ExportDialog(const ExportChoices& initial, int32_t frameWidth, int32_t frameHeight,
               int32_t frameCount, QWidget* parent = nullptr);

  // The choices as shown; options that do not apply to the chosen format
  // (a transparent BMP, metadata beside a GIF) are switched off.
  ExportChoices Choices() const;
  QString PreviewText() const;

  // The folder button's chooser; tests replace it.
  void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

  QComboBox* Format;
  QComboBox* Layout;
  QSpinBox* Columns;
  QSpinBox* Spacing;
  QSpinBox* Border;
  QSpinBox* Scale;
  QCheckBox* Transparent;
  QCheckBox* Json;
  QSpinBox* FramesPerSecond;
  QLabel* GifDelay;
  QLineEdit* Folder;
  QPushButton* BrowseFolder;
  QLineEdit* FileName;
  QLabel* Preview;
  QDialogButtonBox* Buttons;

 private:
  void Refresh();
  void ChooseFolder();

  int32_t frameWidth_;
  int32_t frameHeight_;
  int32_t frameCount_;
  FolderChooser chooseFolder_;
};

}  // namespace torvelin::ui
