/*
 * Checks ParseInt32 and the SpinEdit box by feeding in text, key presses, pastes and arrow clicks
 * and comparing the text, value, change signals and refusals that come out. Refusals are counted
 * through a beep hook installed once for the class, with a counter cleared before each run, so a
 * count belongs to one table row. Typed numbers outside the range are corrected in two stages:
 * some at once, others only when focus leaves the box. A range of 0 to 0 stands for no limits,
 * which leaves just the int32 bounds.
 */
#include "ui/spin_edit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest>

using torvelin::ui::ParseInt32;
using torvelin::ui::SpinEdit;

namespace {

// Lives outside the class because the beep hook captures nothing. SetBeep is called on the class,
// not on one box, so the boxes of all tests add to this count.
int beeps = 0;

// Sends the event straight to the box, so its handler has run by the time this returns and no real
// window has to hold the focus.
void FocusOut(SpinEdit& box) {
  QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&box, &event);
}

}  // namespace

// Qt Test runs the private slots as tests, apart from the set-up slots and those ending in _data.
// A slot X runs once for each row that X_data adds, and a failed QCOMPARE returns from that run
// only.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SpinEdit::SetBeep([] { ++beeps; });
  }
  // Runs before each row, not just once per test function, so the refusals of one row never reach
  // the next.
  void init() { beeps = 0; }

  void parsesOnlyWholeInt32_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "42" << true << 42;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("int32 max") << "2147483647" << true << 2147483647;
    // The int{} keeps the streamed type equal to the column type, which Qt Test checks for each
    // value.
    QTest::newRow("int32 min") << "-2147483648" << true << int{INT32_MIN};
    QTest::newRow("above int32") << "2147483648" << false << 0;
    QTest::newRow("below int32") << "-2147483649" << false << 0;
    // Too long for 64 bits as well, so a parser that gathers digits in a wider integer must still
    // notice the overflow.
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("sign inside") << "5-" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("lone separator") << "," << false << 0;
    QTest::newRow("leading space") << " 5" << false << 0;
    QTest::newRow("letter") << "12a" << false << 0;
    // Unicode counts U+0663 as a digit, but only ASCII digits may parse.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << false << 0;
  }
  void parsesOnlyWholeInt32() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int32_t> parsed = ParseInt32(text);
    QCOMPARE(parsed.has_value(), valid);
    // Reading an empty optional is undefined, so the value is compared in valid rows only; the 0
    // in the other rows is a filler.
    if (valid) QCOMPARE(*parsed, value);
  }

  // Keys are typed over the selected start text; '\b' is Backspace, '\r'
  // Enter, '\x1b' Escape.
  void typing_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("afterFocusOut");

    // clang-format off
    QTest::newRow("in range") << 1 << 128 << true << "C" << 16 << "42" << "42" << 42 << 0 << 2 << "42";
    // The keys give 5, 50 and 500. The last passes 128 and is corrected at once, within the same
    // key press, so three keys still make three changes.
    QTest::newRow("above range becomes the maximum") << 1 << 128 << true << "C" << 16 << "500" << "128" << 128 << 0 << 3 << "128";
    // 1 is below 5 but could become 10, so it stays while typing and is raised to 5 only on focus
    // loss.
    QTest::newRow("below range may still grow") << 5 << 100 << true << "C" << 16 << "1" << "1" << 1 << 0 << 1 << "5";
    QTest::newRow("below range") << 1 << 128 << true << "C" << 16 << "0" << "0" << 0 << 0 << 1 << "1";
    QTest::newRow("negative below range becomes the minimum") << -60 << 60 << true << "C" << 15 << "-75" << "-60" << -60 << 0 << 3 << "-60";
    // More digits only take a negative number further from a positive range, so -7 becomes 10
    // without waiting for focus loss.
    QTest::newRow("negative under a positive range") << 10 << 60 << true << "C" << 15 << "-7" << "10" << 10 << 0 << 2 << "10";
    QTest::newRow("plus sign") << 1 << 128 << true << "C" << 16 << "+9" << "+9" << 9 << 0 << 2 << "+9";
    // Text that holds no number reads as the minimum, yet the box stays empty even after focus
    // loss.
    QTest::newRow("cleared reads minimum") << 1 << 128 << true << "C" << 16 << "\b" << "" << 1 << 0 << 1 << "";
    QTest::newRow("lone sign reads minimum") << 0 << 4 << true << "C" << 2 << "-" << "-" << 0 << 0 << 1 << "-";
    // The fourth 9 makes 9999 and turns the text into 3000. Each later 9 overshoots again and is
    // corrected again, and still counts as a change: 11 keys, 11 changes.
    QTest::newRow("too large becomes the maximum") << 1 << 3000 << true << "C" << 2 << "99999999999" << "3000" << 3000 << 0 << 11 << "3000";
    QTest::newRow("beyond 32 bits without limits") << 0 << 0 << true << "C" << 2 << "99999999999" << "2147483647" << 2147483647 << 0 << 11 << "2147483647";
    QTest::newRow("below 32 bits without limits") << 0 << 0 << true << "C" << 2 << "-99999999999" << "-2147483648" << int{INT32_MIN} << 0 << 12 << "-2147483648";
    QTest::newRow("locale separator typed") << 1 << 128 << true << "C" << 16 << "1.5" << "1.5" << 1 << 0 << 3 << "1.5";
    // Only the refused comma is dropped. The keys around it still count, so 1 and 5 join into 15
    // with one beep and two changes.
    QTest::newRow("other separator refused") << 1 << 128 << true << "C" << 16 << "1,5" << "15" << 15 << 1 << 2 << "15";
    QTest::newRow("comma locale") << 1 << 128 << true << "de_DE" << 16 << "1,5" << "1,5" << 1 << 0 << 3 << "1,5";
    QTest::newRow("letter refused") << 1 << 128 << true << "C" << 16 << "4a2" << "42" << 42 << 1 << 2 << "42";
    QTest::newRow("space refused") << 1 << 128 << true << "C" << 16 << "4 2" << "42" << 42 << 1 << 2 << "42";
    QTest::newRow("Enter refused") << 1 << 128 << true << "C" << 16 << "7\r" << "7" << 7 << 1 << 1 << "7";
    QTest::newRow("Escape refused") << 1 << 128 << true << "C" << 16 << "7\x1b" << "7" << 7 << 1 << 1 << "7";
    // The text goes 1, 12, 123, 12, so Backspace adds the fourth change.
    QTest::newRow("backspace edits") << 1 << 128 << true << "C" << 16 << "123\b" << "12" << 12 << 0 << 4 << "12";
    QTest::newRow("no limits: large") << 0 << 0 << true << "C" << 345635 << "-2147483648" << "-2147483648" << int{INT32_MIN} << 0 << 11 << "-2147483648";
    QTest::newRow("no limits: never clamped") << 0 << 0 << true << "C" << 345635 << "123456789" << "123456789" << 123456789 << 0 << 9 << "123456789";
    QTest::newRow("no limits: empty reads 0") << 0 << 0 << true << "C" << 345635 << "\b" << "" << 0 << 0 << 1 << "";
    QTest::newRow("locked: digit") << 0 << 1000 << false << "C" << 420 << "5" << "420" << 420 << 1 << 0 << "420";
    // Backspace is refused once per key press and not once per string, hence two beeps and no
    // change.
    QTest::newRow("locked: backspace") << 0 << 1000 << false << "C" << 420 << "\b\b" << "420" << 420 << 2 << 0 << "420";
    QTest::newRow("locked: sign and letter") << 0 << 1000 << false << "C" << 420 << "-x" << "420" << 420 << 2 << 0 << "420";
    // clang-format on
  }
  void typing() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, editor);
    QFETCH(QString, locale);
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, refused);
    QFETCH(int, changes);
    QFETCH(QString, afterFocusOut);

    SpinEdit box;
    box.setLocale(QLocale(locale));
    box.SetRange(min, max);
    box.SetValue(start);
    box.SetEditorEnabled(editor);
    // With the start text selected, the first key replaces it instead of being added to it.
    box.selectAll();
    // The spy is attached after the set-up calls, so the changes they cause are not counted.
    QSignalSpy changed(&box, &SpinEdit::Change);

    QTest::keyClicks(&box, typed);

    QCOMPARE(box.Text(), text);
    QCOMPARE(box.Value(), value);
    // Beeps and changes are compared before the focus leaves, since the correction made then may
    // alter the text again.
    QCOMPARE(beeps, refused);
    QCOMPARE(changed.count(), changes);
    FocusOut(box);
    QCOMPARE(box.Text(), afterFocusOut);
  }

  // Pasted text goes through the same rules as typed text.
  void pasting_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "42"
                            << "42";
    // A paste is taken or refused as a whole: the digits 12 are not picked out of it, and the old
    // 16 stays.
    QTest::newRow("letters refused") << "12ab"
                                     << "16";
    QTest::newRow("beyond the maximum") << "99999999999"
                                        << "128";
    // A negative number under a positive range is raised to the minimum at once, with no focus
    // loss, as it is when typed.
    QTest::newRow("below the minimum, negative") << "-5"
                                                 << "1";
  }
  void pasting() {
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    SpinEdit box;
    box.SetRange(1, 128);
    box.SetValue(16);
    box.show();
    QApplication::clipboard()->setText(clipboard);
    box.selectAll();
    QTest::keySequence(&box, QKeySequence::Paste);
    QCOMPARE(box.Text(), text);
  }

  void lockedBoxRefusesEditingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Key and modifier are turned into int to match the columns and are cast back when the key is
    // sent.
    QTest::newRow("Ctrl+V") << int{Qt::Key_V} << int{Qt::ControlModifier};
    QTest::newRow("Shift+Insert") << int{Qt::Key_Insert} << int{Qt::ShiftModifier};
    QTest::newRow("Ctrl+X") << int{Qt::Key_X} << int{Qt::ControlModifier};
    QTest::newRow("Shift+Delete") << int{Qt::Key_Delete} << int{Qt::ShiftModifier};
    QTest::newRow("Delete") << int{Qt::Key_Delete} << int{Qt::NoModifier};
  }
  void lockedBoxRefusesEditingKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The clipboard holds text the box could take and the old value is selected, so a paste, cut
    // or delete that got through would show in the text.
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    SpinEdit box;
    box.SetRange(0, 1000);
    box.SetValue(420);
    box.SetEditorEnabled(false);
    box.selectAll();
    QTest::keyClick(&box, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box.Text(), QStringLiteral("420"));
    // QTest also sends the press of the modifier key itself, which must not add a beep.
    QCOMPARE(beeps, 1);
  }

  // The counterpart of the locked Ctrl+V case. Without the selection, 77 would join 16 into a
  // number above 128 and the box would not read 77.
  void editableBoxTakesPaste() {
    QGuiApplication::clipboard()->setText(QStringLiteral("77"));
    SpinEdit box;
    box.SetRange(1, 128);
    box.SetValue(16);
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.Value(), 77);
    QCOMPARE(beeps, 0);
  }

  void stepping_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("increment");
    QTest::addColumn<bool>("editor");
    // The start is text, not a number, so that rows can begin with an empty box or a lone sign.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("up") << 1 << 128 << 1 << true << "16" << true << "17";
    QTest::newRow("down") << 1 << 128 << 1 << true << "16" << false << "15";
    QTest::newRow("stops at maximum") << 1 << 128 << 1 << true << "128" << true << "128";
    QTest::newRow("stops at minimum") << 1 << 128 << 1 << true << "1" << false << "1";
    // The step is added to the typed 1 and the result 2 is then raised to 5. Raising first and
    // stepping afterwards would give 6.
    QTest::newRow("typed value below range") << 5 << 128 << 1 << true << "1" << true << "5";
    QTest::newRow("empty text starts at minimum") << 1 << 128 << 1 << true << "" << true << "2";
    // A lone sign reads as the minimum, so the step goes from -60 to -59.
    QTest::newRow("junk starts at minimum") << -60 << 60 << 1 << true << "-" << true << "-59";
    // Locking the editor stops typing but not stepping.
    QTest::newRow("locked box steps 20") << 0 << 1000 << 20 << false << "420" << true << "440";
    QTest::newRow("locked box down") << 0 << 1000 << 20 << false << "420" << false << "400";
    // 990 + 20 is 1010, which is cut to 1000 rather than refused.
    QTest::newRow("step clamps to 1000") << 0 << 1000 << 20 << false << "990" << true << "1000";
    QTest::newRow("step clamps to 0") << 0 << 1000 << 20 << false << "10" << false << "0";
    QTest::newRow("no limits go past 0") << 0 << 0 << 1 << true << "-5" << false << "-6";
    // One more would overflow int32, so the value has to stay.
    QTest::newRow("no limits stop at int32") << 0 << 0 << 1 << true << "2147483647" << true << "2147483647";
    // clang-format on
  }
  // Each step is tried with the keyboard and with the arrow buttons.
  void stepping() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, increment);
    QFETCH(bool, editor);
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QString, result);

    // Each way of stepping gets a new box, so the second does not start from the result of the
    // first.
    for (const bool mouse : {false, true}) {
      SpinEdit box;
      box.SetRange(min, max);
      box.SetIncrement(increment);
      box.SetEditorEnabled(editor);
      // The box is never shown, so it is given a size here for the arrows to have a place to be
      // clicked.
      box.resize(73, 22);
      box.SetText(start);
      if (mouse) {
        // The arrow's place depends on the style in use, so the style is asked for it instead of
        // using fixed coordinates.
        QStyleOptionSpinBox option;
        option.initFrom(&box);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect arrow = box.style()->subControlRect(
            QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, &box);
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, arrow.center());
      } else {
        QTest::keyClick(&box, up ? Qt::Key_Up : Qt::Key_Down);
      }
      QCOMPARE(box.Text(), result);
      // Stopping at a limit is silent; beeps are for refused keys.
      QCOMPARE(beeps, 0);
    }
  }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below.
QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
