#include "main_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bmp_writer.h"
#include "export.h"
#include "frame_view.h"
#include "platform.h"
#include "render.h"
#include "settings_binding.h"

namespace torvelin::ui {

namespace {

const QColor kWindowColor(128, 128, 128);
const QColor kGroupColor(157, 157, 157);
// MS-Sans-like captions need a narrow face to fit their places on Linux;
// fontconfig maps these metric-compatible names onto each other.
constexpr int kFontPixelSize = 11;
const QStringList kFontFamilies = {QStringLiteral("Nimbus Sans Narrow"),
                                   QStringLiteral("Liberation Sans Narrow"),
                                   QStringLiteral("Arial Narrow")};

// Holding an arrow repeats the step after 400 ms, then every 100 ms.
class SpinRepeatStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return 400;
    if (hint == SH_SpinBox_ClickAutoRepeatRate) return 100;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

template <typename T>
T* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new T(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

template <typename T>
T* Place(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
         int height) {
  T* widget = Place<T>(parent, name, left, top, width, height);
  widget->setText(caption);
  return widget;
}

void FillBackground(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QGroupBox* PlaceGroup(QWidget* parent, const char* name, const QString& caption, int left, int top,
                      int width, int height) {
  auto* group = Place<QGroupBox>(parent, name, left, top, width, height);
  group->setTitle(caption);
  FillBackground(group, kGroupColor);
  return group;
}

QString ControlName(const SettingBinding& binding) {
  return QString::fromLatin1(binding.control.data(),
                             static_cast<qsizetype>(binding.control.size()));
}

}  // namespace

int32_t PauseMs(int32_t framesPerSecond) {
  return FrameTime(1000, framesPerSecond);
}

MainForm::MainForm(QWidget* parent)
    : QWidget(parent), spinStyle_(std::make_unique<SpinRepeatStyle>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Torvelin"));
  QFont windowFont = font();
  windowFont.setFamilies(kFontFamilies);
  windowFont.setPixelSize(kFontPixelSize);
  setFont(windowFont);
  FillBackground(this, kWindowColor);
  // With common window decorations this makes the outer size 542 x 454.
  setFixedSize(534, 427);
  move(44, 3);

  CreateControls();
  SetTabOrder();
  BindSettings();

  passTimer_.setSingleShot(true);
  passTimer_.setTimerType(Qt::PreciseTimer);
  connect(&passTimer_, &QTimer::timeout, this, &MainForm::OnTimer);

  engine_.SetCycleStartHandler([this] {
    recorder_.OnCycleStart(engine_.FieldWidth(), engine_.FieldHeight(), engine_.Frames());
    SaveToTemp->setEnabled(recorder_.CanRequestSave());
  });
  SetSaveFolder(DefaultSaveFolder());
  reportError_ = [this](const QString& text) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), text);
  };
  reportInfo_ = [this](const QString& text) {
    QMessageBox::information(this, QGuiApplication::applicationDisplayName(), text);
  };
  chooseSaveFile_ = [](QWidget* owner, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(owner, caption, QString(), filter);
  };
  chooseOpenFile_ = [](QWidget* owner, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
  };
  runExportDialog_ = [](ExportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  exportChoices_.folder = DefaultExportFolder();
}

MainForm::~MainForm() = default;

void MainForm::CreateControls() {
  // XSize is the first control that can take focus, so the focus chain set
  // in SetTabOrder starts right after the window.
  Label1 = Place<QLabel>(this, "Label1", QStringLiteral("X="), 8, 7, 13, 13);
  XSize = Place<SpinEdit>(this, "XSize", 23, 4, 60, 22);
  Label2 = Place<QLabel>(this, "Label2", QStringLiteral("Y="), 8, 31, 13, 13);
  YSize = Place<SpinEdit>(this, "YSize", 23, 28, 60, 22);
  MoveUp = Place<QCheckBox>(this, "MoveUp", QStringLiteral("Move Up"), 28, 80, 73, 17);
  Diffusion = Place<QCheckBox>(this, "Diffusion", QStringLiteral("Diffusion"), 28, 100, 77, 17);
  SoftBlur =
      Place<QCheckBox>(this, "SoftBlur", QStringLiteral("Лёгкое размытее"), 28, 120, 125, 17);

  gb1 = PlaceGroup(this, "gb1", QStringLiteral("Системные настройки"), 4, 172, 169, 137);
  Label8 = Place<QLabel>(gb1, "Label8", QStringLiteral("RandSeed"), 12, 20, 51, 13);
  SpinEdit5 = Place<SpinEdit>(gb1, "SpinEdit5", 71, 15, 89, 22);
  Button4 = Place<QPushButton>(gb1, "Button4", QStringLiteral("New RandSeed"), 12, 40, 149, 25);
  Label5 = Place<QLabel>(gb1, "Label5", QStringLiteral("Число кадров"), 12, 76, 71, 13);
  SpinEdit2 = Place<SpinEdit>(gb1, "SpinEdit2", 88, 72, 73, 22);
  SpinEdit9 = Place<SpinEdit>(gb1, "SpinEdit9", 12, 100, 49, 22);
  Label11 = Place<QLabel>(gb1, "Label11", QStringLiteral("Кадров/сек"), 68, 104, 60, 13);

  SaveToTemp = Place<QPushButton>(this, "SaveToTemp", 8, 336, 173, 25);

  GroupBox1 = PlaceGroup(this, "GroupBox1", QStringLiteral("Система частиц"), 172, 8, 169, 129);
  UseParticle = Place<QCheckBox>(GroupBox1, "UseParticle", QStringLiteral("Использовать частицы"),
                                 16, 24, 149, 17);
  Label3 = Place<QLabel>(GroupBox1, "Label3", QStringLiteral("Число частиц"), 16, 56, 69, 13);
  SpinEdit1 = Place<SpinEdit>(GroupBox1, "SpinEdit1", 88, 52, 73, 22);
  Label6 = Place<QLabel>(GroupBox1, "Label6", QStringLiteral("Разлёт"), 48, 80, 36, 13);
  SpinEdit3 = Place<SpinEdit>(GroupBox1, "SpinEdit3", 88, 76, 73, 22);
  Label7 = Place<QLabel>(GroupBox1, "Label7", QStringLiteral("Min радиус"), 28, 104, 55, 13);
  SpinEdit4 = Place<SpinEdit>(GroupBox1, "SpinEdit4", 88, 100, 73, 22);

  Label4_ = Place<QLabel>(this, "Label4_", QStringLiteral("Затухание"), 16, 144, 52, 13);
  Zatuh = Place<SpinEdit>(this, "Zatuh", 72, 140, 73, 22);

  GroupBox2 = PlaceGroup(this, "GroupBox2", QStringLiteral("Палитра"), 352, 152, 169, 133);
  Button1 = Place<QPushButton>(GroupBox2, "Button1", QStringLiteral("Fire"), 8, 16, 73, 25);
  Button2 = Place<QPushButton>(GroupBox2, "Button2", QStringLiteral("Electra"), 8, 44, 73, 25);
  Button3 = Place<QPushButton>(GroupBox2, "Button3", QStringLiteral("GrayScale"), 8, 72, 73, 25);
  Button5 = Place<QPushButton>(GroupBox2, "Button5", QStringLiteral("Portal"), 92, 16, 73, 25);

  GroupBox3 = PlaceGroup(this, "GroupBox3", QStringLiteral("Система линий"), 352, 8, 169, 129);
  UseLines = Place<QCheckBox>(GroupBox3, "UseLines", QStringLiteral("Использовать линии"), 16, 24,
                              149, 17);
  Label4 = Place<QLabel>(GroupBox3, "Label4", QStringLiteral("Число линий"), 20, 56, 65, 13);
  SpinEdit6 = Place<SpinEdit>(GroupBox3, "SpinEdit6", 88, 52, 73, 22);
  Label9 = Place<QLabel>(GroupBox3, "Label9", QStringLiteral("Размер"), 44, 80, 39, 13);
  SpinEdit7 = Place<SpinEdit>(GroupBox3, "SpinEdit7", 88, 76, 73, 22);
  Label10 = Place<QLabel>(GroupBox3, "Label10", QStringLiteral("Время жизни"), 16, 104, 68, 13);
  SpinEdit8 = Place<SpinEdit>(GroupBox3, "SpinEdit8", 88, 100, 73, 22);

  GroupBox4 = PlaceGroup(this, "GroupBox4", QStringLiteral("Кольцо"), 196, 296, 325, 121);
  UseRing = Place<QCheckBox>(GroupBox4, "UseRing", QStringLiteral("Использовать кольцо"), 12, 16,
                             141, 17);
  Label12 = Place<QLabel>(GroupBox4, "Label12", QStringLiteral("Внешний радиус"), 8, 40, 83, 13);
  SpinEdit10 = Place<SpinEdit>(GroupBox4, "SpinEdit10", 120, 36, 57, 22);
  Label13 = Place<QLabel>(GroupBox4, "Label13", QStringLiteral("Внутренний радиус"), 8, 60, 97, 13);
  SpinEdit11 = Place<SpinEdit>(GroupBox4, "SpinEdit11", 120, 56, 57, 22);
  Label14 = Place<QLabel>(GroupBox4, "Label14", QStringLiteral("Внешняя скорость"), 8, 80, 95, 13);
  SpinEdit12 = Place<SpinEdit>(GroupBox4, "SpinEdit12", 120, 76, 57, 22);
  Label15 =
      Place<QLabel>(GroupBox4, "Label15", QStringLiteral("Внутренняя скорость"), 8, 100, 109, 13);
  SpinEdit13 = Place<SpinEdit>(GroupBox4, "SpinEdit13", 120, 96, 57, 22);
  Bevel1 = Place<QFrame>(GroupBox4, "Bevel1", 180, 36, 5, 81);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Label16 = Place<QLabel>(GroupBox4, "Label16", QStringLiteral("Плотность %"), 192, 40, 65, 13);
  SpinEdit14 = Place<SpinEdit>(GroupBox4, "SpinEdit14", 264, 36, 49, 22);

  ClearBitm =
      Place<QCheckBox>(this, "ClearBitm", QStringLiteral("Полная очистка"), 28, 60, 105, 17);

  PaintBox1 = Place<PaintBox>(this, "PaintBox1", 200, 152, 129, 129);
  PaintBox1->setCursor(Qt::CrossCursor);
  PaintBox1->SetOnPaint([this](QPainter& painter) { PaintBox1Paint(painter); });

  // Below the save button, in space the layout leaves free: three slim
  // buttons one under the other, since two captions side by side do not fit.
  ExportButton =
      Place<QPushButton>(this, "ExportButton", QStringLiteral("Экспорт…"), 8, 365, 173, 19);
  SavePresetButton = Place<QPushButton>(this, "SavePresetButton",
                                        QStringLiteral("Сохранить пресет…"), 8, 385, 173, 19);
  LoadPresetButton = Place<QPushButton>(this, "LoadPresetButton",
                                        QStringLiteral("Загрузить пресет…"), 8, 405, 173, 19);

  XSize->setEnabled(false);
  YSize->setEnabled(false);
  Zatuh->SetEditorEnabled(false);
  for (SpinEdit* box : findChildren<SpinEdit*>()) box->setStyle(spinStyle_.get());

  connect(Button1, &QPushButton::clicked, this, &MainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &MainForm::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &MainForm::Button3Click);
  connect(Button5, &QPushButton::clicked, this, &MainForm::Button5Click);
  connect(Button4, &QPushButton::clicked, this, &MainForm::Button4Click);
  connect(SaveToTemp, &QPushButton::clicked, this, &MainForm::SaveToTempClick);
  connect(ExportButton, &QPushButton::clicked, this, &MainForm::ExportButtonClick);
  connect(SavePresetButton, &QPushButton::clicked, this, &MainForm::SavePresetButtonClick);
  connect(LoadPresetButton, &QPushButton::clicked, this, &MainForm::LoadPresetButtonClick);
  for (SpinEdit* box : {SpinEdit2, SpinEdit9, SpinEdit3, SpinEdit4, SpinEdit7, SpinEdit8}) {
    connect(box, &SpinEdit::Change, this, &MainForm::SpinEdit2Change);
  }
}

void MainForm::SetTabOrder() {
  // Each group's controls follow the group's own place in the window's order.
  const QWidget* order[] = {
      XSize,      YSize,      MoveUp,     Diffusion,  SoftBlur,   SpinEdit5,   Button4,  SpinEdit2,
      SpinEdit9,  SaveToTemp, SpinEdit1,  SpinEdit3,  SpinEdit4,  UseParticle, Zatuh,    Button1,
      Button2,    Button3,    Button5,    SpinEdit6,  SpinEdit7,  SpinEdit8,   UseLines, UseRing,
      SpinEdit10, SpinEdit11, SpinEdit12, SpinEdit13, SpinEdit14, ClearBitm,
  };
  for (size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
  }
}

void MainForm::BindSettings() {
  const EffectSettings defaults;
  for (const SettingBinding& binding : SettingBindings()) {
    const QString name = ControlName(binding);
    if (binding.number != nullptr) {
      auto* box = findChild<SpinEdit*>(name);
      box->SetRange(binding.range.min, binding.range.max);
      box->SetIncrement(binding.increment);
      box->SetValue(defaults.*binding.number);
      settings_.*binding.number = box->Value();
      const auto member = binding.number;
      connect(box, &SpinEdit::Change, this,
              [this, box, member] { settings_.*member = box->Value(); });
    } else {
      auto* check = findChild<QCheckBox*>(name);
      check->setChecked(defaults.*binding.flag);
      settings_.*binding.flag = check->isChecked();
      const auto member = binding.flag;
      connect(check, &QCheckBox::toggled, this,
              [this, member](bool on) { settings_.*member = on; });
    }
  }
  engine_.SetFrames(SpinEdit2->Value());
}

void MainForm::SetErrorReporter(ErrorReporter reporter) {
  reportError_ = std::move(reporter);
}

void MainForm::SetSaveFolder(const QString& folder) {
  saveFolder_ = folder;
  SaveToTemp->setText(QStringLiteral("Сохранить BMP в ") + saveFolder_);
}

void MainForm::PaintBox1Paint(QPainter& painter) {
  if (firstPaint_) StartAnimation();
  if (!displayed_) return;
  // Each cell becomes a 2 x 2 block; the last row and column stay unpainted.
  painter.drawImage(QRect(0, 0, 2 * display_.width(), 2 * display_.height()), display_);
}

void MainForm::StartAnimation() {
  firstPaint_ = false;
  try {
    engine_.StartAnimation();
    frame_ = Image24(engine_.FieldWidth(), engine_.FieldHeight());
    SetPalette(PaletteKind::Fire);
  } catch (const std::exception& error) {
    // This runs inside a paint event: show the box once painting is over.
    halted_ = true;
    const QString text = QString::fromUtf8(error.what());
    QTimer::singleShot(0, this, [this, text] { Halt(text); });
    return;
  }
  if (passTimerEnabled_) {
    nextStep_ = Step::Pass;
    passTimer_.start(0);
  }
}

void MainForm::RunPass() {
  if (firstPaint_) StartAnimation();
  if (RunFrameSteps()) {
    engine_.EndFrame();
    frameEnded_ = true;
  }
}

bool MainForm::RunFrameSteps() {
  if (halted_) return false;
  try {
    engine_.RunCycleStep();
    frameEnded_ = false;
    RenderFrame(engine_.Heat(), palette_, frame_);
    CopyFrameToImage(frame_, display_);
    displayed_ = true;
    PaintBox1->update(0, 0, 2 * display_.width(), 2 * display_.height());
    RecordFrame();
  } catch (const FileWriteError& error) {
    // A failed save costs that strip only, not the animation.
    ReportError(QString::fromUtf8(error.what()) + QLatin1Char('.'));
  } catch (const std::exception& error) {
    Halt(QString::fromUtf8(error.what()));
    return false;
  }
  // The window may have been closed while the error box was open.
  return !halted_;
}

void MainForm::RecordFrame() {
  const bool stripDone = recorder_.OnFrame(frame_, engine_.Frame(), engine_.Frames());
  SaveToTemp->setEnabled(recorder_.CanRequestSave());
  if (!stripDone) return;
  const QString fileName = saveFolder_ + QStringLiteral("Explo") + QString::number(TickCountMs()) +
                           QStringLiteral(".bmp");
  WriteBmp(ToFilesystemPath(fileName), recorder_.Strip());
}

void MainForm::OnTimer() {
  switch (nextStep_) {
    case Step::Pass:
      if (!RunFrameSteps()) return;
      // A zero timer lets the events that are already waiting run first.
      nextStep_ = Step::Pause;
      passTimer_.start(0);
      return;
    case Step::Pause:
      // The frame rate is read after those events, so a change applies now.
      nextStep_ = Step::NextFrame;
      passTimer_.start(PauseMs(settings_.framesPerSecond));
      return;
    case Step::NextFrame:
      engine_.EndFrame();
      frameEnded_ = true;
      nextStep_ = Step::Pass;
      OnTimer();
      return;
  }
}

void MainForm::Halt(const QString& text) {
  halted_ = true;
  passTimer_.stop();
  ReportError(text + QLatin1Char('.'));
}

void MainForm::ReportError(const QString& text) {
  if (reportError_) reportError_(text);
}

void MainForm::closeEvent(QCloseEvent* event) {
  passTimer_.stop();
  halted_ = true;
  QWidget::closeEvent(event);
}

void MainForm::Button1Click() {
  SetPalette(PaletteKind::Fire);
}
void MainForm::Button2Click() {
  SetPalette(PaletteKind::Electra);
}
void MainForm::Button3Click() {
  SetPalette(PaletteKind::GrayScale);
}
void MainForm::Button5Click() {
  SetPalette(PaletteKind::Portal);
}

void MainForm::SetPalette(PaletteKind kind) {
  palette_ = MakePalette(kind);
  paletteKind_ = kind;
}

void MainForm::Button4Click() {
  engine_.Generator().Randomize();
  SpinEdit5->SetValue(static_cast<int32_t>(engine_.Generator().RandSeed));
}

void MainForm::SaveToTempClick() {
  SaveToTemp->setEnabled(false);
  recorder_.RequestSave();
}

void MainForm::SpinEdit2Change() {
  engine_.SetFrames(SpinEdit2->Value());
}

void MainForm::ExportButtonClick() {
  if (firstPaint_) StartAnimation();
  ExportChoices initial = exportChoices_;
  // Until the user picks a rate of their own, exports run at the window's.
  if (!exportAccepted_) {
    initial.options.framesPerSecond = export_ranges::kFramesPerSecond.Clamp(SpinEdit9->Value());
  }
  ExportDialog dialog(initial, engine_.FieldWidth(), engine_.FieldHeight(), engine_.Frames(), this);
  if (!runExportDialog_(dialog)) return;
  exportChoices_ = dialog.Choices();
  exportAccepted_ = true;

  const QString output = ExportOutputPath(exportChoices_);
  QStringList written;
  bool seamless = true;
  try {
    // A copy of the engine runs ahead, so the animation on show goes on as it was.
    const CycleFrames cycle = RenderNextCycle(engine_, palette_, frameEnded_);
    seamless = cycle.seamless;
    for (const std::filesystem::path& file :
         ExportCycle(cycle, palette_, exportChoices_.options, ToFilesystemPath(output))) {
      written << QDir::toNativeSeparators(QFile::decodeName(file.string().c_str()));
    }
  } catch (const std::exception& error) {
    ReportError(QStringLiteral("Export failed: ") + QString::fromUtf8(error.what()) +
                QLatin1Char('.'));
    return;
  }
  QString note = QStringLiteral("Экспорт: файлов записано %1").arg(written.size());
  constexpr int kListed = 4;
  for (int i = 0; i < written.size() && i < kListed; ++i) note += QStringLiteral("\n") + written[i];
  if (written.size() > kListed) note += QStringLiteral("\n…");
  if (!seamless) {
    note += QStringLiteral(
        "\n\nЦикл не замыкается без шва: он начинается с тепла, которое оставил другой "
        "цикл. Для точной петли включите «Полная очистка» или повторите экспорт через "
        "пару циклов.");
  }
  if (reportInfo_) reportInfo_(note);
}

Preset MainForm::CurrentPreset() const {
  Preset preset{settings_, paletteKind_};
  // A box may hold a value out of range while it is being typed into; the
  // engine reads it clamped, and so does the file.
  for (const SettingBinding& binding : SettingBindings()) {
    if (binding.number != nullptr) {
      preset.settings.*binding.number =
          RangeOf(binding.number).Clamp(preset.settings.*binding.number);
    }
  }
  return preset;
}

void MainForm::ApplyPreset(const Preset& preset) {
  for (const SettingBinding& binding : SettingBindings()) {
    if (binding.number == &EffectSettings::fieldWidth ||
        binding.number == &EffectSettings::fieldHeight) {
      continue;
    }
    const QString name = ControlName(binding);
    if (binding.number != nullptr) {
      findChild<SpinEdit*>(name)->SetValue(preset.settings.*binding.number);
    } else {
      findChild<QCheckBox*>(name)->setChecked(preset.settings.*binding.flag);
    }
  }
  SetPalette(preset.palette);
  SpinEdit2Change();
}

void MainForm::SavePresetButtonClick() {
  QString path =
      chooseSaveFile_(this, QStringLiteral("Сохранить пресет"), QStringLiteral("Пресеты (*.json)"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  try {
    SavePreset(ToFilesystemPath(path), CurrentPreset());
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()) + QLatin1Char('.'));
  }
}

void MainForm::LoadPresetButtonClick() {
  const QString path =
      chooseOpenFile_(this, QStringLiteral("Загрузить пресет"), QStringLiteral("Пресеты (*.json)"));
  if (path.isEmpty()) return;
  Preset preset;
  try {
    // A key the file leaves out takes its default, so a preset always looks
    // the same whatever the window showed before.
    preset = LoadPreset(ToFilesystemPath(path));
  } catch (const std::exception& error) {
    ReportError(QStringLiteral("Preset not loaded: ") + QString::fromUtf8(error.what()) +
                QLatin1Char('.'));
    return;
  }
  ApplyPreset(preset);
}

void MainForm::SetPresetFileChoosers(FileChooser save, FileChooser open) {
  chooseSaveFile_ = std::move(save);
  chooseOpenFile_ = std::move(open);
}

}  // namespace torvelin::ui
