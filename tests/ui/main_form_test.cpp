#include "ui/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/random.h"
#include "export/cycle_render.h"
#include "formats/bmp.h"
#include "render/frame_render.h"
#include "render/palette.h"
#include "settings/effect_settings.h"
#include "settings/palette_choice.h"
#include "tests/ui/window_fixture.h"
#include "ui/frame_view.h"
#include "ui/language.h"
#include "ui/paint_box.h"
#include "ui/platform.h"
#include "ui/spin_edit.h"

using torvelin::EffectSettings;
using torvelin::Image24;
using torvelin::PaletteKind;
using torvelin::ui::MainForm;
using torvelin::ui::PaintBox;
using torvelin::ui::SpinEdit;

// Lets paletteButtons_data() keep the enum in a test column, which stores values as QVariant.
Q_DECLARE_METATYPE(torvelin::PaletteKind)

namespace {

using Fixture = torvelin::testing::WindowFixture;
using torvelin::testing::Control;
using torvelin::testing::ReadFile;

// The frame on show, coloured through another palette.
Image24 Render(const MainForm& form, PaletteKind kind) {
  // Works from the engine's current heat field and leaves the form untouched, so a test can ask
  // how the same frame would look in a palette that is not selected.
  const auto& heat = form.Animation().Engine().Heat();
  Image24 image(heat.Width(), heat.Height());
  torvelin::RenderFrame(heat, torvelin::MakePalette(kind), image);
  return image;
}

// Sends real key events, so the change takes the path of a user's typing and not that of
// SetValue(). Selecting everything first makes the text replace the old value.
void TypeInto(SpinEdit* box, const QString& text) {
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Holds copies of a message box's contents, since the box itself may be gone when the checks run.
struct ShownBox {
  QMessageBox::Icon icon;
  QString title;
  QString text;
  QString detail;
};

// Runs `action`, recording and closing each message box the window opens.
std::vector<ShownBox> BoxesShownBy(const MainForm& form, const std::function<void()>& action) {
  std::vector<ShownBox> shown;
  // The timer can fire only while action() processes events, as happens inside a modal box's own
  // event loop. It closes the box there, which lets action() return. Being declared after `shown`,
  // it is destroyed first, so its handler cannot outlive the vector.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&form, &shown] {
    for (QMessageBox* box : form.findChildren<QMessageBox*>()) {
      // Boxes already closed can remain children of the form for a while. Skipping hidden ones
      // keeps a box from being recorded twice.
      if (!box->isVisible()) continue;
      // The contents are copied before done() closes the box, which may then be deleted.
      shown.push_back({box->icon(), box->windowTitle(), box->text(), box->detailedText()});
      box->done(QMessageBox::Ok);
    }
  });
  answer.start(10);
  action();
  return shown;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  // The captions and messages these tests read are the Russian ones.
  void initTestCase() { torvelin::ui::InstallLanguage(torvelin::ui::Language::Russian); }

  void window() {
    MainForm form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Torvelin"));
    QCOMPARE(form.size(), QSize(534, 457));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(128, 128, 128));
    for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
      // A child widget paints its palette's window colour only with autoFillBackground set, so the
      // colour check below would prove little alone.
      QVERIFY(group->autoFillBackground());
      QCOMPARE(group->palette().color(QPalette::Window), QColor(157, 157, 157));
    }
    QCOMPARE(Control<PaintBox>(form, "PaintBox1")->cursor().shape(), Qt::CrossCursor);
    QVERIFY(!Control<SpinEdit>(form, "Zatuh")->EditorEnabled());
  }

  // Every control: its parent, place, caption, range, start value and
  // increment, and whether it is enabled. Check boxes give their state as
  // value 0 or 1; controls without a value give -1.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("increment");
    QTest::addColumn<bool>("enabled");

#ifdef _WIN32
    const QString saveCaption = QStringLiteral("Сохранить BMP в C:\\Temp\\");
#else
    // tempPath() has no slash at its end, while the caption shows one, so it is added here.
    const QString saveCaption =
        QStringLiteral("Сохранить BMP в ") + QDir::toNativeSeparators(QDir::tempPath()) + "/";
#endif
    // The defaults suit labels and buttons, which have no range and no value, so their rows stop
    // after the caption. A row ending "1, 128, 16" means minimum 1, maximum 128, start value 16,
    // increment 1 and enabled.
    struct Row {
      const char* name;
      const char* parent;
      QRect place;
      QString caption;
      int min = 0, max = 0, value = -1, increment = 1;
      bool enabled = true;
    };
    // Values follow the order of Row's members. SpinEdit5 has limits 0 and 0 yet starts at 345635,
    // because equal limits mean no limit. XSize and YSize end in false, so they are expected to be
    // disabled.
    const Row rows[] = {
        {"Label1", "Form1", {8, 7, 13, 13}, "X="},
        {"XSize", "Form1", {23, 4, 60, 22}, "", 1, 256, 64, 1, false},
        {"Label2", "Form1", {8, 31, 13, 13}, "Y="},
        {"YSize", "Form1", {23, 28, 60, 22}, "", 1, 256, 64, 1, false},
        {"ClearBitm", "Form1", {28, 60, 105, 17}, "Полная очистка", 0, 0, 0},
        {"MoveUp", "Form1", {28, 80, 73, 17}, "Move Up", 0, 0, 0},
        {"Diffusion", "Form1", {28, 100, 77, 17}, "Diffusion", 0, 0, 0},
        {"SoftBlur", "Form1", {28, 120, 125, 17}, "Лёгкое размытее", 0, 0, 0},
        {"Label4_", "Form1", {16, 144, 52, 13}, "Затухание"},
        {"Zatuh", "Form1", {72, 140, 73, 22}, "", 0, 1000, 420, 20},
        {"PaintBox1", "Form1", {200, 152, 129, 129}, ""},
        {"SaveToTemp", "Form1", {8, 336, 173, 25}, saveCaption},
        {"gb1", "Form1", {4, 172, 169, 137}, "Системные настройки"},
        {"Label8", "gb1", {12, 20, 51, 13}, "RandSeed"},
        {"SpinEdit5", "gb1", {71, 15, 89, 22}, "", 0, 0, 345635},
        {"Button4", "gb1", {12, 40, 149, 25}, "New RandSeed"},
        {"Label5", "gb1", {12, 76, 71, 13}, "Число кадров"},
        {"SpinEdit2", "gb1", {88, 72, 73, 22}, "", 1, 128, 16},
        {"SpinEdit9", "gb1", {12, 100, 49, 22}, "", 1, 60, 15},
        {"Label11", "gb1", {68, 104, 60, 13}, "Кадров/сек"},
        {"GroupBox1", "Form1", {172, 8, 169, 129}, "Система частиц"},
        {"UseParticle", "GroupBox1", {16, 24, 149, 17}, "Использовать частицы", 0, 0, 1},
        {"Label3", "GroupBox1", {16, 56, 69, 13}, "Число частиц"},
        {"SpinEdit1", "GroupBox1", {88, 52, 73, 22}, "", 1, 3000, 2},
        {"Label6", "GroupBox1", {48, 80, 36, 13}, "Разлёт"},
        {"SpinEdit3", "GroupBox1", {88, 76, 73, 22}, "", 0, 4, 2},
        {"Label7", "GroupBox1", {28, 104, 55, 13}, "Min радиус"},
        {"SpinEdit4", "GroupBox1", {88, 100, 73, 22}, "", 1, 12, 1},
        {"GroupBox3", "Form1", {352, 8, 169, 129}, "Система линий"},
        {"UseLines", "GroupBox3", {16, 24, 149, 17}, "Использовать линии", 0, 0, 1},
        {"Label4", "GroupBox3", {20, 56, 65, 13}, "Число линий"},
        {"SpinEdit6", "GroupBox3", {88, 52, 73, 22}, "", 1, 3000, 2},
        {"Label9", "GroupBox3", {44, 80, 39, 13}, "Размер"},
        {"SpinEdit7", "GroupBox3", {88, 76, 73, 22}, "", 0, 30, 12},
        {"Label10", "GroupBox3", {16, 104, 68, 13}, "Время жизни"},
        {"SpinEdit8", "GroupBox3", {88, 100, 73, 22}, "", 1, 40, 3},
        {"GroupBox2", "Form1", {352, 152, 169, 133}, "Палитра"},
        {"Button1", "GroupBox2", {8, 16, 73, 25}, "Fire"},
        {"Button2", "GroupBox2", {8, 44, 73, 25}, "Electra"},
        {"Button3", "GroupBox2", {8, 72, 73, 25}, "GrayScale"},
        {"Button5", "GroupBox2", {92, 16, 73, 25}, "Portal"},
        {"GroupBox4", "Form1", {196, 296, 325, 121}, "Кольцо"},
        {"UseRing", "GroupBox4", {12, 16, 141, 17}, "Использовать кольцо", 0, 0, 1},
        {"Label12", "GroupBox4", {8, 40, 83, 13}, "Внешний радиус"},
        {"SpinEdit10", "GroupBox4", {120, 36, 57, 22}, "", -60, 60, 15},
        {"Label13", "GroupBox4", {8, 60, 97, 13}, "Внутренний радиус"},
        {"SpinEdit11", "GroupBox4", {120, 56, 57, 22}, "", -60, 60, 10},
        {"Label14", "GroupBox4", {8, 80, 95, 13}, "Внешняя скорость"},
        {"SpinEdit12", "GroupBox4", {120, 76, 57, 22}, "", -20, 20, 5},
        {"Label15", "GroupBox4", {8, 100, 109, 13}, "Внутренняя скорость"},
        {"SpinEdit13", "GroupBox4", {120, 96, 57, 22}, "", -20, 20, 5},
        {"Bevel1", "GroupBox4", {180, 36, 5, 81}, ""},
        {"Label16", "GroupBox4", {192, 40, 65, 13}, "Плотность %"},
        {"SpinEdit14", "GroupBox4", {264, 36, 49, 22}, "", 1, 100, 30},
        // The row the window grew for, below everything above.
        {"PresetLabel", "Form1", {8, 434, 40, 13}, "Пресет"},
        {"PresetList", "Form1", {52, 430, 129, 22}, ""},
        {"SourceCenterLabel", "Form1", {196, 434, 104, 13}, "Центр источников, %"},
        {"SourceCenterXLabel", "Form1", {304, 434, 9, 13}, "X"},
        {"SourceCenterX", "Form1", {315, 430, 49, 22}, "", 0, 100, 50, 5},
        {"SourceCenterYLabel", "Form1", {372, 434, 9, 13}, "Y"},
        {"SourceCenterY", "Form1", {383, 430, 49, 22}, "", 0, 100, 50, 5},
        {"SourceWidthLabel", "Form1", {440, 434, 38, 13}, "Ширина"},
        {"SourceWidth", "Form1", {480, 430, 49, 22}, "", 0, 100, 0, 5},
        {"WrapX", "Form1", {90, 6, 82, 17}, "Замкнуть X", 0, 0, 0},
    };
    for (const Row& row : rows) {
      QTest::newRow(row.name) << row.name << row.parent << row.place << row.caption << row.min
                              << row.max << row.value << row.increment << row.enabled;
    }
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(int, increment);
    QFETCH(bool, enabled);

    MainForm form;
    auto* widget = Control<QWidget>(form, name);
    // geometry() is relative to the parent, so a place means something only together with the
    // parent's name. Moving a control to another group would shift it on screen with the same
    // numbers.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->isEnabled(), enabled);
    // qobject_cast gives null for a widget of another class, so the first match decides which
    // properties are compared.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), caption);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), caption);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      QCOMPARE(check->text(), caption);
      QCOMPARE(int{check->isChecked()}, value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      QCOMPARE(group->title(), caption);
    } else if (auto* box = qobject_cast<SpinEdit*>(widget)) {
      QCOMPARE(box->MinValue(), min);
      QCOMPARE(box->MaxValue(), max);
      QCOMPARE(box->Value(), value);
      // The number and the displayed text are checked separately, so a box that shows something
      // other than its value fails.
      QCOMPARE(box->Text(), QString::number(value));
      QCOMPARE(box->Increment(), increment);
    } else {
      // Kinds without a branch above, PaintBox1 for one, have no caption to compare. A row that
      // expects one must fail here, or it would pass unchecked.
      QVERIFY2(caption.isEmpty(), "a captioned control of an unexpected kind");
    }
  }

  // The fonts on this system differ from the ones the places were made for.
  void captionsFitTheirPlaces() {
    MainForm form;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      const QFontMetrics metrics = widget->fontMetrics();
      // Stays 0 for widgets of other kinds, which therefore always pass.
      int needed = 0;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        needed = metrics.horizontalAdvance(label->text());
      } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        // The size hint includes the tick box and its spacing, which the width of the text alone
        // would leave out.
        needed = check->sizeHint().width();
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The style's margin is counted twice, once for each side of the text.
        needed = metrics.horizontalAdvance(button->text()) +
                 2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        needed = metrics.horizontalAdvance(group->title());
      }
      QVERIFY2(needed <= widget->width(), qPrintable(widget->objectName()));
    }
  }

  void tabOrder() {
    MainForm form;
    // Controls not listed, such as those of the preset row, are filtered out below. They may sit
    // anywhere in the chain as long as these keep their order.
    const QStringList expected = {
        "XSize",      "YSize",       "MoveUp",     "Diffusion",  "SoftBlur",   "SpinEdit5",
        "Button4",    "SpinEdit2",   "SpinEdit9",  "SaveToTemp", "SpinEdit1",  "SpinEdit3",
        "SpinEdit4",  "UseParticle", "Zatuh",      "Button1",    "Button2",    "Button3",
        "Button5",    "SpinEdit6",   "SpinEdit7",  "SpinEdit8",  "UseLines",   "UseRing",
        "SpinEdit10", "SpinEdit11",  "SpinEdit12", "SpinEdit13", "SpinEdit14", "ClearBitm"};
    QStringList chain;
    // The focus chain is a ring, so the walk is finished when it comes back to the form.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
      // A listed control that Tab cannot reach is left out of the chain, and the comparison below
      // then fails.
      if ((w->focusPolicy() & Qt::TabFocus) && expected.contains(w->objectName())) {
        chain << w->objectName();
      }
    }
    QCOMPARE(chain, expected);
  }

  // The controls the window grew follow the screen: each comes after the
  // original control beside or above it.
  void addedControlsFollowTheScreen() {
    MainForm form;
    QStringList chain;
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
      // A spin box's own line edit is a part of it.
      if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith("qt_")) {
        chain << w->objectName();
      }
    }
    const auto after = [&chain](const QStringList& names) {
      const qsizetype first = chain.indexOf(names.front());
      for (qsizetype i = 1; i < names.size(); ++i) {
        if (chain.indexOf(names[i]) != first + i) return false;
      }
      return first >= 0;
    };
    QVERIFY2(after({"YSize", "WrapX"}), qPrintable(chain.join(' ')));
    QVERIFY2(
        after({"SaveToTemp", "ExportButton", "SavePresetButton", "LoadPresetButton", "PresetList"}),
        qPrintable(chain.join(' ')));
    QVERIFY2(after({"Button5", "LoadPaletteButton", "SavePaletteButton"}),
             qPrintable(chain.join(' ')));
  }

  // Checked against the engine's own field names rather than the settings
  // table, so a control wired to the wrong setting shows up here.
  void controlsDriveSettings() {
    // Pairs a control with a pointer to the member it should change, so one loop can cover all
    // fields by way of `expected.*field`.
    struct Number {
      const char* control;
      int32_t EffectSettings::*field;
      int32_t value;
    };
    // Each value lies inside its control's range and differs from the start value, so every step
    // is a real change: SpinEdit2 goes from 16 to 9, for example. The values also differ from one
    // another.
    const Number numbers[] = {
        {"SpinEdit5", &EffectSettings::seed, -77},
        {"SpinEdit2", &EffectSettings::frames, 9},
        {"SpinEdit9", &EffectSettings::framesPerSecond, 30},
        {"Zatuh", &EffectSettings::decay, 440},
        {"SpinEdit1", &EffectSettings::sparkAttempts, 11},
        {"SpinEdit3", &EffectSettings::sparkSpread, 4},
        {"SpinEdit4", &EffectSettings::sparkMinRadius, 7},
        {"SpinEdit6", &EffectSettings::lineAttempts, 13},
        {"SpinEdit7", &EffectSettings::lineSize, 29},
        {"SpinEdit8", &EffectSettings::lineLife, 21},
        {"SpinEdit10", &EffectSettings::ringOuterRadius, -31},
        {"SpinEdit11", &EffectSettings::ringInnerRadius, 33},
        {"SpinEdit12", &EffectSettings::ringOuterSpeed, -19},
        {"SpinEdit13", &EffectSettings::ringInnerSpeed, 17},
        {"SpinEdit14", &EffectSettings::ringDensity, 99},
        {"SourceWidth", &EffectSettings::sourceWidth, 85},
    };
    struct Flag {
      const char* control;
      bool EffectSettings::*field;
    };
    const Flag flags[] = {
        {"SoftBlur", &EffectSettings::softBlur},    {"MoveUp", &EffectSettings::moveUp},
        {"Diffusion", &EffectSettings::diffusion},  {"ClearBitm", &EffectSettings::clearField},
        {"UseParticle", &EffectSettings::sparksOn}, {"UseLines", &EffectSettings::linesOn},
        {"UseRing", &EffectSettings::ringOn},       {"WrapX", &EffectSettings::wrapX},
    };

    MainForm form;
    const torvelin::Player& player = form.Animation();
    QCOMPARE(player.Settings(), EffectSettings{});
    for (const Number& number : numbers) {
      // Copies the current settings, changes one field and then compares the whole struct. A
      // control that writes the wrong field fails, and so does one that writes a second field as
      // well. Earlier changes stay in place and must survive.
      EffectSettings expected = player.Settings();
      expected.*number.field = number.value;
      Control<SpinEdit>(form, number.control)->SetValue(number.value);
      QVERIFY2(player.Settings() == expected, number.control);
    }
    for (const Flag& flag : flags) {
      EffectSettings expected = player.Settings();
      // Flags are flipped, not set to a fixed value, because some start on, like UseRing, and
      // others off, like WrapX.
      expected.*flag.field = !(expected.*flag.field);
      Control<QCheckBox>(form, flag.control)->click();
      QVERIFY2(player.Settings() == expected, flag.control);
    }
  }

  // Every row of the settings table that names a control has one in the
  // window, named, limited, stepped and started as the row says, and the
  // control drives the player's setting; a value typed beyond the range
  // reaches the engine clamped. (The window keeps its original layout: a
  // setting added later may have no control there.)
  void settingRowsHaveControls_data() {
    // The column carries an index into the table, since an int needs no metatype of its own.
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(torvelin::kSettingRows); ++i) {
      const std::string_view control = torvelin::kSettingRows[i].control;
      if (control.empty()) continue;
      // The name is a string_view, which promises no terminating zero, so it goes through
      // std::string to give newRow() a C string.
      QTest::newRow(std::string(control).c_str()) << static_cast<int>(i);
    }
  }
  void settingRowsHaveControls() {
    QFETCH(int, row);
    const torvelin::SettingRow& setting = torvelin::kSettingRows[row];
    MainForm form;
    const EffectSettings defaults;
    const QString name =
        QString::fromLatin1(setting.control.data(), static_cast<qsizetype>(setting.control.size()));
    // Two controls with one name would make every lookup by name ambiguous.
    QCOMPARE(form.findChildren<QWidget*>(name).size(), 1);
    const torvelin::Player& player = form.Animation();

    // A row is either a toggle or a number. The toggle is clicked twice: the first click must flip
    // the setting, the second must restore the defaults exactly.
    if (!setting.IsNumber()) {
      auto* check = Control<QCheckBox>(form, name);
      QCOMPARE(check->isChecked(), defaults.*setting.toggle);
      check->click();
      QCOMPARE(player.Settings().*setting.toggle, !(defaults.*setting.toggle));
      check->click();
      QCOMPARE(player.Settings(), defaults);
      return;
    }

    auto* box = Control<SpinEdit>(form, name);
    using Int = std::numeric_limits<int32_t>;
    // The full int32_t range stands for no limit. Such rows skip the out-of-range steps at the
    // end, where adding 1 to the maximum would overflow.
    const bool unlimited = setting.range.min == Int::min() && setting.range.max == Int::max();
    // A box whose minimum equals its maximum takes any integer.
    QCOMPARE(box->MinValue(), unlimited ? 0 : setting.range.min);
    QCOMPARE(box->MaxValue(), unlimited ? 0 : setting.range.max);
    QCOMPARE(box->Increment(), setting.step);
    QCOMPARE(box->Value(), defaults.*setting.number);

    const int32_t start = defaults.*setting.number;
    // Picks a neighbouring value that is still in range, also for a default that equals its
    // maximum. With a start of 16 and a maximum of 128 this gives 17.
    const int32_t changed = start < setting.range.max ? start + 1 : start - 1;
    box->SetValue(changed);
    QCOMPARE(player.Settings().*setting.number, changed);
    EffectSettings others = player.Settings();
    // Puts the changed field back in a copy. What remains must equal the defaults, which shows
    // that no other setting moved.
    others.*setting.number = start;
    QCOMPARE(others, defaults);
    if (!unlimited) {
      // Past the maximum the box shows the limit it uses.
      box->SetValue(setting.range.max + 1);
      // SpinEdit2, for example, is given 129 and must show 128.
      QCOMPARE(box->Value(), setting.range.max);
      QCOMPARE(player.Settings().*setting.number, setting.range.max);
      // A number more digits could still bring into range stays as typed;
      // the engine reads it clamped meanwhile.
      box->SetText(QStringLiteral("+"));
      // A lone plus sign is not yet a number, and the setting then reads as the row's minimum,
      // which is 1 for SpinEdit2.
      QCOMPARE(player.Settings().*setting.number, setting.range.min);
    }
  }

  // Each palette choice has its button, and the button picks that palette.
  void paletteChoicesHaveButtons_data() {
    QTest::addColumn<int>("choice");
    for (size_t i = 0; i < std::size(torvelin::kPaletteChoices); ++i) {
      QTest::newRow(std::string(torvelin::kPaletteChoices[i].name).c_str()) << static_cast<int>(i);
    }
  }
  void paletteChoicesHaveButtons() {
    QFETCH(int, choice);
    const torvelin::PaletteChoice& palette = torvelin::kPaletteChoices[choice];
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(1);
    // Start from a palette other than the one under test.
    const PaletteKind other =
        palette.kind == PaletteKind::Fire ? PaletteKind::Portal : PaletteKind::Fire;
    // Starts from the current preset and changes the palette alone, so ApplyPreset() has nothing
    // else to alter.
    torvelin::Preset start = form.CurrentPreset();
    start.palette = other;
    form.ApplyPreset(start);
    QCOMPARE(form.CurrentPalette(), other);
    Control<QPushButton>(form, palette.control)->click();
    // Two things have to agree: the choice the window reports, and the colour table the player
    // really draws with.
    QCOMPARE(form.CurrentPalette(), palette.kind);
    QCOMPARE(form.Animation().CurrentPalette(), torvelin::MakePalette(palette.kind));
  }

  void animationStartsAtFirstPaint() {
    Fixture fixture;
    MainForm& form = *fixture.form;
    // Building the form must not start anything; the first paint does that.
    QVERIFY(!form.AnimationStarted());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Painting happens in the event loop, so the check is repeated until the paint event has come
    // through.
    QTRY_VERIFY(form.AnimationStarted());
    QVERIFY(form.Animation().Engine().Started());
    QCOMPARE(form.Animation().Engine().Frame(), 1);
  }

  void timerRunsPassesByItself() {
    MainForm form;
    // At 60 frames a second the pause is 17 ms, so the fourth frame arrives quickly. No pass is
    // run by hand here: the form's own timer has to do it.
    Control<SpinEdit>(form, "SpinEdit9")->SetValue(60);
    form.show();
    QTRY_VERIFY(form.Animation().Engine().Frame() > 3);
    QVERIFY(!form.AnimationHalted());
  }

  // Once the window is closed no pass changes the animation any more.
  void closingStopsTheLoop() {
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(3);
    form.close();
    QVERIFY(form.AnimationHalted());
    // The cells are copied, because comparing the live field with itself would always succeed.
    const std::vector<uint8_t> heat(form.Animation().Engine().Heat().Cells().begin(),
                                    form.Animation().Engine().Heat().Cells().end());
    // Passes asked for after closing must do nothing: the frame number stays at 3 and the heat is
    // unchanged.
    fixture.RunPasses(2);
    QCOMPARE(form.Animation().Engine().Frame(), 3);
    QVERIFY(std::equal(heat.begin(), heat.end(), form.Animation().Engine().Heat().Cells().begin()));
    QCOMPARE(fixture.errors, QStringList{});
  }

  // The pause is 1000 divided by the frame rate, rounded to whole milliseconds, after the rate has
  // been limited to 1..60. So 15 gives 66.67 and then 67, 16 gives exactly 62.5 and then the even
  // 62, and 500 counts as 60 and gives 17.
  void pause_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("ms");
    QTest::newRow("default 15") << 15 << 67;
    QTest::newRow("16: half rounds to even") << 16 << 62;
    QTest::newRow("60") << 60 << 17;
    QTest::newRow("1") << 1 << 1000;
    QTest::newRow("7") << 7 << 143;
    QTest::newRow("0 reads as 1") << 0 << 1000;
    QTest::newRow("negative reads as 1") << -40 << 1000;
    QTest::newRow("above 60 reads as 60") << 500 << 17;
  }
  void pause() {
    QFETCH(int, fps);
    QFETCH(int, ms);
    QCOMPARE(torvelin::ui::PauseMs(fps), ms);
  }

  void frameImageKeepsByteOrder() {
    Image24 frame(2, 1);
    // Frames store blue, green, red. The three bytes of each pixel differ, so any swap of channels
    // shows: 10, 20, 30 must come out as red 30, green 20, blue 10.
    const uint8_t bgr[] = {10, 20, 30, 200, 150, 100};
    std::copy(std::begin(bgr), std::end(bgr), frame.Row(0));
    QImage image;
    torvelin::ui::CopyFrameToImage(frame, image);
    QCOMPARE(image.pixel(0, 0), qRgb(30, 20, 10));
    QCOMPARE(image.pixel(1, 0), qRgb(100, 150, 200));
  }

  void displayDoublesFrameAndKeepsMargins() {
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(6);
    const Image24& frame = form.Animation().Frame();
    const QImage shown = form.grab(Control<PaintBox>(form, "PaintBox1")->geometry()).toImage();
    QCOMPARE(shown.size(), QSize(129, 129));
    // An all-black frame would match without proving much, so at least one pixel with some red in
    // it is required.
    bool hot = false;
    for (int y = 0; y < 129; ++y) {
      for (int x = 0; x < 129; ++x) {
        // The box is 129 pixels wide and high, but the doubled frame of 64 by 64 fills only 128.
        // The last column and row must therefore keep the window's grey.
        QRgb expected = qRgb(128, 128, 128);
        if (x < 128 && y < 128) {
          // Each frame pixel covers two by two on screen, and takes three bytes. Screen position x
          // = 5, y = 2 reads row 1 at byte offset 6, the third pixel.
          const uint8_t* pixel = frame.Row(y / 2) + 3 * (x / 2);
          expected = qRgb(pixel[2], pixel[1], pixel[0]);
          hot = hot || pixel[2] != 0;
        }
        QCOMPARE(shown.pixel(x, y), expected);
      }
    }
    QVERIFY2(hot, "the frame shows no fire to compare with");
  }

  // `before` is a palette other than the one tested, so the click has something to change. The
  // Fire row starts from GrayScale, the others from Fire.
  void paletteButtons_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<PaletteKind>("kind");
    QTest::newRow("Fire") << "Button3"
                          << "Button1" << PaletteKind::Fire;
    QTest::newRow("Electra") << "Button1"
                             << "Button2" << PaletteKind::Electra;
    QTest::newRow("GrayScale") << "Button1"
                               << "Button3" << PaletteKind::GrayScale;
    QTest::newRow("Portal") << "Button1"
                            << "Button5" << PaletteKind::Portal;
  }
  // A palette button colours the frames from the next one on.
  void paletteButtons() {
    QFETCH(QString, before);
    QFETCH(QString, button);
    QFETCH(PaletteKind, kind);
    Fixture fixture;
    MainForm& form = *fixture.form;
    // The Fire palette is built when the animation starts, so switch after.
    fixture.RunPasses(5);
    Control<QPushButton>(form, before)->click();
    form.RunPass();
    // If the earlier palette already gave the same picture, the final comparison would prove
    // nothing.
    QVERIFY(form.Animation().Frame() != Render(form, kind));
    const Image24 shownBefore = form.Animation().Frame();
    Control<QPushButton>(form, button)->click();
    // The click alone must leave the frame on show as it is; the next pass applies the new
    // colours.
    QCOMPARE(form.Animation().Frame(), shownBefore);
    form.RunPass();
    QCOMPARE(form.Animation().Frame(), Render(form, kind));
  }

  void newRandSeed() {
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(2);
    // The clock is read before and after the click, so the seed must lie between the two readings.
    const int32_t earliest = torvelin::MillisecondsSinceUtcMidnight();
    fixture.Click("Button4");
    const int32_t latest = torvelin::MillisecondsSinceUtcMidnight();
    const int32_t seed = Control<SpinEdit>(form, "SpinEdit5")->Value();
    // A day has 86,400,000 milliseconds, so this is the whole range the seed can take.
    QVERIFY(seed >= 0 && seed < 24 * 60 * 60 * 1000);
    // When midnight UTC falls between the two readings the later one is smaller, and the seed
    // cannot be bracketed.
    if (earliest <= latest) QVERIFY(earliest <= seed && seed <= latest);
    QCOMPARE(form.Animation().Settings().seed, seed);
    // The new seed reaches the generator at once, in the middle of the cycle, without waiting for
    // the next one to begin.
    QCOMPARE(form.Animation().Engine().GeneratorState(), static_cast<uint32_t>(seed));
  }

  void frameCountChangeShortensCycle() {
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(2);
    // The change comes at frame 2 and takes effect immediately: the running cycle goes on with 3
    // and 4, then starts again at 1.
    TypeInto(Control<SpinEdit>(form, "SpinEdit2"), "4");
    QCOMPARE(form.Animation().Engine().Frames(), 4);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
      form.RunPass();
      shown.push_back(form.Animation().Engine().Frame());
    }
    QCOMPARE(shown, (std::vector<int>{3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  }

  // Pressed during cycle 1 with non-default settings, the save writes cycle 2,
  // byte for byte what the headless renderer writes for those settings.
  void saveWritesOneCycle() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.SetSaveFolder(QDir::toNativeSeparators(folder.path()) + QDir::separator());
    fixture.Get<QCheckBox>("ClearBitm")->click();
    fixture.Get<SpinEdit>("SpinEdit5")->SetValue(1234);
    fixture.Get<SpinEdit>("SpinEdit2")->SetValue(8);
    fixture.Get<SpinEdit>("Zatuh")->SetValue(300);
    fixture.Get<SpinEdit>("SpinEdit14")->SetValue(60);
    fixture.RunPasses(3);
    fixture.Click("Button2");
    auto* save = fixture.Get<QPushButton>("SaveToTemp");
    save->click();
    QVERIFY(!save->isEnabled());
    int passes = 0;
    while (!save->isEnabled() && passes < 3 * 8) {
      form.RunPass();
      ++passes;
    }
    // The rest of cycle 1, then all of cycle 2.
    QCOMPARE(passes, 5 + 8);
    QCOMPARE(fixture.errors, QStringList{});

    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^Explo[0-9]+\\.bmp$").match(files[0]).hasMatch(),
             qPrintable(files[0]));
    // The window says which file it wrote, by its full path.
    QCOMPARE(fixture.notes.size(), 1);
    QVERIFY2(
        torvelin::testing::NamesFileInWindowLanguage(fixture.notes[0], folder.filePath(files[0])),
        qPrintable(fixture.notes[0]));
    const QByteArray written = ReadFile(folder.filePath(files[0]));

    const std::vector<uint8_t> expected = torvelin::EncodeBmp(torvelin::RenderCycleStrip(
        form.Animation().Settings(), torvelin::MakePalette(PaletteKind::Electra), 2));
    QCOMPARE(written, QByteArray(reinterpret_cast<const char*>(expected.data()),
                                 static_cast<qsizetype>(expected.size())));

    const QString rendered = folder.filePath("rendered.bmp");
    const QStringList arguments = {"--clear",  "--cycle",   "2",       "--seed", "1234",
                                   "--frames", "8",         "--decay", "300",    "--density",
                                   "60",       "--palette", "electra", "-o",     rendered};
    QCOMPARE(QProcess::execute(QStringLiteral(TORVELIN_RENDER), arguments), 0);
    QCOMPARE(written, ReadFile(rendered));
  }

  void failedSaveKeepsAnimating() {
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString missing =
        QDir::toNativeSeparators(parent.filePath("missing")) + QDir::separator();
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.SetSaveFolder(missing);
    fixture.Get<SpinEdit>("SpinEdit2")->SetValue(3);
    auto* save = fixture.Get<QPushButton>("SaveToTemp");
    save->click();
    // Six passes are two cycles of three frames, enough to finish the first cycle and run through
    // the one to be saved. The loop stops at the first error.
    for (int i = 0; i < 6 && fixture.errors.isEmpty(); ++i) form.RunPass();

    // The file name, the system's reason in brackets, and a full stop.
    QCOMPARE(fixture.errors.size(), 1);
    const QRegularExpression message("^Cannot create file " + QRegularExpression::escape(missing) +
                                     "Explo[0-9]+\\.bmp( \\([^()]+\\))?\\.$");
    QVERIFY2(message.match(fixture.errors[0]).hasMatch(), qPrintable(fixture.errors[0]));
    // One empty entry is expected: the reason is part of the message itself, so there are no
    // separate details.
    QCOMPARE(fixture.errorDetails, QStringList{QString()});
    QVERIFY(save->isEnabled());
    QVERIFY(!form.AnimationHalted());
    const int frame = form.Animation().Engine().Frame();
    form.RunPass();
    // The next frame must follow in order, and after frame 3 comes frame 1.
    QCOMPARE(form.Animation().Engine().Frame(), frame % 3 + 1);
    QCOMPARE(fixture.errors.size(), 1);
    // The failed save must not have created the folder, nor left a file in its parent.
    QVERIFY(!QDir(parent.filePath("missing")).exists());
    QCOMPARE(QDir(parent.path()).entryList(QDir::Files), QStringList{});
  }

  // The window's own error box: a critical box over the window, titled with
  // the application's name. The save button's message shows as it is; a
  // failed file action shows the library's reason in the message itself,
  // with no details button for Enter to press instead of OK.
  void errorBoxShowsTheReasonInTheMessage() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MainForm form;
    form.SetPassTimerEnabled(false);

    form.SetSaveFolder(QDir::toNativeSeparators(folder.filePath("missing")) + QDir::separator());
    Control<SpinEdit>(form, "SpinEdit2")->SetValue(3);
    Control<QPushButton>(form, "SaveToTemp")->click();
    const std::vector<ShownBox> saveBoxes = BoxesShownBy(form, [&form] {
      for (int i = 0; i < 6 && form.findChildren<QMessageBox*>().isEmpty(); ++i) form.RunPass();
    });
    QCOMPARE(saveBoxes.size(), size_t{1});
    QCOMPARE(saveBoxes[0].icon, QMessageBox::Critical);
    QCOMPARE(saveBoxes[0].title, QGuiApplication::applicationDisplayName());
    QVERIFY2(saveBoxes[0].text.startsWith("Cannot create file "), qPrintable(saveBoxes[0].text));
    QCOMPARE(saveBoxes[0].detail, QString());

    const QString absent = folder.filePath("absent.gpl");
    const auto chooseAbsent = [&absent](QWidget*, const MainForm::FileRequest&, QString*) {
      return absent;
    };
    form.SetPaletteFileChoosers(chooseAbsent, chooseAbsent);
    const std::vector<ShownBox> loadBoxes =
        BoxesShownBy(form, [&form] { Control<QPushButton>(form, "LoadPaletteButton")->click(); });
    QCOMPARE(loadBoxes.size(), size_t{1});
    QCOMPARE(loadBoxes[0].icon, QMessageBox::Critical);
    QCOMPARE(loadBoxes[0].title, QGuiApplication::applicationDisplayName());
    QVERIFY2(loadBoxes[0].text.startsWith(QStringLiteral("Палитра не загружена")) &&
                 torvelin::testing::NamesFileInWindowLanguage(
                     loadBoxes[0].text.section(QStringLiteral("\n\n"), 0, 0), absent),
             qPrintable(loadBoxes[0].text));
    QVERIFY2(loadBoxes[0].text.contains("No such file or directory"),
             qPrintable(loadBoxes[0].text));
    QCOMPARE(loadBoxes[0].detail, QString());
  }

  // Every button and the preset list say what they do; the shortcuts of the
  // common actions work and their tooltips name them.
  void buttonsHaveTooltipsAndShortcuts() {
    MainForm form;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    QVERIFY(!Control<QComboBox>(form, "PresetList")->toolTip().isEmpty());
    const struct {
      const char* button;
      QKeySequence keys;
    } shortcuts[] = {{"ExportButton", QKeySequence("Ctrl+E")},
                     {"SavePresetButton", QKeySequence("Ctrl+S")},
                     {"LoadPresetButton", QKeySequence("Ctrl+O")},
                     {"Button4", QKeySequence("Ctrl+R")}};
    for (const auto& s : shortcuts) {
      auto* button = Control<QPushButton>(form, s.button);
      QCOMPARE(button->shortcut(), s.keys);
      QVERIFY2(button->toolTip().endsWith(
                   QStringLiteral("(%1)").arg(s.keys.toString(QKeySequence::NativeText))),
               qPrintable(button->toolTip()));
    }
    // The fixed field size says so, not a range it cannot take here.
    const QString width = Control<SpinEdit>(form, "XSize")->toolTip();
    QVERIFY2(width.contains("64") && !width.contains("1..256"), qPrintable(width));
    QVERIFY2(Control<SpinEdit>(form, "Zatuh")->toolTip().contains("20"),
             qPrintable(Control<SpinEdit>(form, "Zatuh")->toolTip()));
  }

  // A box's tooltip begins with the words of its label, so that both name
  // one thing alike ("Particle count: spark attempts per frame").
  void tooltipsBeginWithTheCaption() {
    MainForm form;
    const struct {
      const char* box;
      const char* label;
    } pairs[] = {{"SpinEdit1", "Label3"}, {"Zatuh", "Label4_"},    {"SpinEdit9", "Label11"},
                 {"XSize", "Label1"},     {"SpinEdit5", "Label8"}, {"SpinEdit14", "Label16"}};
    for (const auto& pair : pairs) {
      QString caption = Control<QLabel>(form, pair.label)->text();
      if (caption.endsWith('=')) caption.chop(1);
      const QString tip = Control<SpinEdit>(form, pair.box)->toolTip();
      QVERIFY2(tip.startsWith(caption + ": "), qPrintable(tip));
    }
  }

  // A long save folder is shortened in the middle to fit the button, whose
  // tooltip holds it whole.
  void longSaveFolderIsElided() {
    MainForm form;
    const QString folder = "/" + QString("very-long-folder-name/").repeated(8);
    form.SetSaveFolder(folder);
    auto* save = Control<QPushButton>(form, "SaveToTemp");
    QVERIFY2(save->fontMetrics().horizontalAdvance(save->text()) <= save->width(),
             qPrintable(save->text()));
    QVERIFY2(save->text().startsWith(QStringLiteral("Сохранить BMP в /very-")) &&
                 save->text().contains(QStringLiteral("…")) && save->text().endsWith("name/"),
             qPrintable(save->text()));
    QVERIFY2(save->toolTip().contains(folder), qPrintable(save->toolTip()));

    // Resized, the button shortens the folder again to its new width: the
    // whole folder where it fits, less of it where the room shrinks. A
    // hidden widget hears of its size only when shown.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize placed = save->size();
    const auto fits = [save] {
      return save->fontMetrics().horizontalAdvance(save->text()) <= save->width() - 8;
    };
    save->resize(4000, placed.height());
    QCOMPARE(save->text(), QStringLiteral("Сохранить BMP в ") + folder);
    save->resize(placed.width() * 3 / 4, placed.height());
    QVERIFY2(fits() && save->text().contains(QStringLiteral("…")), qPrintable(save->text()));
    QFont larger = save->font();
    if (larger.pixelSize() > 0) {
      larger.setPixelSize(larger.pixelSize() * 3 / 2);
    } else {
      larger.setPointSizeF(larger.pointSizeF() * 1.5);
    }
    save->resize(placed);
    const QString atPlacedSize = save->text();
    save->setFont(larger);
    QVERIFY2(fits() && save->text().size() < atPlacedSize.size(), qPrintable(save->text()));
  }

  void saveFolderFollowsTmpdir() {
#ifndef _WIN32
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    const QString expected = QDir::toNativeSeparators(folder.path()) + "/";
    QCOMPARE(torvelin::ui::DefaultSaveFolder(), expected);
    MainForm form;
    // The caption names the folder, shortened in the middle where it is long;
    // the tooltip names it whole.
    auto* save = Control<QPushButton>(form, "SaveToTemp");
    QVERIFY2(save->text().startsWith(QStringLiteral("Сохранить BMP в /tmp/")),
             qPrintable(save->text()));
    QVERIFY2(save->toolTip().contains(expected), qPrintable(save->toolTip()));
    if (old.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", old);
    }
#endif
  }

  // A TMPDIR that names no folder (or the root) falls back to the system's
  // temporary folder: strips never land in the root folder.
  void saveFolderFallsBackFromABadTmpdir_data() {
    // The rows cover a path that does not exist, an empty value, the root folder and a path that
    // is no folder.
    QTest::addColumn<QByteArray>("tmpdir");
    QTest::newRow("missing folder") << QByteArray("/no/such/folder");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("root") << QByteArray("/");
    QTest::newRow("a file") << QByteArray("/etc/hostname");
  }
  void saveFolderFallsBackFromABadTmpdir() {
#ifndef _WIN32
    QFETCH(QByteArray, tmpdir);
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmpdir);
    // The result is kept and TMPDIR restored before the comparison, because a failing QCOMPARE
    // leaves the function at once.
    const QString folder = torvelin::ui::DefaultSaveFolder();
    if (old.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", old);
    }
    QCOMPARE(folder, QStringLiteral("/tmp/"));
#endif
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
