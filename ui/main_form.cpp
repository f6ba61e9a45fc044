#include "ui/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "formats/bmp.h"
#include "io/atomic_write.h"
#include "palettes/palette_files.h"
#include "render/palette.h"
#include "ui/frame_view.h"
#include "ui/paint_box.h"
#include "ui/platform.h"
#include "ui/spin_edit.h"

namespace torvelin::ui {

// What a row of the layout creates.
enum class ControlKind {
  Label,
  Group,
  Number,
  Toggle,
  Button,
  Bevel,
  PaintArea,
  PaletteStrip,
  List,
};

using GroupSlot = QGroupBox* MainForm::*;
using Handler = void (MainForm::*)();
// The window member that keeps a control the code refers to once built.
using ControlSlot =
    std::variant<std::monostate, QGroupBox * MainForm::*, SpinEdit * MainForm::*,
                 QPushButton * MainForm::*, PaintBox * MainForm::*, QComboBox * MainForm::*>;

struct ControlRow {
  ControlKind kind;
  GroupSlot parent;       // the group it sits in; nullptr for the window itself
  std::string_view name;  // object name
  const char* caption;    // UTF-8
  QRect place;
  int tab = 0;  // place in the tab order from 1; 0 leaves it where Qt puts it
  int32_t EffectSettings::*number = nullptr;
  bool EffectSettings::*toggle = nullptr;
  Handler handler = nullptr;  // on a button's click or a box's change
  ControlSlot slot{};
  bool enabled = true;
  bool editable = true;  // a box's text can be typed into

  ControlRow Keep(ControlSlot member) const {
    ControlRow row = *this;
    row.slot = member;
    return row;
  }
  ControlRow Disabled() const {
    ControlRow row = *this;
    row.enabled = false;
    return row;
  }
  // Only the arrows change the value.
  ControlRow ArrowsOnly() const {
    ControlRow row = *this;
    row.editable = false;
    return row;
  }
  ControlRow OnChange(Handler onChange) const {
    ControlRow row = *this;
    row.handler = onChange;
    return row;
  }
};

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

constexpr GroupSlot kWindow = nullptr;

ControlRow Label(GroupSlot parent, std::string_view name, const char* caption, QRect place) {
  return {.kind = ControlKind::Label,
          .parent = parent,
          .name = name,
          .caption = caption,
          .place = place};
}

ControlRow Group(GroupSlot parent, GroupSlot member, std::string_view name, const char* caption,
                 QRect place) {
  return ControlRow{.kind = ControlKind::Group,
                    .parent = parent,
                    .name = name,
                    .caption = caption,
                    .place = place}
      .Keep(member);
}

// The box of a numeric setting: its name, range, increment and start value
// come from the setting's row.
ControlRow Number(GroupSlot parent, int32_t EffectSettings::*setting, QRect place, int tab) {
  return {.kind = ControlKind::Number,
          .parent = parent,
          .name = RowOf(setting).control,
          .caption = "",
          .place = place,
          .tab = tab,
          .number = setting};
}

ControlRow Toggle(GroupSlot parent, bool EffectSettings::*setting, const char* caption, QRect place,
                  int tab) {
  return {.kind = ControlKind::Toggle,
          .parent = parent,
          .name = RowOf(setting).control,
          .caption = caption,
          .place = place,
          .tab = tab,
          .toggle = setting};
}

ControlRow Button(GroupSlot parent, std::string_view name, const char* caption, QRect place,
                  int tab, Handler onClick) {
  return {.kind = ControlKind::Button,
          .parent = parent,
          .name = name,
          .caption = caption,
          .place = place,
          .tab = tab,
          .handler = onClick};
}

// A palette button is named by the palette's choice.
ControlRow PaletteButton(GroupSlot parent, PaletteKind kind, const char* caption, QRect place,
                         int tab, Handler onClick) {
  std::string_view name;
  for (const PaletteChoice& choice : kPaletteChoices) {
    if (choice.kind == kind) name = choice.control;
  }
  return Button(parent, name, caption, place, tab, onClick);
}

ControlRow Bevel(GroupSlot parent, std::string_view name, QRect place) {
  return {
      .kind = ControlKind::Bevel, .parent = parent, .name = name, .caption = "", .place = place};
}

ControlRow PaintArea(GroupSlot parent, PaintBox* MainForm::*member, std::string_view name,
                     QRect place) {
  return ControlRow{
      .kind = ControlKind::PaintArea, .parent = parent, .name = name, .caption = "", .place = place}
      .Keep(member);
}

// The current palette's colours, heat 0 at the left.
ControlRow PaletteStrip(GroupSlot parent, PaintBox* MainForm::*member, std::string_view name,
                        QRect place) {
  return ControlRow{.kind = ControlKind::PaletteStrip,
                    .parent = parent,
                    .name = name,
                    .caption = "",
                    .place = place}
      .Keep(member);
}

// A drop-down list; `onActivated` runs when the user picks an entry.
ControlRow List(GroupSlot parent, QComboBox* MainForm::*member, std::string_view name, QRect place,
                int tab, Handler onActivated) {
  return ControlRow{.kind = ControlKind::List,
                    .parent = parent,
                    .name = name,
                    .caption = "",
                    .place = place,
                    .tab = tab,
                    .handler = onActivated}
      .Keep(member);
}

void KeepIn(MainForm&, std::monostate, QWidget*) {}
template <class Widget>
void KeepIn(MainForm& form, Widget* MainForm::*member, QWidget* widget) {
  form.*member = qobject_cast<Widget*>(widget);
  Q_ASSERT(form.*member != nullptr);
}

template <class Widget>
Widget* Place(QWidget* parent, const ControlRow& row) {
  auto* widget = new Widget(parent);
  widget->setObjectName(
      QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size())));
  widget->setGeometry(row.place);
  return widget;
}

void FillBackground(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// A range as wide as int32 is a box without limits: its minimum equals its
// maximum, so text that is not a number reads as 0.
void SetBoxRange(SpinEdit& box, SettingRange range) {
  using Int = std::numeric_limits<int32_t>;
  if (range.min == Int::min() && range.max == Int::max()) {
    box.SetRange(0, 0);
  } else {
    box.SetRange(range.min, range.max);
  }
}

}  // namespace

QString LoopMeasureText(const CycleFrames& cycle) {
  const QString frames = QStringLiteral("Кадров: %1. ").arg(cycle.frames.size());
  if (cycle.mode == LoopMode::OneShot) {
    if (cycle.lastFrameHeat == 0) return frames + QStringLiteral("Последний кадр чёрный.");
    return frames + QStringLiteral("Не остыл до чёрного: в последнем кадре тепло %1 из 255.")
                        .arg(cycle.lastFrameHeat);
  }
  const double jump = LoopJump(cycle.frames);
  QString text = frames + QStringLiteral("Скачок петли: %1").arg(jump, 0, 'f', 2);
  if (jump > kVisibleLoopJump) {
    text += QStringLiteral(" (заметен: больше %1)").arg(kVisibleLoopJump, 0, 'f', 1);
  }
  return text;
}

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
  // With common window decorations this makes the outer size 542 x 484:
  // the bottom row of presets and the sources' centre grew it by 30 pixels.
  setFixedSize(534, 457);
  move(44, 3);

  CreateControls();
  SetPalette(palette_);
  FillPresetList();

  passTimer_.setSingleShot(true);
  passTimer_.setTimerType(Qt::PreciseTimer);
  connect(&passTimer_, &QTimer::timeout, this, &MainForm::OnTimer);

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
  chooseSavePalette_ = chooseSaveFile_;
  chooseOpenPalette_ = chooseOpenFile_;
  runExportDialog_ = [](ExportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  watchExport_ = [this](ExportJob& job) { ShowExportProgress(job); };
  exportChoices_.folder = DefaultExportFolder();
}

MainForm::~MainForm() = default;

void MainForm::CreateControls() {
  using F = MainForm;
  using S = EffectSettings;
  // In creation order, which sets how controls overlap. XSize is the first
  // control that can take focus, so the tab order starts right after the
  // window; each group's controls follow the group's own place in it.
  static const ControlRow kLayout[] = {
      Label(kWindow, "Label1", "X=", {8, 7, 13, 13}),
      Number(kWindow, &S::fieldWidth, {23, 4, 60, 22}, 1).Disabled(),
      Label(kWindow, "Label2", "Y=", {8, 31, 13, 13}),
      Number(kWindow, &S::fieldHeight, {23, 28, 60, 22}, 2).Disabled(),
      Toggle(kWindow, &S::moveUp, "Move Up", {28, 80, 73, 17}, 3),
      Toggle(kWindow, &S::diffusion, "Diffusion", {28, 100, 77, 17}, 4),
      Toggle(kWindow, &S::softBlur, "Лёгкое размытее", {28, 120, 125, 17}, 5),

      Group(kWindow, &F::systemGroup_, "gb1", "Системные настройки", {4, 172, 169, 137}),
      Label(&F::systemGroup_, "Label8", "RandSeed", {12, 20, 51, 13}),
      Number(&F::systemGroup_, &S::seed, {71, 15, 89, 22}, 6).Keep(&F::seedBox_),
      Button(&F::systemGroup_, "Button4", "New RandSeed", {12, 40, 149, 25}, 7, &F::Button4Click),
      Label(&F::systemGroup_, "Label5", "Число кадров", {12, 76, 71, 13}),
      Number(&F::systemGroup_, &S::frames, {88, 72, 73, 22}, 8).OnChange(&F::SpinEdit2Change),
      Number(&F::systemGroup_, &S::framesPerSecond, {12, 100, 49, 22}, 9)
          .OnChange(&F::SpinEdit2Change),
      Label(&F::systemGroup_, "Label11", "Кадров/сек", {68, 104, 60, 13}),

      // Its caption names the save folder.
      Button(kWindow, "SaveToTemp", "", {8, 336, 173, 25}, 10, &F::SaveToTempClick)
          .Keep(&F::saveButton_),

      Group(kWindow, &F::sparksGroup_, "GroupBox1", "Система частиц", {172, 8, 169, 129}),
      Toggle(&F::sparksGroup_, &S::sparksOn, "Использовать частицы", {16, 24, 149, 17}, 14),
      Label(&F::sparksGroup_, "Label3", "Число частиц", {16, 56, 69, 13}),
      Number(&F::sparksGroup_, &S::sparkAttempts, {88, 52, 73, 22}, 11),
      Label(&F::sparksGroup_, "Label6", "Разлёт", {48, 80, 36, 13}),
      Number(&F::sparksGroup_, &S::sparkSpread, {88, 76, 73, 22}, 12).OnChange(&F::SpinEdit2Change),
      Label(&F::sparksGroup_, "Label7", "Min радиус", {28, 104, 55, 13}),
      Number(&F::sparksGroup_, &S::sparkMinRadius, {88, 100, 73, 22}, 13)
          .OnChange(&F::SpinEdit2Change),

      Label(kWindow, "Label4_", "Затухание", {16, 144, 52, 13}),
      Number(kWindow, &S::decay, {72, 140, 73, 22}, 15).ArrowsOnly(),

      Group(kWindow, &F::paletteGroup_, "GroupBox2", "Палитра", {352, 152, 169, 133}),
      PaletteButton(&F::paletteGroup_, PaletteKind::Fire, "Fire", {8, 16, 73, 25}, 16,
                    &F::Button1Click),
      PaletteButton(&F::paletteGroup_, PaletteKind::Electra, "Electra", {8, 44, 73, 25}, 17,
                    &F::Button2Click),
      PaletteButton(&F::paletteGroup_, PaletteKind::GrayScale, "GrayScale", {8, 72, 73, 25}, 18,
                    &F::Button3Click),
      PaletteButton(&F::paletteGroup_, PaletteKind::Portal, "Portal", {92, 16, 73, 25}, 19,
                    &F::Button5Click),
      // The group's free space: palette files and a strip of the palette in use.
      Button(&F::paletteGroup_, "LoadPaletteButton", "Загрузить…", {92, 44, 73, 25}, 0,
             &F::LoadPaletteButtonClick),
      Button(&F::paletteGroup_, "SavePaletteButton", "Сохранить…", {92, 72, 73, 25}, 0,
             &F::SavePaletteButtonClick),
      PaletteStrip(&F::paletteGroup_, &F::palettePreview_, "PalettePreview", {8, 104, 157, 20}),

      Group(kWindow, &F::linesGroup_, "GroupBox3", "Система линий", {352, 8, 169, 129}),
      Toggle(&F::linesGroup_, &S::linesOn, "Использовать линии", {16, 24, 149, 17}, 23),
      Label(&F::linesGroup_, "Label4", "Число линий", {20, 56, 65, 13}),
      Number(&F::linesGroup_, &S::lineAttempts, {88, 52, 73, 22}, 20),
      Label(&F::linesGroup_, "Label9", "Размер", {44, 80, 39, 13}),
      Number(&F::linesGroup_, &S::lineSize, {88, 76, 73, 22}, 21).OnChange(&F::SpinEdit2Change),
      Label(&F::linesGroup_, "Label10", "Время жизни", {16, 104, 68, 13}),
      Number(&F::linesGroup_, &S::lineLife, {88, 100, 73, 22}, 22).OnChange(&F::SpinEdit2Change),

      Group(kWindow, &F::ringGroup_, "GroupBox4", "Кольцо", {196, 296, 325, 121}),
      Toggle(&F::ringGroup_, &S::ringOn, "Использовать кольцо", {12, 16, 141, 17}, 24),
      Label(&F::ringGroup_, "Label12", "Внешний радиус", {8, 40, 83, 13}),
      Number(&F::ringGroup_, &S::ringOuterRadius, {120, 36, 57, 22}, 25),
      Label(&F::ringGroup_, "Label13", "Внутренний радиус", {8, 60, 97, 13}),
      Number(&F::ringGroup_, &S::ringInnerRadius, {120, 56, 57, 22}, 26),
      Label(&F::ringGroup_, "Label14", "Внешняя скорость", {8, 80, 95, 13}),
      Number(&F::ringGroup_, &S::ringOuterSpeed, {120, 76, 57, 22}, 27),
      Label(&F::ringGroup_, "Label15", "Внутренняя скорость", {8, 100, 109, 13}),
      Number(&F::ringGroup_, &S::ringInnerSpeed, {120, 96, 57, 22}, 28),
      Bevel(&F::ringGroup_, "Bevel1", {180, 36, 5, 81}),
      Label(&F::ringGroup_, "Label16", "Плотность %", {192, 40, 65, 13}),
      Number(&F::ringGroup_, &S::ringDensity, {264, 36, 49, 22}, 29),

      Toggle(kWindow, &S::clearField, "Полная очистка", {28, 60, 105, 17}, 30),

      PaintArea(kWindow, &F::paintBox_, "PaintBox1", {200, 152, 129, 129}),

      // Below the save button, in space the layout leaves free: three slim
      // buttons one under the other, since two captions side by side do not fit.
      Button(kWindow, "ExportButton", "Экспорт…", {8, 365, 173, 19}, 0, &F::ExportButtonClick),
      Button(kWindow, "SavePresetButton", "Сохранить пресет…", {8, 385, 173, 19}, 0,
             &F::SavePresetButtonClick),
      Button(kWindow, "LoadPresetButton", "Загрузить пресет…", {8, 405, 173, 19}, 0,
             &F::LoadPresetButtonClick),

      // A row the window grew for: the shipped presets and the sources' centre.
      Label(kWindow, "PresetLabel", "Пресет", {8, 434, 40, 13}),
      List(kWindow, &F::presetList_, "PresetList", {52, 430, 129, 22}, 0, &F::PresetListActivated),
      Label(kWindow, "SourceCenterLabel", "Центр источников, %", {196, 434, 104, 13}),
      Label(kWindow, "SourceCenterXLabel", "X", {304, 434, 9, 13}),
      Number(kWindow, &S::sourceCenterX, {315, 430, 49, 22}, 31),
      Label(kWindow, "SourceCenterYLabel", "Y", {372, 434, 9, 13}),
      Number(kWindow, &S::sourceCenterY, {383, 430, 49, 22}, 32),
  };

  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const ControlRow& row : kLayout) {
    QWidget* parent = this;
    if (row.parent != nullptr) parent = this->*row.parent;
    QWidget* widget = CreateControl(row, parent);
    std::visit([this, widget](auto member) { KeepIn(*this, member, widget); }, row.slot);
    if (!row.enabled) widget->setEnabled(false);
    if (row.tab > 0) tabOrder.emplace_back(row.tab, widget);
  }
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  }
}

QWidget* MainForm::CreateControl(const ControlRow& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  switch (row.kind) {
    case ControlKind::Label: {
      auto* label = Place<QLabel>(parent, row);
      label->setText(caption);
      return label;
    }
    case ControlKind::Group: {
      auto* group = Place<QGroupBox>(parent, row);
      group->setTitle(caption);
      FillBackground(group, kGroupColor);
      return group;
    }
    case ControlKind::Number: {
      auto* box = Place<SpinEdit>(parent, row);
      box->SetEditorEnabled(row.editable);
      box->setStyle(spinStyle_.get());
      const SettingRow& setting = RowOf(row.number);
      SetBoxRange(*box, setting.range);
      box->SetIncrement(setting.step);
      const auto member = row.number;
      box->SetValue(player_.Settings().*member);
      // The value goes to the player as typed; the engine clamps it.
      connect(box, &SpinEdit::Change, this,
              [this, box, member] { player_.ChangeSetting(member, box->Value()); });
      // After the setting, so the handler reads the new value.
      if (row.handler != nullptr) connect(box, &SpinEdit::Change, this, row.handler);
      numberControls_.push_back({member, box});
      return box;
    }
    case ControlKind::Toggle: {
      auto* check = Place<QCheckBox>(parent, row);
      check->setText(caption);
      const auto member = row.toggle;
      check->setChecked(player_.Settings().*member);
      connect(check, &QCheckBox::toggled, this,
              [this, member](bool on) { player_.ChangeSetting(member, on); });
      toggleControls_.push_back({member, check});
      return check;
    }
    case ControlKind::Button: {
      auto* button = Place<QPushButton>(parent, row);
      button->setText(caption);
      if (row.handler != nullptr) connect(button, &QPushButton::clicked, this, row.handler);
      return button;
    }
    case ControlKind::Bevel: {
      auto* bevel = Place<QFrame>(parent, row);
      bevel->setFrameShape(QFrame::VLine);
      bevel->setFrameShadow(QFrame::Sunken);
      return bevel;
    }
    case ControlKind::List: {
      auto* list = Place<QComboBox>(parent, row);
      if (row.handler != nullptr) connect(list, &QComboBox::activated, this, row.handler);
      return list;
    }
    case ControlKind::PaintArea: {
      auto* area = Place<PaintBox>(parent, row);
      area->setCursor(Qt::CrossCursor);
      area->SetOnPaint([this](QPainter& painter) { PaintBox1Paint(painter); });
      return area;
    }
    case ControlKind::PaletteStrip: {
      auto* strip = Place<PaintBox>(parent, row);
      strip->SetOnPaint([this](QPainter& painter) { PaintPalettePreview(painter); });
      return strip;
    }
  }
  Q_UNREACHABLE();
}

void MainForm::SetErrorReporter(ErrorReporter reporter) {
  reportError_ = std::move(reporter);
}

void MainForm::SetSaveFolder(const QString& folder) {
  saveFolder_ = folder;
  saveButton_->setText(QStringLiteral("Сохранить BMP в ") + saveFolder_);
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
    player_.Start();
    // A palette chosen before the first frame stays.
    SetPalette(palette_);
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
  RunFrameSteps();
}

bool MainForm::RunFrameSteps() {
  if (halted_) return false;
  try {
    const bool stripDone = player_.AdvanceFrame();
    saveButton_->setEnabled(player_.CanRequestRecording());
    CopyFrameToImage(player_.Frame(), display_);
    displayed_ = true;
    paintBox_->update(0, 0, 2 * display_.width(), 2 * display_.height());
    if (stripDone) WriteStrip();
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

void MainForm::WriteStrip() {
  const QString fileName = saveFolder_ + QStringLiteral("Explo") + QString::number(TickCountMs()) +
                           QStringLiteral(".bmp");
  WriteFileAtomically(ToFilesystemPath(fileName), EncodeBmp(player_.Strip()));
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
      nextStep_ = Step::Pass;
      passTimer_.start(PauseMs(player_.Settings().framesPerSecond));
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
  if (exportJob_) exportJob_->cancelled = true;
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

void MainForm::SetPalette(const PaletteSelection& selection) {
  const Palette colors = MakePalette(selection);
  player_.SetPalette(colors);
  palette_ = selection;
  paletteImage_ = QImage(static_cast<int>(colors.size()), 1, QImage::Format_RGB32);
  for (int heat = 0; heat < paletteImage_.width(); ++heat) {
    const Bgr& c = colors[static_cast<size_t>(heat)];
    paletteImage_.setPixel(heat, 0, qRgb(c.red, c.green, c.blue));
  }
  palettePreview_->setToolTip(QString::fromStdString(PaletteDisplayName(selection)));
  palettePreview_->update();
}

void MainForm::PaintPalettePreview(QPainter& painter) {
  // Nearest neighbour, so every colour shows as it is; a dark frame around.
  const QRect area = palettePreview_->rect();
  painter.drawImage(area.adjusted(1, 1, -1, -1), paletteImage_);
  painter.setPen(Qt::black);
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void MainForm::Button4Click() {
  seedBox_->SetValue(static_cast<int32_t>(player_.Randomize()));
}

void MainForm::SaveToTempClick() {
  saveButton_->setEnabled(false);
  player_.RequestRecording();
}

void MainForm::SpinEdit2Change() {
  player_.RefreshFrames();
}

void MainForm::ExportButtonClick() {
  if (firstPaint_) StartAnimation();
  ExportChoices initial = exportChoices_;
  // Until the user picks a rate of their own, exports run at the window's.
  if (!exportAccepted_) initial.framesPerSecond = player_.Settings().framesPerSecond;
  const FireEngine& engine = player_.Engine();
  ExportDialog dialog(initial, engine.FieldWidth(), engine.FieldHeight(), engine.Frames(), this,
                      [this](const LoopChoice& loop) { return PreviewLoop(loop); });
  if (!runExportDialog_(dialog)) return;
  exportChoices_ = dialog.Choices();
  exportAccepted_ = true;

  if (exportJob_) return;  // one export at a time
  const std::filesystem::path output = ToFilesystemPath(ExportOutputPath(exportChoices_));
  // The cycle is rendered and encoded on a worker thread from a copy of the
  // player, so the animation on show goes on; nothing is written until the
  // work is done and not cancelled.
  auto job = std::make_shared<ExportJob>();
  exportJob_ = job;
  std::thread worker(
      [job, live = player_, palette = player_.CurrentPalette(), choices = exportChoices_, output] {
        job->started.wait(false);
        try {
          const ProgressReport report = [&job](std::string_view, int64_t done, int64_t total) {
            job->done = done;
            job->total = std::max<int64_t>(total, 1);
            return !job->cancelled;
          };
          CycleFrames cycle = RenderNextCycle(live, choices.loop, report);
          cycle.framesPerSecond = choices.framesPerSecond;
          job->seamless = cycle.seamless;
          job->measure = LoopMeasureText(cycle);
          job->plan = PlanExport(cycle, palette, choices.options, output, report);
        } catch (...) {
          job->error = std::current_exception();
        }
        job->finished = true;
      });
  watchExport_(*job);
  worker.join();
  exportJob_.reset();

  QStringList written;
  bool seamless = job->seamless;
  const QString measure = job->measure;
  try {
    if (job->error) std::rethrow_exception(job->error);
    WriteFilesAtomically(job->plan.contents);
    for (const ExportedFile& file : job->plan.files) {
      written << QDir::toNativeSeparators(QFile::decodeName(file.path.string().c_str()));
    }
  } catch (const WorkCancelled&) {
    if (reportInfo_) reportInfo_(QStringLiteral("Экспорт отменён: файлы не записаны."));
    return;
  } catch (const std::exception& error) {
    ReportError(QStringLiteral("Export failed: ") + QString::fromUtf8(error.what()) +
                QLatin1Char('.'));
    return;
  }
  QString note = QStringLiteral("Экспорт: файлов записано %1").arg(written.size());
  constexpr int kListed = 4;
  for (int i = 0; i < written.size() && i < kListed; ++i) note += QStringLiteral("\n") + written[i];
  if (written.size() > kListed) note += QStringLiteral("\n…");
  note += QStringLiteral("\n") + measure;
  if (!seamless) {
    note += QStringLiteral(
        "\n\nЦикл не замыкается без шва: он начинается с тепла, которое оставил другой "
        "цикл. Для точной петли включите «Полная очистка» или повторите экспорт через "
        "пару циклов.");
  }
  if (reportInfo_) reportInfo_(note);
}

void MainForm::ShowExportProgress(ExportJob& job) {
  // A local event loop keeps the window animating and answering while the
  // worker runs; the dialog appears only for work that takes a while.
  constexpr int kSteps = 1000;
  QProgressDialog progress(QStringLiteral("Экспорт…"), QStringLiteral("Отмена"), 0, kSteps, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  QEventLoop loop;
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (job.finished) {
      loop.quit();
      return;
    }
    if (progress.wasCanceled()) job.cancelled = true;
    progress.setValue(static_cast<int>(kSteps * job.done / job.total));
  });
  poll.start(30);
  job.Start();
  loop.exec();
}

Preset MainForm::CurrentPreset() const {
  // The player keeps its settings clamped, so the file always loads again.
  return {player_.Settings(), palette_, exportChoices_.loop};
}

void MainForm::ApplyPreset(const Preset& preset) {
  // Settings read only at the start stay: the field is fixed once it runs.
  const auto fixed = [](const SettingRow& row) { return row.takesEffect == TakesEffect::AtStart; };
  for (const NumberControl& control : numberControls_) {
    if (!fixed(RowOf(control.setting))) control.box->SetValue(preset.settings.*control.setting);
  }
  for (const ToggleControl& control : toggleControls_) {
    if (!fixed(RowOf(control.setting))) {
      control.check->setChecked(preset.settings.*control.setting);
    }
  }
  SetPalette(preset.palette);
  SpinEdit2Change();
  // The next export starts from the preset's way of ending.
  exportChoices_.loop = preset.loop;
}

LoopPreview MainForm::PreviewLoop(const LoopChoice& loop) const {
  if (!player_.Started()) return {player_.Engine().Frames(), QString(), true};
  try {
    const CycleFrames cycle = RenderNextCycle(player_, loop);
    return {static_cast<int32_t>(cycle.frames.size()), LoopMeasureText(cycle), true};
  } catch (const std::exception& error) {
    return {0, QString::fromUtf8(error.what()), false};
  }
}

void MainForm::FillPresetList() {
  presetList_->clear();
  const QString folder = ShippedPresetFolder();
  if (folder.isEmpty()) {
    presetList_->addItem(QStringLiteral("(нет пресетов)"));
    presetList_->setEnabled(false);
    return;
  }
  const QDir dir(folder);
  for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    presetList_->addItem(QFileInfo(file).completeBaseName(), dir.filePath(file));
  }
  // Nothing is loaded until the user picks one.
  presetList_->setPlaceholderText(QStringLiteral("выбрать…"));
  presetList_->setCurrentIndex(-1);
}

void MainForm::PresetListActivated() {
  const QString path = presetList_->currentData().toString();
  if (path.isEmpty()) return;
  try {
    ApplyPreset(LoadPreset(ToFilesystemPath(path)));
  } catch (const std::exception& error) {
    ReportError(QStringLiteral("Preset not loaded: ") + QString::fromUtf8(error.what()) +
                QLatin1Char('.'));
  }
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

namespace {

QString PaletteFilter() {
  QString all;
  QStringList each;
  for (const PaletteFileInfo& info : kPaletteFileFormats) {
    const QString pattern =
        QStringLiteral("*") +
        QString::fromLatin1(info.extension.data(), static_cast<qsizetype>(info.extension.size()));
    all += (all.isEmpty() ? QString() : QStringLiteral(" ")) + pattern;
    each << QString::fromLatin1(info.caption.data(), static_cast<qsizetype>(info.caption.size())) +
                QStringLiteral(" (") + pattern + QStringLiteral(")");
  }
  return QStringLiteral("Палитры (") + all + QStringLiteral(");;") +
         each.join(QStringLiteral(";;"));
}

}  // namespace

void MainForm::LoadPaletteButtonClick() {
  const QString path =
      chooseOpenPalette_(this, QStringLiteral("Загрузить палитру"), PaletteFilter());
  if (path.isEmpty()) return;
  CustomPalette custom;
  try {
    custom = LoadPaletteFile(ToFilesystemPath(path));
  } catch (const std::exception& error) {
    ReportError(QStringLiteral("Palette not loaded: ") + QString::fromUtf8(error.what()) +
                QLatin1Char('.'));
    return;
  }
  SetPalette(std::move(custom));
}

void MainForm::SavePaletteButtonClick() {
  QString path = chooseSavePalette_(this, QStringLiteral("Сохранить палитру"), PaletteFilter());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".gpl");
  try {
    SavePaletteFile(ToFilesystemPath(path), player_.CurrentPalette(), PaletteDisplayName(palette_));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()) + QLatin1Char('.'));
  }
}

void MainForm::SetPaletteFileChoosers(FileChooser save, FileChooser open) {
  chooseSavePalette_ = std::move(save);
  chooseOpenPalette_ = std::move(open);
}

void MainForm::SetPresetFileChoosers(FileChooser save, FileChooser open) {
  chooseSaveFile_ = std::move(save);
  chooseOpenFile_ = std::move(open);
}

}  // namespace torvelin::ui
