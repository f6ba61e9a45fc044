#include "ui/window_layout.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "settings/palette_choice.h"
#include "ui/main_form.h"
#include "ui/paint_box.h"
#include "ui/spin_edit.h"
#include "ui/table_texts.h"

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

// Sets the pace at which a held arrow repeats, in milliseconds: 400 before the first repeat, then
// 100 between steps, about ten a second. Other hints go on to the base style, so the boxes keep
// their usual look.
class SpinRepeatStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return 400;
    if (hint == SH_SpinBox_ClickAutoRepeatRate) return 100;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// A null member pointer stands for the window itself. CreateControls tests for it first, since
// following a null member pointer is undefined behaviour.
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
  // Keep records the member that will hold the group box. Rows inside the group give that same
  // member as their parent, so without it they would have nothing to be placed in.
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
  // The loop runs to the end, so the last choice of this kind would give the name; a kind absent
  // from the table leaves the name empty.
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

// Overloads for the slots a row can have: monostate keeps nothing, and the template takes a
// pointer to a window member of some widget type. The std::visit call in CreateControls needs a
// fitting overload for each alternative.
void KeepIn(MainForm&, std::monostate, QWidget*) {}
template <class Widget>
void KeepIn(MainForm& form, Widget* MainForm::*member, QWidget* widget) {
  // The widget arrives as a plain QWidget, so the cast checks it against the member's type. A
  // mismatch, such as a QComboBox member given for a button, yields null, which the assertion
  // stops in debug builds.
  form.*member = qobject_cast<Widget*>(widget);
  Q_ASSERT(form.*member != nullptr);
}

// The new widget belongs to its Qt parent, which deletes it. The place is relative to that parent:
// Label8 at 12, 20 inside a group at 4, 172 appears at 16, 192 in the window.
template <class Widget>
Widget* Place(QWidget* parent, const ControlRow& row) {
  auto* widget = new Widget(parent);
  widget->setObjectName(
      QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size())));
  widget->setGeometry(row.place);
  return widget;
}

void FillBackground(QWidget* widget, const QColor& color) {
  // The palette is copied, changed and set back, since it is read through a const reference.
  // Filling must be switched on as well: a child widget normally lets its parent show through, so
  // setting the colour alone would not be enough.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

bool IsUnlimited(SettingRange range) {
  using Int = std::numeric_limits<int32_t>;
  return range.min == Int::min() && range.max == Int::max();
}

// A range as wide as int32 is a box without limits: its minimum equals its
// maximum, so text that is not a number reads as 0.
void SetBoxRange(SpinEdit& box, SettingRange range) {
  if (IsUnlimited(range)) {
    box.SetRange(0, 0);
  } else {
    // The minimum must be below the maximum here: SpinEdit takes equal ends as no limits, so a
    // range of 5..5 would accept any 32-bit integer.
    box.SetRange(range.min, range.max);
  }
}

// "Frame count: frames per cycle; more make a longer loop (1..128)": a
// setting's help, and its range where it has one.
QString SettingTip(const SettingRow& setting) {
  QString tip = TableHelp(setting.help);
  if (setting.IsNumber() && !IsUnlimited(setting.range)) {
    tip += QStringLiteral(" (%1)").arg(QString::fromStdString(RangeText(setting.range)));
  }
  return AsTooltip(tip);
}

// "Export the loop (Ctrl+E)": a button's or a list's tooltip, naming its
// shortcut as the system writes it.
QString ControlTip(const ControlRow& row) {
  if (row.tip == nullptr) return {};
  QString tip = QCoreApplication::translate("WindowLayout", row.tip);
  if (row.shortcut != nullptr) {
    tip += QStringLiteral(" (%1)").arg(
        QKeySequence(QString::fromLatin1(row.shortcut)).toString(QKeySequence::NativeText));
  }
  return tip;
}

// The control a row describes, as it looks before the window wires it.
QWidget* CreateControl(const ControlRow& row, QWidget* parent, QStyle& spinStyle) {
  const QString caption = QCoreApplication::translate("WindowLayout", row.caption);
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
      box->setStyle(&spinStyle);
      const SettingRow& setting = RowOf(row.number);
      SetBoxRange(*box, setting.range);
      box->SetIncrement(setting.step);
      QString tip = SettingTip(setting);
      if (!row.enabled) {
        tip = AsTooltip(TableHelp(setting.help)) +
              QCoreApplication::translate("WindowLayout", " (fixed at %1 in the window)")
                  .arg(EffectSettings{}.*row.number);
      }
      if (!row.editable) {
        tip += QCoreApplication::translate("WindowLayout",
                                           " The arrows and the Up and Down keys change it in "
                                           "steps of %1.")
                   .arg(setting.step);
      }
      box->setToolTip(tip);
      return box;
    }
    case ControlKind::Toggle: {
      auto* check = Place<QCheckBox>(parent, row);
      check->setText(caption);
      check->setToolTip(SettingTip(RowOf(row.toggle)));
      return check;
    }
    case ControlKind::Button: {
      auto* button = Place<QPushButton>(parent, row);
      button->setText(caption);
      if (row.shortcut != nullptr)
        button->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
      button->setToolTip(ControlTip(row));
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
      list->setToolTip(ControlTip(row));
      return list;
    }
    case ControlKind::PaintArea: {
      auto* area = Place<PaintBox>(parent, row);
      area->setCursor(Qt::CrossCursor);
      return area;
    }
    case ControlKind::PaletteStrip:
      return Place<PaintBox>(parent, row);
  }
  Q_UNREACHABLE();
}

}  // namespace

std::span<const ControlRow> WindowLayout() {
  using F = MainForm;
  using S = EffectSettings;
  // XSize is the first control that can take focus, so the tab order starts
  // right after the window; each group's controls follow the group's own
  // place in it.
  static const ControlRow kLayout[] = {
      Label(kWindow, "Label1", QT_TRANSLATE_NOOP("WindowLayout", "X="), {8, 7, 13, 13}),
      Number(kWindow, &S::fieldWidth, {23, 4, 60, 22}, 1).Disabled(),
      Label(kWindow, "Label2", QT_TRANSLATE_NOOP("WindowLayout", "Y="), {8, 31, 13, 13}),
      Number(kWindow, &S::fieldHeight, {23, 28, 60, 22}, 2).Disabled(),
      Toggle(kWindow, &S::moveUp, QT_TRANSLATE_NOOP("WindowLayout", "Move Up"), {28, 80, 73, 17},
             3),
      Toggle(kWindow, &S::diffusion, QT_TRANSLATE_NOOP("WindowLayout", "Diffusion"),
             {28, 100, 77, 17}, 4),
      Toggle(kWindow, &S::softBlur, QT_TRANSLATE_NOOP("WindowLayout", "Soft blur"),
             {28, 120, 125, 17}, 5),

      Group(kWindow, &F::systemGroup_, "gb1", QT_TRANSLATE_NOOP("WindowLayout", "System settings"),
            {4, 172, 169, 137}),
      Label(&F::systemGroup_, "Label8", QT_TRANSLATE_NOOP("WindowLayout", "RandSeed"),
            {12, 20, 51, 13}),
      Number(&F::systemGroup_, &S::seed, {71, 15, 89, 22}, 6).Keep(&F::seedBox_),
      Button(&F::systemGroup_, "Button4", QT_TRANSLATE_NOOP("WindowLayout", "New RandSeed"),
             {12, 40, 149, 25}, 7, &F::PickNewSeed)
          .Tip(QT_TRANSLATE_NOOP(
                   "WindowLayout",
                   "A new RandSeed from the clock: another fire from the same settings"),
               "Ctrl+R"),
      Label(&F::systemGroup_, "Label5", QT_TRANSLATE_NOOP("WindowLayout", "Frame count"),
            {12, 76, 71, 13}),
      Number(&F::systemGroup_, &S::frames, {88, 72, 73, 22}, 8).OnChange(&F::FrameCountChanged),
      Number(&F::systemGroup_, &S::framesPerSecond, {12, 100, 49, 22}, 9)
          .OnChange(&F::FrameCountChanged),
      Label(&F::systemGroup_, "Label11", QT_TRANSLATE_NOOP("WindowLayout", "Frames/sec"),
            {68, 104, 60, 13}),

      // Its caption names the save folder.
      Button(kWindow, "SaveToTemp", "", {8, 336, 173, 25}, 10, &F::SaveStripToTemp)
          .Keep(&F::saveButton_),

      Group(kWindow, &F::sparksGroup_, "GroupBox1",
            QT_TRANSLATE_NOOP("WindowLayout", "Particle system"), {172, 8, 169, 129}),
      Toggle(&F::sparksGroup_, &S::sparksOn, QT_TRANSLATE_NOOP("WindowLayout", "Use particles"),
             {16, 24, 149, 17}, 14),
      Label(&F::sparksGroup_, "Label3", QT_TRANSLATE_NOOP("WindowLayout", "Particle count"),
            {16, 56, 69, 13}),
      Number(&F::sparksGroup_, &S::sparkAttempts, {88, 52, 73, 22}, 11),
      Label(&F::sparksGroup_, "Label6", QT_TRANSLATE_NOOP("WindowLayout", "Spread"),
            {48, 80, 36, 13}),
      Number(&F::sparksGroup_, &S::sparkSpread, {88, 76, 73, 22}, 12)
          .OnChange(&F::FrameCountChanged),
      Label(&F::sparksGroup_, "Label7", QT_TRANSLATE_NOOP("WindowLayout", "Min radius"),
            {28, 104, 55, 13}),
      Number(&F::sparksGroup_, &S::sparkMinRadius, {88, 100, 73, 22}, 13)
          .OnChange(&F::FrameCountChanged),

      Label(kWindow, "Label4_", QT_TRANSLATE_NOOP("WindowLayout", "Decay"), {16, 144, 52, 13}),
      Number(kWindow, &S::decay, {72, 140, 73, 22}, 15).ArrowsOnly(),

      Group(kWindow, &F::paletteGroup_, "GroupBox2", QT_TRANSLATE_NOOP("WindowLayout", "Palette"),
            {352, 152, 169, 133}),
      PaletteButton(&F::paletteGroup_, PaletteKind::Fire, QT_TRANSLATE_NOOP("WindowLayout", "Fire"),
                    {8, 16, 73, 25}, 16, &F::ChooseFirePalette)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Colour the fire with the Fire palette from the next frame")),
      PaletteButton(&F::paletteGroup_, PaletteKind::Electra,
                    QT_TRANSLATE_NOOP("WindowLayout", "Electra"), {8, 44, 73, 25}, 17,
                    &F::ChooseElectraPalette)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Colour the fire with the Electra palette from the next frame")),
      PaletteButton(&F::paletteGroup_, PaletteKind::GrayScale,
                    QT_TRANSLATE_NOOP("WindowLayout", "GrayScale"), {8, 72, 73, 25}, 18,
                    &F::ChooseGrayScalePalette)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Colour the fire with the GrayScale palette from the next frame")),
      PaletteButton(&F::paletteGroup_, PaletteKind::Portal,
                    QT_TRANSLATE_NOOP("WindowLayout", "Portal"), {92, 16, 73, 25}, 19,
                    &F::ChoosePortalPalette)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Colour the fire with the Portal palette from the next frame")),
      // The group's free space: palette files and a strip of the palette in use.
      Button(&F::paletteGroup_, "LoadPaletteButton", QT_TRANSLATE_NOOP("WindowLayout", "Load…"),
             {92, 44, 73, 25}, 19, &F::OpenPalette)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Load a palette file: GIMP, HEX, JASC-PAL or a PNG strip")),
      Button(&F::paletteGroup_, "SavePaletteButton", QT_TRANSLATE_NOOP("WindowLayout", "Save…"),
             {92, 72, 73, 25}, 19, &F::SavePaletteAs)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Save the palette in use as a file of the type chosen")),
      PaletteStrip(&F::paletteGroup_, &F::palettePreview_, "PalettePreview", {8, 104, 157, 20}),

      Group(kWindow, &F::linesGroup_, "GroupBox3", QT_TRANSLATE_NOOP("WindowLayout", "Line system"),
            {352, 8, 169, 129}),
      Toggle(&F::linesGroup_, &S::linesOn, QT_TRANSLATE_NOOP("WindowLayout", "Use lines"),
             {16, 24, 149, 17}, 23),
      Label(&F::linesGroup_, "Label4", QT_TRANSLATE_NOOP("WindowLayout", "Line count"),
            {20, 56, 65, 13}),
      Number(&F::linesGroup_, &S::lineAttempts, {88, 52, 73, 22}, 20),
      Label(&F::linesGroup_, "Label9", QT_TRANSLATE_NOOP("WindowLayout", "Size"), {44, 80, 39, 13}),
      Number(&F::linesGroup_, &S::lineSize, {88, 76, 73, 22}, 21).OnChange(&F::FrameCountChanged),
      Label(&F::linesGroup_, "Label10", QT_TRANSLATE_NOOP("WindowLayout", "Lifetime"),
            {16, 104, 68, 13}),
      Number(&F::linesGroup_, &S::lineLife, {88, 100, 73, 22}, 22).OnChange(&F::FrameCountChanged),

      Group(kWindow, &F::ringGroup_, "GroupBox4", QT_TRANSLATE_NOOP("WindowLayout", "Ring"),
            {196, 296, 325, 121}),
      Toggle(&F::ringGroup_, &S::ringOn, QT_TRANSLATE_NOOP("WindowLayout", "Use ring"),
             {12, 16, 141, 17}, 24),
      Label(&F::ringGroup_, "Label12", QT_TRANSLATE_NOOP("WindowLayout", "Outer radius"),
            {8, 40, 83, 13}),
      Number(&F::ringGroup_, &S::ringOuterRadius, {120, 36, 57, 22}, 25),
      Label(&F::ringGroup_, "Label13", QT_TRANSLATE_NOOP("WindowLayout", "Inner radius"),
            {8, 60, 97, 13}),
      Number(&F::ringGroup_, &S::ringInnerRadius, {120, 56, 57, 22}, 26),
      Label(&F::ringGroup_, "Label14", QT_TRANSLATE_NOOP("WindowLayout", "Outer speed"),
            {8, 80, 95, 13}),
      Number(&F::ringGroup_, &S::ringOuterSpeed, {120, 76, 57, 22}, 27),
      Label(&F::ringGroup_, "Label15", QT_TRANSLATE_NOOP("WindowLayout", "Inner speed"),
            {8, 100, 109, 13}),
      Number(&F::ringGroup_, &S::ringInnerSpeed, {120, 96, 57, 22}, 28),
      Bevel(&F::ringGroup_, "Bevel1", {180, 36, 5, 81}),
      Label(&F::ringGroup_, "Label16", QT_TRANSLATE_NOOP("WindowLayout", "Density %"),
            {192, 40, 65, 13}),
      Number(&F::ringGroup_, &S::ringDensity, {264, 36, 49, 22}, 29),

      Toggle(kWindow, &S::clearField, QT_TRANSLATE_NOOP("WindowLayout", "Full clear"),
             {28, 60, 105, 17}, 30),

      PaintArea(kWindow, &F::paintBox_, "PaintBox1", {200, 152, 129, 129}),

      // Below the save button, in space the layout leaves free: three slim
      // buttons one under the other, since two captions side by side do not fit.
      Button(kWindow, "ExportButton", QT_TRANSLATE_NOOP("WindowLayout", "Export…"),
             {8, 365, 173, 19}, 10, &F::ExportNextLoop)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Export the loop as a sheet, numbered frames or a GIF, with a "
                                 "preview of what is written"),
               "Ctrl+E"),
      Button(kWindow, "SavePresetButton", QT_TRANSLATE_NOOP("WindowLayout", "Save preset…"),
             {8, 385, 173, 19}, 10, &F::SavePresetAs)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout",
                                 "Save the settings, the palette and the export's loop, trim and "
                                 "anchor as a preset file"),
               "Ctrl+S"),
      Button(kWindow, "LoadPresetButton", QT_TRANSLATE_NOOP("WindowLayout", "Load preset…"),
             {8, 405, 173, 19}, 10, &F::OpenPreset)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout", "Load a preset file"), "Ctrl+O"),

      // A row the window grew for: the shipped presets and the sources' centre.
      Label(kWindow, "PresetLabel", QT_TRANSLATE_NOOP("WindowLayout", "Preset"), {8, 434, 40, 13}),
      List(kWindow, &F::presetList_, "PresetList", {52, 430, 129, 22}, 10, &F::OpenListedPreset)
          .Tip(QT_TRANSLATE_NOOP("WindowLayout", "Load a shipped preset with one click")),
      Label(kWindow, "SourceCenterLabel", QT_TRANSLATE_NOOP("WindowLayout", "Source centre, %"),
            {196, 434, 104, 13}),
      Label(kWindow, "SourceCenterXLabel", QT_TRANSLATE_NOOP("WindowLayout", "X"),
            {304, 434, 9, 13}),
      Number(kWindow, &S::sourceCenterX, {315, 430, 49, 22}, 31),
      Label(kWindow, "SourceCenterYLabel", QT_TRANSLATE_NOOP("WindowLayout", "Y"),
            {372, 434, 9, 13}),
      Number(kWindow, &S::sourceCenterY, {383, 430, 49, 22}, 32),
      Label(kWindow, "SourceWidthLabel", QT_TRANSLATE_NOOP("WindowLayout", "Width"),
            {440, 434, 38, 13}),
      Number(kWindow, &S::sourceWidth, {480, 430, 49, 22}, 33),
      // Beside the field size it belongs to.
      Toggle(kWindow, &S::wrapX, QT_TRANSLATE_NOOP("WindowLayout", "Wrap X"), {90, 6, 82, 17}, 2),
  };
  return kLayout;
}

// The fixed size must cover the layout: the controls reach 529 pixels across (480 + 49) and 452
// down (430 + 22), which leaves 5 pixels on each side of a 534 by 457 window. A row placed further
// out needs a larger size here, as the user cannot resize the window.
void ShapeWindow(QWidget& window) {
  window.setObjectName(QStringLiteral("Form1"));
  window.setWindowTitle(QStringLiteral("Torvelin"));
  // Controls inherit this font unless they set their own. A size in pixels, like the places in the
  // layout, does not grow with the screen's dots per inch, so the 11-pixel face keeps its
  // proportion to labels 13 pixels high.
  QFont windowFont = window.font();
  windowFont.setFamilies(kFontFamilies);
  windowFont.setPixelSize(kFontPixelSize);
  window.setFont(windowFont);
  FillBackground(&window, kWindowColor);
  // With common window decorations this makes the outer size 542 x 484:
  // the bottom row of presets and the sources' centre grew it by 30 pixels.
  window.setFixedSize(534, 457);
  window.move(44, 3);
}

std::unique_ptr<QStyle> MakeSpinRepeatStyle() {
  // Returned as a plain QStyle, so callers need not know the class. The caller owns it and must
  // keep it alive as long as the boxes that use it.
  return std::make_unique<SpinRepeatStyle>();
}

namespace {

// "Particle count: spark attempts per frame; ... (1..3000)": a box's
// tooltip begins with the words of the label that names it, so that the two
// say one thing in one set of words. The settings' help begins so already;
// a help that does not (a translation behind its caption) is named here.
void NameTip(QWidget& box, const char* caption) {
  QString name = QCoreApplication::translate("WindowLayout", caption);
  if (name.endsWith(QLatin1Char('='))) name.chop(1);
  name += QStringLiteral(": ");
  QString tip = box.toolTip();
  if (tip.startsWith(name)) return;
  if (!tip.isEmpty()) tip[0] = tip[0].toLower();
  box.setToolTip(name + tip);
}

}  // namespace

void CreateControls(MainForm& window, QStyle& spinStyle, const ControlWiring& wire) {
  std::vector<std::pair<int, QWidget*>> tabOrder;
  // The row before, and its control: a label names the box beside it, the
  // one after it in the table or, where none follows, the one before.
  const ControlRow* previous = nullptr;
  QWidget* previousControl = nullptr;
  bool previousNamed = false;
  for (const ControlRow& row : WindowLayout()) {
    QWidget* parent = &window;
    if (row.parent != nullptr) parent = window.*row.parent;
    QWidget* control = CreateControl(row, parent, spinStyle);
    std::visit([&window, control](auto member) { KeepIn(window, member, control); }, row.slot);
    wire(row, control);
    if (!row.enabled) control->setEnabled(false);
    if (row.tab > 0) tabOrder.emplace_back(row.tab, control);
    bool named = false;
    if (previous != nullptr && previous->parent == row.parent) {
      if (row.kind == ControlKind::Number && previous->kind == ControlKind::Label) {
        NameTip(*control, previous->caption);
        named = true;
      } else if (row.kind == ControlKind::Label && previous->kind == ControlKind::Number &&
                 !previousNamed) {
        NameTip(*previousControl, row.caption);
      }
    }
    previous = &row;
    previousControl = control;
    previousNamed = named;
  }
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  }
}

}  // namespace torvelin::ui
