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
#include "formats/gif.h"

namespace torvelin::ui {

namespace {

// Text of a table's UTF-8 string.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QSpinBox* NumberBox(QWidget* parent, const char* name, SettingRange range, int32_t value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(range.min, range.max);
  box->setValue(range.Clamp(value));
  return box;
}

QString Size(int32_t width, int32_t height) {
  return QStringLiteral("%1 × %2").arg(width).arg(height);
}

}  // namespace

QString DefaultExportFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

QString ExportOutputPath(const ExportChoices& choices) {
  const QString extension = FromUtf8(InfoOf(choices.options.format).extension);
  QString name = choices.name;
  if (!name.endsWith(extension, Qt::CaseInsensitive)) name += extension;
  return QDir(choices.folder).filePath(name);
}

QString GifDelayText(int32_t framesPerSecond) {
  const int32_t delay = GifDelayCentiseconds(framesPerSecond);
  QString text = QStringLiteral("%1 fps → %2/100 с").arg(framesPerSecond).arg(delay);
  if (!GifDelayIsExact(framesPerSecond)) {
    text += QStringLiteral(" (%1 fps в GIF)").arg(100.0 / delay, 0, 'f', 1);
  }
  return text;
}

ExportDialog::ExportDialog(const ExportChoices& initial, int32_t frameWidth, int32_t frameHeight,
                           int32_t frameCount, QWidget* parent, LoopPreviewer previewLoop)
    : QDialog(parent),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      frameCount_(frameCount),
      cycleFrameCount_(frameCount),
      chooseFolder_([](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("Папка для экспорта"),
                                                 start);
      }),
      previewLoop_(std::move(previewLoop)) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(QStringLiteral("Экспорт"));
  const ExportOptions& options = initial.options;

  formatBox_ = new QComboBox(this);
  formatBox_->setObjectName(QStringLiteral("Format"));
  for (const FormatInfo& info : kExportFormats) {
    formatBox_->addItem(FromUtf8(info.caption), static_cast<int>(info.format));
  }
  formatBox_->setCurrentIndex(formatBox_->findData(static_cast<int>(options.format)));

  layoutBox_ = new QComboBox(this);
  layoutBox_->setObjectName(QStringLiteral("Layout"));
  for (const LayoutInfo& info : kSheetLayouts) {
    layoutBox_->addItem(FromUtf8(info.caption), static_cast<int>(info.layout));
  }
  layoutBox_->setCurrentIndex(layoutBox_->findData(static_cast<int>(options.layout)));

  // 0 shows as "авто": the most square grid.
  columnsBox_ = NumberBox(this, "Columns", {0, export_ranges::kColumns.max},
                          options.columns == kMostSquareColumns ? 0 : options.columns);
  columnsBox_->setSpecialValueText(QStringLiteral("авто"));
  extrudeBox_ = NumberBox(this, "Extrude", export_ranges::kExtrude, options.extrude);
  spacingBox_ = NumberBox(this, "Spacing", export_ranges::kSpacing, options.spacing);
  borderBox_ = NumberBox(this, "Border", export_ranges::kBorder, options.border);
  scaleBox_ = NumberBox(this, "Scale", export_ranges::kScale, options.scale);
  framesPerSecondBox_ = NumberBox(
      this, "FramesPerSecond", RangeOf(&EffectSettings::framesPerSecond), initial.framesPerSecond);
  gifDelayLabel_ = new QLabel(this);
  gifDelayLabel_->setObjectName(QStringLiteral("GifDelay"));

  loopModeBox_ = new QComboBox(this);
  loopModeBox_->setObjectName(QStringLiteral("LoopMode"));
  for (const LoopModeInfo& info : kLoopModes) {
    loopModeBox_->addItem(FromUtf8(info.caption), static_cast<int>(info.mode));
  }
  loopModeBox_->setCurrentIndex(loopModeBox_->findData(static_cast<int>(initial.loop.mode)));
  crossfadeFramesBox_ =
      NumberBox(this, "CrossfadeFrames", kCrossfadeFrames, initial.loop.crossfadeFrames);
  crossfadeFramesBox_->setSuffix(QStringLiteral(" кадр."));
  loopJumpLabel_ = new QLabel(this);
  loopJumpLabel_->setObjectName(QStringLiteral("LoopJump"));
  loopJumpLabel_->setWordWrap(true);

  transparentCheck_ = new QCheckBox(QStringLiteral("Прозрачный фон"), this);
  transparentCheck_->setObjectName(QStringLiteral("Transparent"));
  transparentCheck_->setChecked(options.transparent);
  jsonCheck_ = new QCheckBox(QStringLiteral("Метаданные JSON рядом с файлом"), this);
  jsonCheck_->setObjectName(QStringLiteral("Json"));
  jsonCheck_->setChecked(options.json);
  powerOfTwoCheck_ = new QCheckBox(QStringLiteral("Стороны — степени двойки"), this);
  powerOfTwoCheck_->setObjectName(QStringLiteral("PowerOfTwo"));
  powerOfTwoCheck_->setChecked(options.powerOfTwo);
  indexedCheck_ = new QCheckBox(QStringLiteral("PNG с палитрой"), this);
  indexedCheck_->setObjectName(QStringLiteral("Indexed"));
  indexedCheck_->setChecked(options.indexed);

  folderEdit_ = new QLineEdit(initial.folder, this);
  folderEdit_->setObjectName(QStringLiteral("Folder"));
  folderEdit_->setMinimumWidth(240);
  browseButton_ = new QPushButton(QStringLiteral("Обзор…"), this);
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
  form->addRow(QStringLiteral("Формат"), formatBox_);
  form->addRow(QStringLiteral("Раскладка"), layoutBox_);
  form->addRow(QStringLiteral("Столбцов в сетке"), columnsBox_);
  form->addRow(QStringLiteral("Промежуток, пикс."), spacingBox_);
  form->addRow(QStringLiteral("Рамка, пикс."), borderBox_);
  form->addRow(QStringLiteral("Масштаб"), scaleBox_);
  form->addRow(QStringLiteral("Продление краёв, пикс."), extrudeBox_);
  form->addRow(QString(), powerOfTwoCheck_);
  form->addRow(QString(), transparentCheck_);
  form->addRow(QString(), indexedCheck_);
  form->addRow(QString(), jsonCheck_);
  form->addRow(QStringLiteral("Кадров/сек (GIF, JSON)"), fpsRow);
  form->addRow(QStringLiteral("Конец цикла"), loopRow);
  form->addRow(QString(), loopJumpLabel_);
  form->addRow(QStringLiteral("Папка"), folderRow);
  form->addRow(QStringLiteral("Имя файла"), fileNameEdit_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(previewLabel_);
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browseButton_, &QPushButton::clicked, this, &ExportDialog::ChooseFolder);
  for (QComboBox* box : {formatBox_, layoutBox_}) {
    connect(box, &QComboBox::currentIndexChanged, this, &ExportDialog::Refresh);
  }
  connect(loopModeBox_, &QComboBox::currentIndexChanged, this, &ExportDialog::RefreshLoop);
  connect(crossfadeFramesBox_, &QSpinBox::valueChanged, this, &ExportDialog::RefreshLoop);
  for (QSpinBox* box :
       {columnsBox_, spacingBox_, borderBox_, scaleBox_, extrudeBox_, framesPerSecondBox_}) {
    connect(box, &QSpinBox::valueChanged, this, &ExportDialog::Refresh);
  }
  for (QCheckBox* box : {transparentCheck_, jsonCheck_, powerOfTwoCheck_, indexedCheck_}) {
    connect(box, &QCheckBox::toggled, this, &ExportDialog::Refresh);
  }
  for (QLineEdit* edit : {folderEdit_, fileNameEdit_}) {
    connect(edit, &QLineEdit::textChanged, this, &ExportDialog::Refresh);
  }
  RefreshLoop();
}

void ExportDialog::RefreshLoop() {
  const LoopChoice loop = Choices().loop;
  crossfadeFramesBox_->setEnabled(loop.mode == LoopMode::Crossfade);
  LoopPreview preview{cycleFrameCount_, QString(), true};
  if (previewLoop_) preview = previewLoop_(loop);
  frameCount_ = preview.valid ? preview.frameCount : cycleFrameCount_;
  loopValid_ = preview.valid;
  loopJumpLabel_->setText(preview.text);
  Refresh();
}

ExportFormat ExportDialog::CurrentFormat() const {
  return static_cast<ExportFormat>(formatBox_->currentData().toInt());
}

ExportChoices ExportDialog::Choices() const {
  ExportChoices choices;
  ExportOptions& options = choices.options;
  options.format = CurrentFormat();
  options.layout = static_cast<SheetLayout>(layoutBox_->currentData().toInt());
  options.columns = columnsBox_->value() == 0 ? kMostSquareColumns : columnsBox_->value();
  options.spacing = spacingBox_->value();
  options.border = borderBox_->value();
  options.scale = scaleBox_->value();
  options.transparent = transparentCheck_->isEnabled() && transparentCheck_->isChecked();
  options.json = jsonCheck_->isEnabled() && jsonCheck_->isChecked();
  options.extrude = extrudeBox_->isEnabled() ? extrudeBox_->value() : 0;
  options.powerOfTwo = powerOfTwoCheck_->isEnabled() && powerOfTwoCheck_->isChecked();
  options.indexed = indexedCheck_->isEnabled() && indexedCheck_->isChecked();
  choices.framesPerSecond = framesPerSecondBox_->value();
  choices.folder = folderEdit_->text();
  choices.name = fileNameEdit_->text();
  choices.loop.mode = static_cast<LoopMode>(loopModeBox_->currentData().toInt());
  choices.loop.crossfadeFrames = crossfadeFramesBox_->value();
  return choices;
}

QString ExportDialog::PreviewText() const {
  const ExportChoices choices = Choices();
  const ExportOptions& options = choices.options;
  const FormatInfo& format = InfoOf(options.format);
  QString text;
  try {
    if (format.kind == FormatKind::Sheet) {
      const SheetGeometry sheet =
          ComputeSheetGeometry(frameWidth_, frameHeight_, frameCount_, options);
      text = QStringLiteral("Лист %1 пикселей, кадров: %2")
                 .arg(Size(sheet.width, sheet.height))
                 .arg(frameCount_);
      const std::string warning = SheetSizeWarning(sheet.width, sheet.height);
      if (!warning.empty())
        text += QStringLiteral("\nВнимание: ") + QString::fromStdString(warning);
    } else {
      const SheetGeometry frame =
          SingleFrameGeometry(frameWidth_, frameHeight_, options.scale,
                              options.powerOfTwo && format.kind == FormatKind::Sequence);
      text = QStringLiteral("Кадров: %1, каждый %2 пикселей")
                 .arg(frameCount_)
                 .arg(Size(frame.width, frame.height));
    }
  } catch (const std::exception& error) {
    text = QString::fromUtf8(error.what());
  }
  QString files = QFileInfo(ExportOutputPath(choices)).fileName();
  if (format.kind == FormatKind::Sequence) {
    const std::string stem = QFileInfo(files).completeBaseName().toStdString();
    const QString extension = FromUtf8(format.extension);
    const auto count = static_cast<size_t>(frameCount_);
    files = QStringLiteral("%1%3 … %2%3")
                .arg(QString::fromStdString(NumberedName(stem, 0, count)),
                     QString::fromStdString(NumberedName(stem, count - 1, count)), extension);
  }
  return text + QStringLiteral("\n") + files;
}

void ExportDialog::Refresh() {
  const FormatInfo& format = InfoOf(CurrentFormat());
  const auto layout = static_cast<SheetLayout>(layoutBox_->currentData().toInt());
  const bool sheet = format.kind == FormatKind::Sheet;
  layoutBox_->setEnabled(sheet);
  columnsBox_->setEnabled(sheet && layout == SheetLayout::Grid);
  spacingBox_->setEnabled(sheet);
  borderBox_->setEnabled(sheet);
  extrudeBox_->setEnabled(sheet);
  powerOfTwoCheck_->setEnabled(format.kind != FormatKind::Animation);
  indexedCheck_->setEnabled(format.allowsIndexed);
  transparentCheck_->setEnabled(format.allowsTransparency);
  jsonCheck_->setEnabled(format.allowsMetadata);
  gifDelayLabel_->setText(GifDelayText(framesPerSecondBox_->value()));
  previewLabel_->setText(PreviewText());
  buttons_->button(QDialogButtonBox::Ok)
      ->setEnabled(loopValid_ && !fileNameEdit_->text().trimmed().isEmpty() &&
                   !folderEdit_->text().trimmed().isEmpty());
}

void ExportDialog::ChooseFolder() {
  const QString chosen = chooseFolder_(this, folderEdit_->text());
  if (!chosen.isEmpty()) folderEdit_->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace torvelin::ui
