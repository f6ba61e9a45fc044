#include <QDir>
#include <QMap>
#include <QString>
#include <QtTest>

#include "tests/ui/captions.h"
#include "ui/export_dialog.h"
#include "ui/main_form.h"

using torvelin::ui::ExportChoices;
using torvelin::ui::ExportDialog;
using torvelin::ui::MainForm;

namespace {

const QString kRussianCaptions = QStringLiteral(TORVELIN_TEST_DATA "/captions_ru.tsv");

// The window and the export dialog as a fresh session shows them, with the
// folders that vary between machines fixed.
QMap<QString, QString> SessionCaptions() {
  MainForm form;
  form.SetSaveFolder(QStringLiteral("/tmp/"));
  ExportChoices choices;
  choices.folder = QStringLiteral("/tmp");
  ExportDialog dialog(choices, 64, 64, 16);
  QMap<QString, QString> table;
  const QStringList dataLists = {QStringLiteral("PresetList")};
  for (const QWidget* root :
       {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(&dialog)}) {
    const QMap<QString, QString> part = torvelin::testing::CaptionTable(*root, dataLists);
    for (auto it = part.begin(); it != part.end(); ++it) {
      table.insert(root->objectName() + QLatin1Char('/') + it.key(), it.value());
    }
  }
  return table;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // The Russian window shows the captions it showed before it had a second
  // language, string for string.
  void russianCaptionsAsBefore() {
    const QMap<QString, QString> shown = SessionCaptions();
    if (qEnvironmentVariableIsSet("TORVELIN_WRITE_CAPTIONS")) {
      QVERIFY(torvelin::testing::WriteCaptionTable(
          kRussianCaptions, shown,
          QStringLiteral("# Every caption of the Russian window and export dialog, taken from\n"
                         "# the window as it was before it had a second language.\n")));
      QSKIP("captions written");
    }
    const QMap<QString, QString> expected = torvelin::testing::ReadCaptionTable(kRussianCaptions);
    QVERIFY(!expected.isEmpty());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      QVERIFY2(shown.contains(it.key()), qPrintable(it.key()));
      QCOMPARE(shown.value(it.key()), it.value());
    }
    for (auto it = shown.begin(); it != shown.end(); ++it) {
      QVERIFY2(expected.contains(it.key()), qPrintable(QStringLiteral("new: ") + it.key()));
    }
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
