// The export dialog and its preview window on a real X server (ctest runs
// this under xvfb-run on a 1920 x 1080 and a 1366 x 768 screen at 100, 150
// and 200 %): the dialog fits the screen with room for a title bar, its OK
// button on screen, its options scrolling where they must; on a screen
// 700 pixels tall or more nothing needs scrolling. Pictures
// of both are kept in the build folder (export-dialog-fit-W-SCALE.png,
// preview-window-SCALE.png).

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>
#include <cmath>

#include "export/export_options.h"
#include "settings/preset.h"
#include "tests/ui/window_fixture.h"
#include "ui/export_dialog.h"
#include "ui/export_preview_window.h"
#include "ui/language.h"
#include "ui/main_form.h"
#include "ui/platform.h"

using torvelin::testing::Control;
using torvelin::ui::ExportDialog;
using torvelin::ui::Language;

Q_DECLARE_METATYPE(torvelin::ui::Language)

namespace {

// Logical pixels kept free above a window for its title bar.
constexpr int kTitleBar = 40;

int Percent(const QWidget& widget) {
  return static_cast<int>(std::lround(widget.devicePixelRatioF() * 100));
}

}  // namespace

class ExportDialogScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogFitsTheScreen_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("ru") << Language::Russian;
    QTest::newRow("en") << Language::English;
  }
  void dialogFitsTheScreen() {
    QFETCH(Language, language);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    torvelin::ui::InstallLanguage(language);
    torvelin::testing::WindowFixture fixture;
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.RunPasses(2);
    bool checked = false;
    fixture.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      // The tallest the dialog gets: every option of a sheet with metadata.
      Control<QCheckBox>(dialog, "Json")->setChecked(true);
      Control<QCheckBox>(dialog, "Trim")->setChecked(true);
      dialog.show();
      if (!QTest::qWaitForWindowExposed(&dialog)) return false;
      QTest::qWait(100);
      const QScreen* screen = dialog.screen();
      const QRect room = screen->availableGeometry();
      const QRect frame = dialog.frameGeometry();
      const qreal pixels = dialog.devicePixelRatioF();
      const QString where = QStringLiteral("%1 × %2 at %3 %: the dialog is %4 × %5")
                                .arg(room.width() * pixels)
                                .arg(room.height() * pixels)
                                .arg(Percent(dialog))
                                .arg(frame.width() * pixels)
                                .arg(frame.height() * pixels);
      [&] {
        QVERIFY2(frame.height() + kTitleBar <= room.height(), qPrintable(where));
        QVERIFY2(frame.width() <= room.width(), qPrintable(where));
        QPushButton* ok =
            Control<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok);
        const QRect okOnScreen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        QVERIFY2(room.contains(okOnScreen), qPrintable(where));
        // Where the screen has the room (full HD up to 150 %), every option
        // shows without scrolling.
        if (room.height() >= 700) {
          auto* scroll = Control<QScrollArea>(dialog, "OptionsScroll");
          QVERIFY2(scroll->verticalScrollBar()->maximum() == 0, qPrintable(where));
        }
        const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
        QVERIFY(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/export-dialog-fit-%1-%2-%3.png")
                              .arg(language == Language::Russian ? "ru" : "en")
                              .arg(std::lround(room.width() * pixels))
                              .arg(Percent(dialog))));
        checked = true;
      }();
      return false;
    });
    fixture.Click("ExportButton");
    QVERIFY(checked);
  }

  // The preview window of a trimmed grid sheet, for the docs.
  void previewWindowPicture() {
    torvelin::ui::InstallLanguage(Language::English);
    torvelin::testing::WindowFixture fixture;
    fixture.form->ApplyPreset(torvelin::LoadPreset(
        torvelin::ui::ToFilesystemPath(torvelin::ui::ShippedPresetFolder() + "/campfire.json")));
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.RunPasses(2);
    bool taken = false;
    fixture.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      auto* layout = Control<QComboBox>(dialog, "Layout");
      layout->setCurrentIndex(layout->findData(static_cast<int>(torvelin::SheetLayout::Grid)));
      Control<QCheckBox>(dialog, "Transparent")->setChecked(true);
      Control<QCheckBox>(dialog, "Trim")->setChecked(true);
      dialog.ShowPreviewWindow();
      torvelin::ui::ExportPreviewWindow* window = dialog.PreviewWindow();
      window->move(20, 20);
      window->resize(620, 560);
      if (!QTest::qWaitForWindowExposed(window)) return false;
      window->Step(5);
      QTest::qWait(200);
      const QPixmap shot = window->screen()->grabWindow(window->winId());
      taken = shot.save(
          QStringLiteral(QT_TESTCASE_BUILDDIR "/preview-window-%1.png").arg(Percent(*window)));
      return false;
    });
    fixture.Click("ExportButton");
    QVERIFY(taken);
  }
};

QTEST_MAIN(ExportDialogScreenTest)
#include "export_dialog_screen_test.moc"
