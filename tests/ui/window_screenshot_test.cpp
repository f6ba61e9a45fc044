// The real window on an X server (ctest runs it under xvfb-run at 100, 150
// and 200 %): a picture of it in each language, kept in the build folder as
// window-LANGUAGE-SCALE.png, with every caption fitting and drawn, and of
// the export dialog (export-dialog-LANGUAGE-SCALE.png).

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QtTest>
#include <cmath>

#include "tests/ui/captions.h"
#include "tests/ui/window_fixture.h"
#include "ui/export_dialog.h"
#include "ui/language.h"
#include "ui/main_form.h"

using torvelin::ui::Language;

// Test data columns carry a custom type through Qt's metatype system, so Language is registered
// for addColumn and QFETCH. The macro has to stand outside the namespaces and before its first
// use.
Q_DECLARE_METATYPE(torvelin::ui::Language)

namespace {

// Pixels of caption ink (the black text) inside `area` of the picture.
int InkIn(const QImage& picture, const QRect& area) {
  int ink = 0;
  // Clipped first, because QImage::pixel is not defined outside the picture. right() and bottom()
  // are inclusive, hence the <= below; an area wholly outside leaves an empty rectangle and a
  // result of 0.
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      // qGray weighs the channels as (11r + 16g + 5b) / 32: black gives 0 and counts, pure red
      // gives 87 and does not.
      if (qGray(picture.pixel(x, y)) < 60) ++ink;
    }
  }
  return ink;
}

}  // namespace

class WindowScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void window_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("ru") << Language::Russian;
    QTest::newRow("en") << Language::English;
  }
  void window() {
    QFETCH(Language, language);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Installed before the fixture builds the form, so the form's constructor already runs in this
    // language.
    torvelin::ui::InstallLanguage(language);
    torvelin::testing::WindowFixture fixture;
    torvelin::ui::MainForm& form = *fixture.form;
    form.SetSaveFolder(QStringLiteral("/tmp/"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The fixture has switched the pass timer off, so the picture is taken after these 24 passes.
    // The wait that follows runs the event loop, which lets pending repaints reach the X server
    // before the grab.
    fixture.RunPasses(24);
    QTest::qWait(200);

    const QPixmap shot = form.screen()->grabWindow(form.winId());
    const qreal scale = form.devicePixelRatioF();
    // 534 by 457 is in logical pixels, while a pixmap's size is in device pixels: at 150 % the
    // grab has to be 801 by 686, as 685.5 rounds up.
    const QSize expected(static_cast<int>(std::lround(534 * scale)),
                         static_cast<int>(std::lround(457 * scale)));
    QCOMPARE(shot.size(), expected);
    const QString name = QStringLiteral("window-%1-%2.png")
                             .arg(language == Language::Russian ? "ru" : "en")
                             .arg(static_cast<int>(std::lround(scale * 100)));
    QVERIFY(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/") + name));

    const QStringList misfits = torvelin::testing::CaptionsThatDoNotFit(form);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    // Every caption shows on screen: its control's place holds text.
    const QImage picture = shot.toImage();
    // The three classes are siblings, so at most one cast succeeds; other widgets leave the text
    // empty and are skipped.
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
      QString text;
      if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
      if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
      if (const auto* group = qobject_cast<const QGroupBox*>(widget)) text = group->title();
      if (text.isEmpty()) continue;
      const QRect place(widget->mapTo(&form, QPoint(0, 0)), widget->size());
      // QRect's right and bottom are the last pixel inside, so the edge one past it is scaled and
      // then stepped back. At 1.5 a control at x 10, 20 wide, ends at 29 and maps to 15..44, which
      // is 30 pixels.
      const QRect pixels(
          QPoint(static_cast<int>(place.left() * scale), static_cast<int>(place.top() * scale)),
          QPoint(static_cast<int>((place.right() + 1) * scale) - 1,
                 static_cast<int>((place.bottom() + 1) * scale) - 1));
      QVERIFY2(InkIn(picture, pixels) > 0, qPrintable(widget->objectName()));
    }
  }

  // The export dialog lays itself out around its captions.
  void exportDialog_data() { window_data(); }
  void exportDialog() {
    QFETCH(Language, language);
    torvelin::ui::InstallLanguage(language);
    torvelin::ui::ExportChoices choices;
    choices.folder = QStringLiteral("/tmp");
    torvelin::ui::ExportDialog dialog(choices, 64, 64, 16);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Checked before the grab, so a dialog with a caption that does not fit fails without saving a
    // picture.
    const QStringList misfits = torvelin::testing::CaptionsThatDoNotFit(dialog);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/export-dialog-%1-%2.png")
                          .arg(language == Language::Russian ? "ru" : "en")
                          .arg(std::lround(dialog.devicePixelRatioF() * 100))));
  }
};

QTEST_MAIN(WindowScreenshotTest)
#include "window_screenshot_test.moc"
