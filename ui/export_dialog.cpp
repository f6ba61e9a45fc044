/*
 * Builds the export form and turns what its controls show into an ExportChoices value. The option
 * controls come from kExportOptionRows, and optionControls_ keeps the same order, so one index
 * finds both a row and its widget. Edits lead to Refresh, which rereads the widgets and rewrites
 * the enabled states, the GIF delay, the preview and the OK button. A change of cycle or loop end
 * goes through RefreshLoop first, because it can alter the frame count and the validity that
 * Refresh relies on. Choices() reads the widgets afresh at each call, so no second copy of the
 * settings has to be kept in step.
 */
#include "ui/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "export/export_formats.h"
#include "export/exporter.h"
#include "export/sheet.h"
#include "settings/frame_time.h"
#include "ui/table_texts.h"

namespace torvelin::ui {

namespace {

// Text of a table's UTF-8 string.
QString FromUtf8(std::string_view text) {
  // The length is passed along because a string_view need not end in a null byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The parent owns the returned box. A value outside the range is clamped, so a stored setting that
// no longer fits still shows as the nearest allowed number.
QSpinBox* NumberBox(QWidget* parent, std::string_view name, SettingRange range, int32_t value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(FromUtf8(name));
  // The range has to come before the value: a new QSpinBox spans 0 to 99 and would cut an initial
  // 256 down to 99.
  box->setRange(range.min, range.max);
  box->setValue(range.Clamp(value));
  return box;
}

// A number whose default lies outside its range (the grid's columns) shows
// that default as "auto", one step below the range.
bool HasAutomaticValue(const ExportOptionRow& row) {
  // A default-constructed ExportOptions supplies the default, so the table needs no separate flag
  // for such rows.
  return row.IsNumber() && !row.range.Contains(ExportOptions{}.*row.number);
}

QString Size(int32_t width, int32_t height) {
  return QStringLiteral("%1 × %2").arg(width).arg(height);
}

}  // namespace

QString DefaultExportFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // writableLocation can name a folder that was never created, so a non-empty path is not enough.
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

// Only the end of the name is compared, ignoring case: for the extension ".png", "fire" becomes
// "fire.png" and "fire.PNG" stays as it is, but "fire.gif" becomes "fire.gif.png".
QString ExportOutputPath(const ExportChoices& choices) {
  const QString extension = FromUtf8(InfoOf(choices.options.format).extension);
  QString name = choices.name;
  if (!name.endsWith(extension, Qt::CaseInsensitive)) name += extension;
  return QDir(choices.folder).filePath(name);
}

// The values are given by position, so their order has to follow the declaration of ExportSetup.
ExportSetup SetupOf(const ExportChoices& choices) {
  return {choices.cycle, choices.loop, choices.options, choices.framesPerSecond};
}

// Works on its own copy of the choices, in which the folder and the name pass through untouched.
ExportChoices WithSetup(ExportChoices choices, const ExportSetup& setup) {
  choices.cycle = setup.cycle;
  choices.loop = setup.loop;
  choices.options = setup.options;
  // The rate is optional in a setup; without one the current rate stays.
  if (setup.framesPerSecond) choices.framesPerSecond = *setup.framesPerSecond;
  return choices;
}

QString GifDelayText(int32_t framesPerSecond) {
  const int32_t delay = GifDelayCentiseconds(framesPerSecond);
  QString text = ExportDialog::tr("%1 fps → %2/100 s").arg(framesPerSecond).arg(delay);
  if (!GifDelayIsExact(framesPerSecond)) {
    // 100.0 keeps the division in floating point: a delay of 7 gives 14.3, where whole numbers
    // would give 14.
    text += ExportDialog::tr(" (%1 fps in the GIF)").arg(100.0 / delay, 0, 'f', 1);
  }
  return text;
}

// Each control gets its initial value before its signal is connected. Refresh reads all the
// controls, so a signal fired halfway through construction would reach widgets that do not exist
// yet. The same frame count starts both frameCount_, which follows the loop mode, and
// cycleFrameCount_, which stays as the fallback.
ExportDialog::ExportDialog(const ExportChoices& initial, int32_t frameWidth, int32_t frameHeight,
                           int32_t frameCount, QWidget* parent, LoopPreviewer previewLoop)
    : QDialog(parent),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      frameCount_(frameCount),
      cycleFrameCount_(frameCount),
      chooseFolder_([](QWidget* owner, const QString& start) {
        // A dismissed folder dialog returns an empty string, which ChooseFolder takes as no
        // change.
        return QFileDialog::getExistingDirectory(owner, tr("Export folder"), start);
      }),
      previewLoop_(std::move(previewLoop)) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(tr("Export"));
  const ExportOptions& options = initial.options;

  formatBox_ = new QComboBox(this);
  formatBox_->setObjectName(QStringLiteral("Format"));
  for (const FormatInfo& info : kExportFormats) {
    // The format travels as item data, so reading it back does not depend on the order of the
    // items.
    formatBox_->addItem(TableCaption(info.caption), static_cast<int>(info.format));
  }
  formatBox_->setCurrentIndex(formatBox_->findData(static_cast<int>(options.format)));
  for (const ExportOptionRow& row : kExportOptionRows) {
    // Appending in table order is what lets the other methods pair optionControls_[i] with
    // kExportOptionRows[i].
    optionControls_.push_back(CreateOptionControl(row, options));
  }

  framesPerSecondBox_ = NumberBox(
      this, "FramesPerSecond", RangeOf(&EffectSettings::framesPerSecond), initial.framesPerSecond);
  gifDelayLabel_ = new QLabel(this);
  gifDelayLabel_->setObjectName(QStringLiteral("GifDelay"));

  cycleBox_ = NumberBox(this, "Cycle", kCycleRange, initial.cycle);
  cycleBox_->setToolTip(
      tr("Which cycle from the start of the animation to export: the same files as torvelin-render "
         "writes with the same preset and --cycle"));

  loopModeBox_ = new QComboBox(this);
  loopModeBox_->setObjectName(QStringLiteral("LoopMode"));
  for (const LoopModeInfo& info : kLoopModes) {
    loopModeBox_->addItem(TableCaption(info.caption), static_cast<int>(info.mode));
  }
  loopModeBox_->setCurrentIndex(loopModeBox_->findData(static_cast<int>(initial.loop.mode)));
  crossfadeFramesBox_ =
      NumberBox(this, "CrossfadeFrames", kCrossfadeFrames, initial.loop.crossfadeFrames);
  crossfadeFramesBox_->setSuffix(tr(" frames"));
  loopJumpLabel_ = new QLabel(this);
  loopJumpLabel_->setObjectName(QStringLiteral("LoopJump"));
  loopJumpLabel_->setWordWrap(true);

  folderEdit_ = new QLineEdit(initial.folder, this);
  folderEdit_->setObjectName(QStringLiteral("Folder"));
  folderEdit_->setMinimumWidth(240);
  browseButton_ = new QPushButton(tr("Browse…"), this);
  browseButton_->setObjectName(QStringLiteral("BrowseFolder"));
  fileNameEdit_ = new QLineEdit(initial.name, this);
  fileNameEdit_->setObjectName(QStringLiteral("FileName"));

  previewLabel_ = new QLabel(this);
  previewLabel_->setObjectName(QStringLiteral("Preview"));
  previewLabel_->setWordWrap(true);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("Buttons"));

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folderEdit_, 1);
  folderRow->addWidget(browseButton_);
  auto* fpsRow = new QHBoxLayout;
  fpsRow->addWidget(framesPerSecondBox_);
  fpsRow->addWidget(gifDelayLabel_, 1);

  auto* loopRow = new QHBoxLayout;
  loopRow->addWidget(loopModeBox_, 1);
  loopRow->addWidget(crossfadeFramesBox_);

  auto* form = new QFormLayout;
  form->addRow(tr("Format"), formatBox_);
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    // A check box carries its own caption.
    form->addRow(row.IsToggle() ? QString() : TableCaption(row.caption), optionControls_[i]);
  }
  form->addRow(tr("Frames/sec (GIF, JSON)"), fpsRow);
  form->addRow(tr("Cycle"), cycleBox_);
  form->addRow(tr("Loop end"), loopRow);
  form->addRow(QString(), loopJumpLabel_);
  form->addRow(tr("Folder"), folderRow);
  form->addRow(tr("File name"), fileNameEdit_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(previewLabel_);
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseButton_, &QPushButton::clicked, this, &ExportDialog::ChooseFolder);
  connect(formatBox_, &QComboBox::currentIndexChanged, this, &ExportDialog::Refresh);
  // These three controls supply the arguments of the loop previewer, so they need a new
  // measurement and not just a refresh.
  connect(loopModeBox_, &QComboBox::currentIndexChanged, this, &ExportDialog::RefreshLoop);
  connect(crossfadeFramesBox_, &QSpinBox::valueChanged, this, &ExportDialog::RefreshLoop);
  connect(cycleBox_, &QSpinBox::valueChanged, this, &ExportDialog::RefreshLoop);
  connect(framesPerSecondBox_, &QSpinBox::valueChanged, this, &ExportDialog::Refresh);
  for (QLineEdit* edit : {folderEdit_, fileNameEdit_}) {
    connect(edit, &QLineEdit::textChanged, this, &ExportDialog::Refresh);
  }
  // No signal has fired so far, so this first call fills the labels and sets the enabled states.
  // It must come after all the controls exist.
  RefreshLoop();
}

// Stores the frame count and the validity before calling Refresh, which reads both for the preview
// and the OK button.
void ExportDialog::RefreshLoop() {
  const ExportChoices choices = Choices();
  crossfadeFramesBox_->setEnabled(choices.loop.mode == LoopMode::Crossfade);
  // This result stands when there is no previewer: the full cycle, no text, and a valid loop.
  LoopPreview preview{cycleFrameCount_, QString(), true};
  if (previewLoop_) preview = previewLoop_(choices.cycle, choices.loop);
  // For a cycle of 16 frames, a valid preview of 12 makes the rest of the dialog count 12. An
  // invalid one goes back to 16, so the preview still has a usable count while OK is disabled.
  frameCount_ = preview.valid ? preview.frameCount : cycleFrameCount_;
  loopValid_ = preview.valid;
  loopJumpLabel_->setText(preview.text);
  Refresh();
}

ExportFormat ExportDialog::CurrentFormat() const {
  return static_cast<ExportFormat>(formatBox_->currentData().toInt());
}

// The kind of the row picks the widget: number, toggle, choice, or else text. ShownOptions casts
// the widget back by the same tests, so a new kind of row must be added to both.
QWidget* ExportDialog::CreateOptionControl(const ExportOptionRow& row,
                                           const ExportOptions& initial) {
  QWidget* control = nullptr;
  if (row.IsNumber()) {
    const int32_t value = initial.*row.number;
    QSpinBox* box = nullptr;
    if (HasAutomaticValue(row)) {
      // A range of 1 to 64 becomes 0 to 64 here, and 0 stands for the automatic value. Any initial
      // value outside 1 to 64 is shown as that 0.
      const SettingRange range{row.range.min - 1, row.range.max};
      box = NumberBox(this, row.control, range, row.range.Contains(value) ? value : range.min);
      // Qt shows this text in place of the number only at the box's minimum, which is why the
      // extra step lies below the range and not above it.
      box->setSpecialValueText(tr("auto"));
    } else {
      box = NumberBox(this, row.control, row.range, value);
    }
    connect(box, &QSpinBox::valueChanged, this, &ExportDialog::Refresh);
    control = box;
  } else if (row.IsToggle()) {
    auto* check = new QCheckBox(TableCaption(row.caption), this);
    check->setChecked(initial.*row.toggle);
    connect(check, &QCheckBox::toggled, this, &ExportDialog::Refresh);
    control = check;
  } else if (row.IsChoice()) {
    auto* box = new QComboBox(this);
    for (size_t i = 0; i < row.choice->count; ++i) {
      box->addItem(TableCaption(row.choice->caption(i)), row.choice->value(i));
    }
    // The item is found by its data, the same number that ShownOptions later hands to the row's
    // setter.
    box->setCurrentIndex(box->findData(row.choice->get(initial)));
    connect(box, &QComboBox::currentIndexChanged, this, &ExportDialog::Refresh);
    control = box;
  } else {
    auto* edit = new QLineEdit(QString::fromStdString(initial.*row.text), this);
    connect(edit, &QLineEdit::textChanged, this, &ExportDialog::Refresh);
    control = edit;
  }
  control->setObjectName(FromUtf8(row.control));
  control->setToolTip(AsTooltip(TableHelp(row.help)));
  return control;
}

// Starts from default options and overwrites one field per row, so a field without a row keeps its
// default.
ExportOptions ExportDialog::ShownOptions() const {
  ExportOptions options;
  options.format = CurrentFormat();
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    QWidget* control = optionControls_[i];
    if (row.IsNumber()) {
      const int value = static_cast<QSpinBox*>(control)->value();
      // The extra step is only a marker: with a range starting at 1, a box value of 0 is replaced
      // by the real default from ExportOptions, which need not be 0 itself.
      options.*row.number =
          HasAutomaticValue(row) && value < row.range.min ? ExportOptions{}.*row.number : value;
    } else if (row.IsToggle()) {
      options.*row.toggle = static_cast<QCheckBox*>(control)->isChecked();
    } else if (row.IsChoice()) {
      row.choice->set(options, static_cast<QComboBox*>(control)->currentData().toInt());
    } else {
      options.*row.text = static_cast<QLineEdit*>(control)->text().toStdString();
    }
  }
  return options;
}

ExportChoices ExportDialog::Choices() const {
  ExportChoices choices;
  // Only the returned copy is cleaned. The widgets keep their settings, so switching to another
  // format and back brings them back.
  choices.options = WithoutInapplicable(ShownOptions());
  choices.framesPerSecond = framesPerSecondBox_->value();
  choices.folder = folderEdit_->text();
  choices.name = fileNameEdit_->text();
  choices.loop.mode = static_cast<LoopMode>(loopModeBox_->currentData().toInt());
  choices.loop.crossfadeFrames = crossfadeFramesBox_->value();
  choices.cycle = cycleBox_->value();
  return choices;
}

QString ExportDialog::PreviewText() const {
  const ExportChoices choices = Choices();
  const ExportOptions& options = choices.options;
  const FormatInfo& format = InfoOf(options.format);
  QString text;
  // An exception from the geometry functions becomes the preview text, so it does not escape into
  // the signal handler that called Refresh. The file name line is still added below it.
  try {
    if (format.kind == FormatKind::Sheet) {
      const SheetGeometry sheet =
          ComputeSheetGeometry(frameWidth_, frameHeight_, frameCount_, options);
      text = tr("Sheet of %1 pixels, frames: %2")
                 .arg(Size(sheet.width, sheet.height))
                 .arg(frameCount_);
      // An empty string means there is nothing to warn about.
      const std::string warning = SheetSizeWarning(sheet.width, sheet.height);
      if (!warning.empty())
        text += QStringLiteral("\n") + tr("Warning: %1").arg(QString::fromStdString(warning));
    } else {
      const SheetGeometry frame =
          SingleFrameGeometry(frameWidth_, frameHeight_, options.scale, options.powerOfTwo);
      text =
          tr("Frames: %1, each of %2 pixels").arg(frameCount_).arg(Size(frame.width, frame.height));
    }
    // The lit rectangle is known only once the cycle is rendered.
    if (options.trim)
      text += QStringLiteral("\n") + tr("Before trimming: the frames will be smaller");
  } catch (const std::exception& error) {
    text = QString::fromUtf8(error.what());
  }
  QString files = QFileInfo(ExportOutputPath(choices)).fileName();
  if (format.kind == FormatKind::Sequence) {
    // completeBaseName drops only the last suffix, so "fire.v2.png" keeps the stem "fire.v2".
    const std::string stem = QFileInfo(files).completeBaseName().toStdString();
    const QString extension = FromUtf8(format.extension);
    const auto count = static_cast<size_t>(frameCount_);
    // One call with three arguments fills all the places in a single pass, so a "%1" typed in the
    // file name is not itself replaced. For 16 frames the names shown are those of frames 0 and
    // 15.
    files = QStringLiteral("%1%3 … %2%3")
                .arg(QString::fromStdString(NumberedName(stem, 0, count)),
                     QString::fromStdString(NumberedName(stem, count - 1, count)), extension);
  }
  return text + QStringLiteral("\n") + files;
}

// Sets only labels and enabled states, never a control's value, so it does not trigger itself
// through the connected signals.
void ExportDialog::Refresh() {
  // Whether a row applies is judged on the options as shown, before the inapplicable ones are
  // switched off.
  const ExportOptions shown = ShownOptions();
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    optionControls_[i]->setEnabled(Applies(kExportOptionRows[i], shown));
  }
  gifDelayLabel_->setText(GifDelayText(framesPerSecondBox_->value()));
  previewLabel_->setText(PreviewText());
  // A name or folder made only of spaces counts as empty.
  buttons_->button(QDialogButtonBox::Ok)
      ->setEnabled(loopValid_ && !fileNameEdit_->text().trimmed().isEmpty() &&
                   !folderEdit_->text().trimmed().isEmpty());
}

void ExportDialog::ChooseFolder() {
  const QString chosen = chooseFolder_(this, folderEdit_->text());
  // Setting a different text emits textChanged, which runs Refresh, so no direct call is needed.
  if (!chosen.isEmpty()) folderEdit_->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace torvelin::ui
