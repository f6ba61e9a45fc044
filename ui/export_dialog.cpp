#include "ui/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "export/export_formats.h"
#include "export/exporter.h"
#include "export/sheet.h"
#include "settings/frame_time.h"
#include "ui/export_preview_window.h"
#include "ui/platform.h"
#include "ui/table_texts.h"

namespace torvelin::ui {

namespace {

// Text of a table's UTF-8 string.
QString FromUtf8(std::string_view text) {
  // The length is passed along because a string_view need not end in a null byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QSpinBox* NumberBox(QWidget* parent, std::string_view name, SettingRange range, int32_t value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(FromUtf8(name));
  box->setRange(range.min, range.max);
  box->setValue(range.Clamp(value));
  // A number typed digit by digit is taken once it is whole (Enter, Tab or
  // another control), so that "1000" renders one cycle, not four.
  box->setKeyboardTracking(false);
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

QString FileNameProblem(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return ExportDialog::tr("Give the file a name.");
  if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) ||
      trimmed == QStringLiteral(".") || trimmed == QStringLiteral("..") ||
      QFileInfo(trimmed).isAbsolute()) {
    return ExportDialog::tr(
               "The file name “%1” names a folder: give the name alone and choose the folder with "
               "“Browse…”.")
        .arg(name);
  }
  return {};
}

namespace {

// "“Scale”": an option's caption as the dialog shows it, quoted.
QString Quoted(const ExportOptionRow& row) {
  return ExportDialog::tr("“%1”").arg(TableCaption(row.caption));
}

QString OptionRefusalWords(const OptionRefusal& refusal, const ExportOptions& options) {
  const ExportOptionRow& row = kExportOptionRows[refusal.row];
  switch (refusal.fault) {
    case OptionFault::OutOfRange:
      return ExportDialog::tr("%1: %2 is outside %3..%4")
          .arg(Quoted(row))
          .arg(options.*row.number)
          .arg(row.range.min)
          .arg(row.range.max);
    case OptionFault::NotForFormat:
      return ExportDialog::tr("%1 does not apply to the format “%2”")
          .arg(Quoted(row), TableCaption(InfoOf(options.format).caption));
    case OptionFault::WithoutNeed:
      return ExportDialog::tr("%1 does not apply with these choices").arg(Quoted(row));
    case OptionFault::NotUtf8:
      return ExportDialog::tr("%1 is not valid text at character %2")
          .arg(Quoted(row))
          .arg(refusal.badByte + 1);
    case OptionFault::NotAnAnchor:
      return ExportDialog::tr(
                 "%1 is not X,Y: two fractions of the frame from 0 to 1, such as 0.5,1 for the "
                 "middle of the bottom edge")
          .arg(Quoted(row));
    case OptionFault::kCount:
      break;
  }
  return {};
}

}  // namespace

QString RefusalText(const ExportRefusal& refusal, const ExportOptions& options) {
  switch (refusal.kind) {
    case RefusalKind::Option:
      if (refusal.option) return OptionRefusalWords(*refusal.option, options);
      break;
    case RefusalKind::SheetTooLarge:
      if (!refusal.sheet) break;
      if (refusal.sheet->sideAboveLimit) {
        return ExportDialog::tr(
                   "A sheet of %1 × %2 pixels has a side above the limit of %3 (%4): choose the "
                   "grid layout, a smaller scale or a higher limit.")
            .arg(refusal.sheet->width)
            .arg(refusal.sheet->height)
            .arg(options.maxSize)
            .arg(Quoted(ExportRowOf(&ExportOptions::maxSize)));
      }
      return ExportDialog::tr(
                 "A sheet of %1 × %2 pixels holds more pixels than an export can: choose "
                 "the grid layout, a smaller scale or fewer frames.")
          .arg(refusal.sheet->width)
          .arg(refusal.sheet->height);
    case RefusalKind::FrameRate:
      return ExportDialog::tr("The frame rate is outside its range.");
    case RefusalKind::Loop:
      return ExportDialog::tr(
          "The crossfade is longer than the cycle: shorten it or raise the frame count.");
    case RefusalKind::MetadataName:
      if (!refusal.file) break;
      return ExportDialog::tr(
                 "The metadata cannot name the picture “%1”: its name is not valid text. "
                 "Rename the file, or untick %2 and %3.")
          .arg(QFile::decodeName(refusal.file->filename().string().c_str()),
               Quoted(ExportRowOf(&ExportOptions::json)),
               Quoted(ExportRowOf(&ExportOptions::godot)));
    case RefusalKind::PaletteFull:
      return ExportDialog::tr(
                 "The frames use every entry of this palette, and the background needs one of its "
                 "own: untick %1 or choose another palette.")
          .arg(Quoted(ExportRowOf(&ExportOptions::indexed)));
    case RefusalKind::FrameNames:
      return ExportDialog::tr(
                 "%1 need {frame}, the frame's number, and may hold {title}, the "
                 "file's name")
          .arg(Quoted(ExportRowOf(&ExportOptions::frameNames)));
    case RefusalKind::Other:
    case RefusalKind::kCount:
      break;
  }
  // A refusal without words of the dialog's own keeps the exporter's.
  return QString::fromUtf8(refusal.message.c_str());
}

QStringList FullPaths(const ExportPreview& preview) {
  QStringList paths;
  for (const PlannedFile& file : preview.files) {
    const QString path = QFile::decodeName(file.path.string().c_str());
    paths << QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  }
  return paths;
}

ExportDialog::ExportDialog(const ExportChoices& initial, int32_t frameWidth, int32_t frameHeight,
                           int32_t frameCount, QWidget* parent, LoopPreviewer previewLoop,
                           ExportPreviewer previewExport)
    : QDialog(parent),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      frameCount_(frameCount),
      cycleFrameCount_(frameCount),
      chooseFolder_([](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, tr("Export folder"), start);
      }),
      previewLoop_(std::move(previewLoop)),
      previewExport_(std::move(previewExport)) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(tr("Export"));
  const ExportOptions& options = initial.options;

  formatBox_ = new QComboBox(this);
  formatBox_->setObjectName(QStringLiteral("Format"));
  for (const FormatInfo& info : kExportFormats) {
    formatBox_->addItem(TableCaption(info.caption), static_cast<int>(info.format));
  }
  formatBox_->setCurrentIndex(formatBox_->findData(static_cast<int>(options.format)));
  for (const ExportOptionRow& row : kExportOptionRows) {
    optionControls_.push_back(CreateOptionControl(row, options));
  }

  framesPerSecondBox_ = NumberBox(
      this, "FramesPerSecond", RangeOf(&EffectSettings::framesPerSecond), initial.framesPerSecond);
  gifDelayLabel_ = new QLabel(this);
  gifDelayLabel_->setObjectName(QStringLiteral("GifDelay"));
  gifDelayLabel_->setWordWrap(true);  // in one column, on a narrow screen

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
  folderEdit_->setMinimumWidth(160);
  browseButton_ = new QPushButton(tr("Browse…"), this);
  browseButton_->setObjectName(QStringLiteral("BrowseFolder"));
  fileNameEdit_ = new QLineEdit(initial.name, this);
  fileNameEdit_->setObjectName(QStringLiteral("FileName"));

  previewLabel_ = new QLabel(this);
  previewLabel_->setObjectName(QStringLiteral("Preview"));
  previewLabel_->setWordWrap(true);
  refusalLabel_ = new QLabel(this);
  refusalLabel_->setObjectName(QStringLiteral("Refusal"));
  refusalLabel_->setWordWrap(true);
  refusalLabel_->setStyleSheet(QStringLiteral("color: #b00000"));
  filesList_ = new QPlainTextEdit(this);
  filesList_->setObjectName(QStringLiteral("Files"));
  filesList_->setReadOnly(true);
  filesList_->setLineWrapMode(QPlainTextEdit::NoWrap);
  filesList_->setToolTip(tr("Every file the export writes, with its full path"));
  filesList_->setFixedHeight(4 * fontMetrics().lineSpacing() + 12);
  previewButton_ = new QPushButton(tr("Preview…"), this);
  previewButton_->setObjectName(QStringLiteral("PreviewButton"));
  previewButton_->setToolTip(
      tr("Open a window that plays the loop exactly as the export writes it (Ctrl+P)"));
  previewButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Room for the caption in either language, whatever the style's own hint.
  previewButton_->setMinimumWidth(
      previewButton_->fontMetrics().horizontalAdvance(previewButton_->text()) +
      2 * style()->pixelMetric(QStyle::PM_ButtonMargin) + 16);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("Buttons"));
  buttons_->button(QDialogButtonBox::Ok)->setToolTip(tr("Write the files listed above"));
  buttons_->button(QDialogButtonBox::Cancel)->setToolTip(tr("Close without exporting"));
  browseButton_->setToolTip(tr("Choose the folder the files are written to"));
  folderEdit_->setToolTip(tr("The folder the files are written to"));
  fileNameEdit_->setToolTip(
      tr("The name of the file, without a folder; the format's extension is added"));
  formatBox_->setToolTip(tr("The kind of file the export writes"));
  framesPerSecondBox_->setToolTip(tr("The rate the files play at: GIF delays, JSON durations"));
  loopModeBox_->setToolTip(tr("How the exported cycle ends: its last frame leads into the first"));
  crossfadeFramesBox_->setToolTip(tr("Frames blended across the end of a crossfade loop"));

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folderEdit_, 1);
  folderRow->addWidget(browseButton_);
  auto* fpsRow = new QHBoxLayout;
  fpsRow->addWidget(framesPerSecondBox_);
  fpsRow->addWidget(gifDelayLabel_, 1);

  auto* loopRow = new QHBoxLayout;
  loopRow->addWidget(loopModeBox_, 1);
  loopRow->addWidget(crossfadeFramesBox_);

  // Two columns, so that the dialog fits a scaled screen: what the picture
  // holds, then where and how it is written.
  auto* picture = new QFormLayout;
  picture->addRow(tr("Format"), formatBox_);
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    // A check box carries its own caption.
    picture->addRow(row.IsToggle() ? QString() : TableCaption(row.caption), optionControls_[i]);
  }
  auto* output = new QFormLayout;
  output->addRow(tr("Frames/sec (GIF, JSON)"), fpsRow);
  output->addRow(tr("Cycle"), cycleBox_);
  output->addRow(tr("Loop end"), loopRow);
  output->addRow(QString(), loopJumpLabel_);
  output->addRow(tr("Folder"), folderRow);
  output->addRow(tr("File name"), fileNameEdit_);
  auto* outputColumn = new QVBoxLayout;
  outputColumn->addLayout(output);
  outputColumn->addWidget(previewLabel_);
  outputColumn->addWidget(filesList_);
  auto* previewRow = new QHBoxLayout;
  previewRow->addWidget(previewButton_);
  previewRow->addStretch(1);
  outputColumn->addLayout(previewRow);
  outputColumn->addStretch(1);

  picture->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  auto* content = new QWidget;
  columns_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
  columns_->setContentsMargins(0, 0, 0, 0);
  columns_->addLayout(picture);
  columns_->addSpacing(12);
  columns_->addLayout(outputColumn, 1);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("OptionsScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(content);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 1);
  layout->addWidget(refusalLabel_);
  layout->addWidget(buttons_);

  connect(previewButton_, &QPushButton::clicked, this, &ExportDialog::ShowPreviewWindow);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseButton_, &QPushButton::clicked, this, &ExportDialog::ChooseFolder);
  connect(formatBox_, &QComboBox::currentIndexChanged, this, &ExportDialog::Refresh);
  connect(loopModeBox_, &QComboBox::currentIndexChanged, this, &ExportDialog::RefreshLoop);
  connect(crossfadeFramesBox_, &QSpinBox::valueChanged, this, &ExportDialog::RefreshLoop);
  connect(cycleBox_, &QSpinBox::valueChanged, this, &ExportDialog::RefreshLoop);
  connect(framesPerSecondBox_, &QSpinBox::valueChanged, this, &ExportDialog::Refresh);
  for (QLineEdit* edit : {folderEdit_, fileNameEdit_}) {
    connect(edit, &QLineEdit::textChanged, this, &ExportDialog::RefreshFiles);
  }
  RefreshLoop();
  FitToScreen();
}

ExportDialog::~ExportDialog() = default;

void ExportDialog::FitToScreen() {
  QWidget* content = scroll_->widget();
  // Two columns where the screen is wide enough, else one under the other.
  columns_->setDirection(QBoxLayout::LeftToRight);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const QScreen* shown = screen()) {
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    if (content->sizeHint().width() + bar + margins + 16 > shown->availableGeometry().width()) {
      columns_->setDirection(QBoxLayout::TopToBottom);
    }
  }
  const QSize wanted = content->sizeHint();
  scroll_->setMinimumWidth(wanted.width() + bar + 2);
  // Room for the title bar and the buttons; what is left scrolls.
  int height = wanted.height();
  if (const QScreen* shown = screen()) {
    const int room = shown->availableGeometry().height() - buttons_->sizeHint().height() -
                     layout()->contentsMargins().top() - layout()->contentsMargins().bottom() -
                     layout()->spacing() - 48;
    height = std::min(height, std::max(room, 120));
  }
  scroll_->setMinimumHeight(height);
  scroll_->setMaximumHeight(wanted.height());
}

void ExportDialog::showEvent(QShowEvent* event) {
  FitToScreen();
  adjustSize();
  QDialog::showEvent(event);
}

void ExportDialog::ShowPreviewWindow() {
  if (previewWindow_ == nullptr) previewWindow_ = new ExportPreviewWindow(this);
  previewWindow_->Show(preview_);
  previewWindow_->show();
  previewWindow_->raise();
}

CycleFrames ExportDialog::BlankCycle(const ExportChoices& choices) const {
  // Blank frames of the size and count the dialog was given.
  CycleFrames blank;
  blank.fields.assign(static_cast<size_t>(std::max(frameCount_, 1)),
                      HeatField(frameWidth_, frameHeight_));
  blank.framesPerSecond = choices.framesPerSecond;
  blank.mode = choices.loop.mode;
  return blank;
}

ExportPreview ExportDialog::MakePictures(const ExportChoices& choices) const {
  const ExportSetup setup = SetupOf(choices);
  if (previewExport_.pictures) return previewExport_.pictures(setup);
  ExportOrder order;
  order.setup = setup;
  return PreviewPictures(order, BlankCycle(choices));
}

ExportPreview ExportDialog::MakeFiles(const ExportChoices& choices) const {
  const std::filesystem::path output = ToFilesystemPath(ExportOutputPath(choices));
  const ExportSetup setup = SetupOf(choices);
  if (previewExport_.files) return previewExport_.files(pictures_, setup, output);
  ExportOrder order;
  order.setup = setup;
  return PreviewFiles(pictures_, order, BlankCycle(choices), output);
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
  ExportChoices choices = KeptChoices();
  choices.options = WithoutInapplicable(choices.options);
  return choices;
}

ExportChoices ExportDialog::KeptChoices() const {
  ExportChoices choices;
  choices.options = ShownOptions();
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
  if (!exportRefusal_.isEmpty()) {
    text = exportRefusal_;
  } else if (format.kind == FormatKind::Sheet && preview_.sheet) {
    text = tr("Sheet of %1 pixels, frames: %2")
               .arg(Size(preview_.sheetWidth, preview_.sheetHeight))
               .arg(preview_.frames.size());
    const std::string warning = SheetSizeWarning(preview_.sheetWidth, preview_.sheetHeight);
    if (!warning.empty()) {
      text += QStringLiteral("\n") + tr("Warning: a side above %1 pixels, more than many mobile "
                                        "GPUs and WebGL implementations accept")
                                         .arg(kPortableSheetSide);
    }
  } else {
    const int32_t width = preview_.frames.empty() ? frameWidth_ : preview_.frames.front().width;
    const int32_t height = preview_.frames.empty() ? frameHeight_ : preview_.frames.front().height;
    const SheetGeometry frame =
        SingleFrameGeometry(width, height, options.scale, options.powerOfTwo);
    text = tr("Frames: %1, each of %2 pixels")
               .arg(preview_.frames.size())
               .arg(Size(frame.width, frame.height));
  }
  const PixelRect& crop = preview_.crop;
  if (options.trim && !preview_.frames.empty()) {
    text += QStringLiteral("\n") +
            tr("Trimmed to %1 of the %2 frame")
                .arg(Size(crop.w, crop.h), Size(preview_.sourceWidth, preview_.sourceHeight));
  }
  QString files = QFileInfo(ExportOutputPath(choices)).fileName();
  if (format.kind == FormatKind::Sequence && !preview_.files.empty()) {
    const auto name = [](const PlannedFile& file) {
      return QFile::decodeName(file.path.filename().string().c_str());
    };
    const auto pictures = std::count_if(preview_.files.begin(), preview_.files.end(),
                                        [](const PlannedFile& f) { return IsPicture(f.role); });
    files = QStringLiteral("%1 … %2").arg(name(preview_.files.front()),
                                          name(preview_.files[static_cast<size_t>(pictures - 1)]));
  }
  return text + QStringLiteral("\n") + files;
}

void ExportDialog::Refresh() {
  const ExportOptions shown = ShownOptions();
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    optionControls_[i]->setEnabled(Applies(kExportOptionRows[i], shown));
  }
  gifDelayLabel_->setText(GifDelayText(framesPerSecondBox_->value()));

  pictures_ = MakePictures(Choices());
  RefreshFiles();
  if (previewWindow_ != nullptr) previewWindow_->Show(preview_);
}

void ExportDialog::RefreshFiles() {
  const ExportChoices choices = Choices();
  preview_ = MakeFiles(choices);
  QString problem;  // beside what the exporter refuses
  if (!loopValid_) {
    // The preview's own reason: a loop that does not fit, or a cycle the
    // engine cannot render.
    ExportRefusal loop;
    loop.kind = RefusalKind::Loop;
    problem = RefusalText(preview_.refusal ? *preview_.refusal : loop, choices.options);
  } else if (const QString name = FileNameProblem(choices.name); !name.isEmpty()) {
    problem = name;
  } else if (choices.folder.trimmed().isEmpty()) {
    problem = tr("Choose the folder the files are written to.");
  }
  exportRefusal_ = preview_.refusal ? RefusalText(*preview_.refusal, choices.options) : QString();
  refusal_ = problem.isEmpty() ? exportRefusal_ : problem;
  refusalLabel_->setText(problem);
  refusalLabel_->setVisible(!problem.isEmpty());
  previewLabel_->setText(PreviewText());
  filesList_->setPlainText(FullPaths(preview_).join(QLatin1Char('\n')));
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(refusal_.isEmpty());
  buttons_->button(QDialogButtonBox::Ok)
      ->setToolTip(refusal_.isEmpty() ? tr("Write the files listed above") : refusal_);
}

void ExportDialog::ChooseFolder() {
  const QString chosen = chooseFolder_(this, folderEdit_->text());
  // Setting a different text emits textChanged, which runs Refresh, so no direct call is needed.
  if (!chosen.isEmpty()) folderEdit_->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace torvelin::ui
