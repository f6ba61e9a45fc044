#include "export_dialog.h"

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

namespace torvelin::ui {

namespace {

struct FormatItem {
  ExportFormat format;
  const char* caption;
  const char* extension;
};
const FormatItem kFormats[] = {
    {ExportFormat::Bmp, "BMP", ".bmp"},
    {ExportFormat::Png, "PNG, лист", ".png"},
    {ExportFormat::PngFrames, "PNG, кадры", ".png"},
    {ExportFormat::Gif, "GIF", ".gif"},
};

struct LayoutItem {
  SheetLayout layout;
  const char* caption;
};
const LayoutItem kLayouts[] = {
    {SheetLayout::Strip, "Полоса"},
    {SheetLayout::Vertical, "Столбец"},
    {SheetLayout::Grid, "Сетка"},
};

bool IsSheet(ExportFormat format) {
  return format == ExportFormat::Bmp || format == ExportFormat::Png;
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
  const std::string_view ext = FormatExtension(choices.options.format);
  const QString extension = QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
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
                           int32_t frameCount, QWidget* parent)
    : QDialog(parent),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      frameCount_(frameCount),
      chooseFolder_([](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("Папка для экспорта"),
                                                 start);
      }) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(QStringLiteral("Экспорт"));
  const ExportOptions& options = initial.options;

  Format = new QComboBox(this);
  Format->setObjectName(QStringLiteral("Format"));
  for (const FormatItem& item : kFormats) {
    Format->addItem(QString::fromUtf8(item.caption), static_cast<int>(item.format));
  }
  Format->setCurrentIndex(Format->findData(static_cast<int>(options.format)));

  Layout = new QComboBox(this);
  Layout->setObjectName(QStringLiteral("Layout"));
  for (const LayoutItem& item : kLayouts) {
    Layout->addItem(QString::fromUtf8(item.caption), static_cast<int>(item.layout));
  }
  Layout->setCurrentIndex(Layout->findData(static_cast<int>(options.layout)));

  Columns = NumberBox(this, "Columns", export_ranges::kColumns, options.columns);
  Spacing = NumberBox(this, "Spacing", export_ranges::kSpacing, options.spacing);
  Border = NumberBox(this, "Border", export_ranges::kBorder, options.border);
  Scale = NumberBox(this, "Scale", export_ranges::kScale, options.scale);
  FramesPerSecond =
      NumberBox(this, "FramesPerSecond", export_ranges::kFramesPerSecond, options.framesPerSecond);
  GifDelay = new QLabel(this);
  GifDelay->setObjectName(QStringLiteral("GifDelay"));

  Transparent = new QCheckBox(QStringLiteral("Прозрачный фон"), this);
  Transparent->setObjectName(QStringLiteral("Transparent"));
  Transparent->setChecked(options.transparent);
  Json = new QCheckBox(QStringLiteral("Метаданные JSON рядом с файлом"), this);
  Json->setObjectName(QStringLiteral("Json"));
  Json->setChecked(options.json);

  Folder = new QLineEdit(initial.folder, this);
  Folder->setObjectName(QStringLiteral("Folder"));
  Folder->setMinimumWidth(240);
  BrowseFolder = new QPushButton(QStringLiteral("Обзор…"), this);
  BrowseFolder->setObjectName(QStringLiteral("BrowseFolder"));
  FileName = new QLineEdit(initial.name, this);
  FileName->setObjectName(QStringLiteral("FileName"));

  Preview = new QLabel(this);
  Preview->setObjectName(QStringLiteral("Preview"));
  Preview->setWordWrap(true);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName(QStringLiteral("Buttons"));

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(Folder, 1);
  folderRow->addWidget(BrowseFolder);
  auto* fpsRow = new QHBoxLayout;
  fpsRow->addWidget(FramesPerSecond);
  fpsRow->addWidget(GifDelay, 1);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Формат"), Format);
  form->addRow(QStringLiteral("Раскладка"), Layout);
  form->addRow(QStringLiteral("Столбцов в сетке"), Columns);
  form->addRow(QStringLiteral("Промежуток, пикс."), Spacing);
  form->addRow(QStringLiteral("Рамка, пикс."), Border);
  form->addRow(QStringLiteral("Масштаб"), Scale);
  form->addRow(QString(), Transparent);
  form->addRow(QString(), Json);
  form->addRow(QStringLiteral("Кадров/сек (GIF, JSON)"), fpsRow);
  form->addRow(QStringLiteral("Папка"), folderRow);
  form->addRow(QStringLiteral("Имя файла"), FileName);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Preview);
  layout->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(BrowseFolder, &QPushButton::clicked, this, &ExportDialog::ChooseFolder);
  for (QComboBox* box : {Format, Layout}) {
    connect(box, &QComboBox::currentIndexChanged, this, &ExportDialog::Refresh);
  }
  for (QSpinBox* box : {Columns, Spacing, Border, Scale, FramesPerSecond}) {
    connect(box, &QSpinBox::valueChanged, this, &ExportDialog::Refresh);
  }
  for (QCheckBox* box : {Transparent, Json}) {
    connect(box, &QCheckBox::toggled, this, &ExportDialog::Refresh);
  }
  for (QLineEdit* edit : {Folder, FileName}) {
    connect(edit, &QLineEdit::textChanged, this, &ExportDialog::Refresh);
  }
  Refresh();
}

ExportChoices ExportDialog::Choices() const {
  ExportChoices choices;
  ExportOptions& options = choices.options;
  options.format = static_cast<ExportFormat>(Format->currentData().toInt());
  options.layout = static_cast<SheetLayout>(Layout->currentData().toInt());
  options.columns = Columns->value();
  options.spacing = Spacing->value();
  options.border = Border->value();
  options.scale = Scale->value();
  options.transparent = Transparent->isEnabled() && Transparent->isChecked();
  options.json = Json->isEnabled() && Json->isChecked();
  options.framesPerSecond = FramesPerSecond->value();
  choices.folder = Folder->text();
  choices.name = FileName->text();
  return choices;
}

QString ExportDialog::PreviewText() const {
  const ExportChoices choices = Choices();
  const ExportOptions& options = choices.options;
  QString text;
  try {
    if (IsSheet(options.format)) {
      const SheetGeometry sheet =
          ComputeSheetGeometry(frameWidth_, frameHeight_, frameCount_, options);
      text = QStringLiteral("Лист %1 пикселей, кадров: %2")
                 .arg(Size(sheet.width, sheet.height))
                 .arg(frameCount_);
    } else {
      ExportOptions single;
      single.scale = options.scale;
      const SheetGeometry frame = ComputeSheetGeometry(frameWidth_, frameHeight_, 1, single);
      text = QStringLiteral("Кадров: %1, каждый %2 пикселей")
                 .arg(frameCount_)
                 .arg(Size(frame.width, frame.height));
    }
  } catch (const std::exception& error) {
    text = QString::fromUtf8(error.what());
  }
  QString files = QFileInfo(ExportOutputPath(choices)).fileName();
  if (options.format == ExportFormat::PngFrames) {
    const std::string stem = QFileInfo(files).completeBaseName().toStdString();
    const auto count = static_cast<size_t>(frameCount_);
    files = QStringLiteral("%1.png … %2.png")
                .arg(QString::fromStdString(NumberedName(stem, 0, count)),
                     QString::fromStdString(NumberedName(stem, count - 1, count)));
  }
  return text + QStringLiteral("\n") + files;
}

void ExportDialog::Refresh() {
  const auto format = static_cast<ExportFormat>(Format->currentData().toInt());
  const auto layout = static_cast<SheetLayout>(Layout->currentData().toInt());
  const bool sheet = IsSheet(format);
  Layout->setEnabled(sheet);
  Columns->setEnabled(sheet && layout == SheetLayout::Grid);
  Spacing->setEnabled(sheet);
  Border->setEnabled(sheet);
  Transparent->setEnabled(AllowsTransparency(format));
  Json->setEnabled(AllowsMetadata(format));
  GifDelay->setText(GifDelayText(FramesPerSecond->value()));
  Preview->setText(PreviewText());
  Buttons->button(QDialogButtonBox::Ok)
      ->setEnabled(!FileName->text().trimmed().isEmpty() && !Folder->text().trimmed().isEmpty());
}

void ExportDialog::ChooseFolder() {
  const QString chosen = chooseFolder_(this, Folder->text());
  if (!chosen.isEmpty()) Folder->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace torvelin::ui
