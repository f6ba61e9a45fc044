#include "ui/language.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>

#include "settings/effect_settings.h"
#include "tests/ui/captions.h"
#include "tests/ui/window_fixture.h"
#include "ui/export_dialog.h"
#include "ui/main_form.h"
#include "ui/spin_edit.h"
#include "ui/table_texts.h"

using torvelin::ui::ChooseLanguage;
using torvelin::ui::ExportChoices;
using torvelin::ui::ExportDialog;
using torvelin::ui::InstallLanguage;
using torvelin::ui::Language;
using torvelin::ui::MainForm;

// QTest::addColumn<Language> and QFETCH carry the value in a QVariant, which needs the enum
// registered as a metatype.
Q_DECLARE_METATYPE(torvelin::ui::Language)

namespace {

// The build has to define TORVELIN_TEST_DATA as a string literal, because the two adjacent
// literals are joined at compile time.
const QString kRussianCaptions = QStringLiteral(TORVELIN_TEST_DATA "/captions_ru.tsv");
// One Cyrillic letter is enough for contains() to be true. A caption such as "X=" has none and so
// passes as English.
const QRegularExpression kCyrillic(QStringLiteral("\\p{Cyrillic}"));

// The window and the export dialog as a fresh session shows them, with the
// folders that vary between machines fixed.
QMap<QString, QString> SessionCaptions() {
  // The texts are those of the language installed at this moment, so callers run InstallLanguage
  // before they call this.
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
      // The window's name in front keeps equally named controls of the two windows apart, since
      // insert() would replace the earlier value. A resulting key is "Form1/GroupBox1 title".
      table.insert(root->objectName() + QLatin1Char('/') + it.key(), it.value());
    }
  }
  return table;
}

// Gives the two-letter form used in the expected column of chooseLanguage_data. Any value other
// than Russian reads as "en".
QString LanguageName(Language language) {
  return language == Language::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

// A catalogue's entries: "context | source" -> translation, with " [type]"
// appended where the entry is unfinished, vanished or obsolete.
QMap<QString, QString> ReadCatalogue(const QString& path) {
  QMap<QString, QString> entries;
  QFile file(path);
  // A file that cannot be opened gives an empty map and no error, so the caller has to check for
  // emptiness itself.
  if (!file.open(QIODevice::ReadOnly)) return entries;
  QXmlStreamReader xml(&file);
  // These live across loop turns: `context` holds for all messages up to the next name element,
  // while the other three belong to one message.
  QString context, source, translation, type;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      // An entry is stored at the closing tag, when its source and translation have both been
      // read. A second message with the same context and source replaces the first.
      if (xml.isEndElement() && xml.name() == u"message") {
        // An unfinished entry with no text becomes " [unfinished]". It is therefore not empty, and
        // cataloguesComplete() recognises it by the closing bracket.
        entries.insert(context + QStringLiteral(" | ") + source,
                       type.isEmpty() ? translation : translation + " [" + type + "]");
      }
      continue;
    }
    if (xml.name() == u"name") {
      // readElementText() also consumes the closing tag, so the loop meets no end element for
      // name, source or translation, just the one for message.
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      // Without the reset, a message that lacks a translation element would inherit the text and
      // type of the one before it.
      source.clear();
      translation.clear();
      type.clear();
    } else if (xml.name() == u"source") {
      source = xml.readElementText();
    } else if (xml.name() == u"translation") {
      // The attribute is read first because readElementText() moves the reader past the start tag
      // that carries it.
      type = xml.attributes().value(QStringLiteral("type")).toString();
      translation = xml.readElementText();
    }
  }
  return entries;
}

// Runs `command` with `env` added to this process's environment; its output
// on failure.
QString Run(const QString& program, const QStringList& arguments, const QMap<QString, QString>& env,
            const QStringList& unset = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removal comes before insertion, so a name found in both lists ends with the value from `env`.
  // systemLanguageChoosesWindow() counts on this for LANGUAGE.
  for (const QString& name : unset) environment.remove(name);
  for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
  QProcess process;
  process.setProcessEnvironment(environment);
  // Error output joins standard output, so the readAll() below returns both in the failure text.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // The limit is 60 seconds. waitForFinished() is also false when the program could not be
  // started, so that case gives the same message.
  if (!process.waitForFinished(60000)) return QStringLiteral("did not finish");
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return QString::fromUtf8(process.readAll());
  }
  // An empty string means success, and callers test for it with isEmpty().
  return {};
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this after each test and each data row, failed ones included, so English does not
  // leak into a later test.
  void cleanup() { InstallLanguage(Language::Russian); }

  // The Russian window shows the captions it showed before it had a second
  // language, string for string.
  void russianCaptionsAsBefore() {
    InstallLanguage(Language::Russian);
    const QMap<QString, QString> shown = SessionCaptions();
    const QMap<QString, QString> expected = torvelin::testing::ReadCaptionTable(kRussianCaptions);
    // With an unreadable table the first loop below would run zero times and compare nothing.
    QVERIFY(!expected.isEmpty());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      QVERIFY2(shown.contains(it.key()), qPrintable(it.key()));
      QCOMPARE(shown.value(it.key()), it.value());
    }
    // The loop above cannot notice captions that the file lacks. This one does, so a new control
    // fails here until its caption is added to the file.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
      QVERIFY2(expected.contains(it.key()), qPrintable(QStringLiteral("new: ") + it.key()));
    }
  }

  // The English window has a caption wherever the Russian one has, and no
  // Russian in any of them.
  void englishCaptionsEverywhere() {
    // The Russian side is read from the file, so a single window in a single language has to be
    // built here.
    const QMap<QString, QString> russian = torvelin::testing::ReadCaptionTable(kRussianCaptions);
    InstallLanguage(Language::English);
    const QMap<QString, QString> english = SessionCaptions();
    // QMap keeps its keys sorted, so the two lists are equal exactly when both tables name the
    // same captions.
    QCOMPARE(english.keys(), russian.keys());
    for (auto it = english.begin(); it != english.end(); ++it) {
      QVERIFY2(!it.value().contains(kCyrillic),
               qPrintable(it.key() + QStringLiteral(": ") + it.value()));
    }
    // Lack of Cyrillic alone would also accept an empty or wrong caption, so two known ones are
    // pinned. The second contains the folder fixed in SessionCaptions().
    QCOMPARE(english.value("Form1/GroupBox1 title"), QStringLiteral("Particle system"));
    QCOMPARE(english.value("Form1/SaveToTemp text"), QStringLiteral("Save BMP to /tmp/"));
  }

  // Every setting's control and every option of the export dialog explains
  // itself in the window's language, from its table's help text.
  void tooltips_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("ru") << Language::Russian;
    QTest::newRow("en") << Language::English;
  }
  void tooltips() {
    QFETCH(Language, language);
    InstallLanguage(language);
    MainForm form;
    for (const torvelin::SettingRow& row : torvelin::kSettingRows) {
      if (row.control.empty()) continue;  // not in the window
      auto* control = torvelin::testing::Control<QWidget>(form, row.control);
      const QString tip = control->toolTip();
      QVERIFY2(!tip.isEmpty(), row.control.data());
      QCOMPARE(tip.contains(kCyrillic), language == Language::Russian);
      QVERIFY2(tip[0].isUpper(), qPrintable(tip));
    }
    // The table's range and what unticking a box does are in the tip.
    QVERIFY(torvelin::testing::Control<QWidget>(form, "SpinEdit2")->toolTip().endsWith("(1..128)"));
    const QString ring = torvelin::testing::Control<QWidget>(form, "UseRing")->toolTip();
    QCOMPARE(ring, language == Language::Russian
                       ? QStringLiteral("Использовать кольцо, без галочки: кольцо не рисуется; "
                                        "искры и линии горят по-прежнему")
                       : QStringLiteral("Use ring unticked: no ring is drawn; the sparks and the "
                                        "lines still burn"));

    ExportDialog dialog(ExportChoices{}, 64, 64, 16);
    for (const torvelin::ExportOptionRow& row : torvelin::kExportOptionRows) {
      const QString tip = torvelin::testing::Control<QWidget>(dialog, row.control)->toolTip();
      QVERIFY2(!tip.isEmpty(), row.control.data());
      QCOMPARE(tip.contains(kCyrillic), language == Language::Russian);
    }
  }

  // A setting's help, and so its tooltip, the renderer's --help and the
  // page's caption, begins with the words of the caption that names its
  // control, once: the label beside a box ("X=" as "X"), a box's own text.
  void tooltipsBeginWithTheirCaptionOnce_data() { tooltips_data(); }
  void tooltipsBeginWithTheirCaptionOnce() {
    QFETCH(Language, language);
    InstallLanguage(language);
    MainForm form;
    const QMap<QString, QString> labelOfBox = {{"XSize", "Label1"},
                                               {"YSize", "Label2"},
                                               {"SpinEdit5", "Label8"},
                                               {"SpinEdit2", "Label5"},
                                               {"SpinEdit9", "Label11"},
                                               {"Zatuh", "Label4_"},
                                               {"SpinEdit1", "Label3"},
                                               {"SpinEdit3", "Label6"},
                                               {"SpinEdit4", "Label7"},
                                               {"SpinEdit6", "Label4"},
                                               {"SpinEdit7", "Label9"},
                                               {"SpinEdit8", "Label10"},
                                               {"SpinEdit10", "Label12"},
                                               {"SpinEdit11", "Label13"},
                                               {"SpinEdit12", "Label14"},
                                               {"SpinEdit13", "Label15"},
                                               {"SpinEdit14", "Label16"},
                                               {"SourceCenterX", "SourceCenterXLabel"},
                                               {"SourceCenterY", "SourceCenterYLabel"},
                                               {"SourceWidth", "SourceWidthLabel"}};
    for (const torvelin::SettingRow& row : torvelin::kSettingRows) {
      const QString name = QString::fromLatin1(row.control.data(), row.control.size());
      QString caption;
      if (row.IsNumber()) {
        QVERIFY2(labelOfBox.contains(name), qPrintable(name));
        caption = torvelin::testing::Control<QLabel>(form, labelOfBox[name])->text();
        if (caption.endsWith('=')) caption.chop(1);
      } else {
        caption = torvelin::testing::Control<QCheckBox>(form, name)->text();
      }
      const QString help = torvelin::ui::AsTooltip(torvelin::ui::TableHelp(row.help));
      QVERIFY2(help.startsWith(caption), qPrintable(caption + " / " + help));
      const QString tip = torvelin::testing::Control<QWidget>(form, name)->toolTip();
      QVERIFY2(tip.startsWith(help), qPrintable(tip));
      QVERIFY2(tip.indexOf(caption, 1) < 0, qPrintable(tip));
    }
  }

  // Every caption fits its control's width in the pinned font, in both
  // languages; ctest runs this at 100, 150 and 200 % (QT_SCALE_FACTOR).
  void captionsFit_data() { tooltips_data(); }
  void captionsFit() {
    QFETCH(Language, language);
    InstallLanguage(language);
    MainForm form;
    // fontconfig names the foundry after the family.
    QVERIFY2(QFontInfo(form.font()).family().startsWith(QStringLiteral("Nimbus Sans Narrow")),
             qPrintable(QFontInfo(form.font()).family()));
    // The window has the same size in both languages, so a longer translation has to fit its
    // control and cannot widen the window.
    QCOMPARE(form.size(), QSize(534, 457));
    // Misfits from both windows go into one list, so a single run names them all.
    QStringList misfits = torvelin::testing::CaptionsThatDoNotFit(form);
    ExportDialog dialog(ExportChoices{}, 64, 64, 16, &form);
    // The dialog is never shown, so it is given its preferred size before its widths are measured.
    dialog.adjustSize();
    misfits += torvelin::testing::CaptionsThatDoNotFit(dialog);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
  }

  // A failed file action says, in one language, what did not happen, the
  // file, and what to do.
  void fileMessages_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pattern");
    const QString missing = QStringLiteral("/nonexistent-folder/x.json");
    const QString ru = QStringLiteral("^[^A-Za-z]+: «%1»\\. [^A-Za-z]+\\.$");
    const QString en = QStringLiteral("^[^\\p{Cyrillic}]+: “%1”\\. [^\\p{Cyrillic}]+\\.$");
    for (const char* button : {"LoadPresetButton", "SavePresetButton", "LoadPaletteButton",
                               "SavePaletteButton", "ExportButton"}) {
      QTest::addRow("ru %s", button) << Language::Russian << button << ru;
      QTest::addRow("en %s", button) << Language::English << button << en;
    }
  }
  void fileMessages() {
    QFETCH(Language, language);
    QFETCH(QString, button);
    QFETCH(QString, pattern);
    InstallLanguage(language);
    torvelin::testing::WindowFixture fixture;
    const QString file = QStringLiteral("/nonexistent-folder/x.json");
    const auto choose = [&file](QWidget*, const MainForm::FileRequest&, QString*) { return file; };
    fixture.form->SetPresetFileChoosers(choose, choose);
    fixture.form->SetPaletteFileChoosers(choose, choose);
    fixture.form->SetExportDialogRunner([](ExportDialog& dialog) {
      torvelin::testing::Control<QLineEdit>(dialog, "Folder")->setText("/nonexistent-folder");
      torvelin::testing::Control<QLineEdit>(dialog, "FileName")->setText("x");
      return true;
    });
    fixture.RunPasses(1);
    fixture.Click(qPrintable(button));
    // An export into a missing folder asks whether to create it (declined
    // here), in the window's language, naming the folder.
    const bool asks = button == QStringLiteral("ExportButton");
    const QStringList& messages = asks ? fixture.questions : fixture.errors;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(fixture.errors.size(), asks ? 0 : 1);
    const QString named = asks ? QStringLiteral("/nonexistent-folder") : file;
    const QString question = language == Language::Russian
                                 ? QStringLiteral("^[^A-Za-z]+«%1»[^A-Za-z]+\\?$")
                                 : QStringLiteral("^[^\\p{Cyrillic}]+“%1”[^\\p{Cyrillic}]+\\?$");
    const QString expected = (asks ? question : pattern).arg(QRegularExpression::escape(named));
    // Everything before the library's reason, which follows on lines of its own.
    const QString message = messages[0].section(QStringLiteral("\n\n"), 0, 0);
    QVERIFY2(QRegularExpression(expected).match(message).hasMatch(),
             qPrintable(messages[0] + QStringLiteral(" / ") + expected));
  }

  // The rows spell out the precedence: --lang beats the LANGUAGE variable, which beats the
  // system's list. With nothing to go by, the answer is English.
  void chooseLanguage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("languageVariable");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("expected");  // ru, en, or the start of the error
    const QStringList none;
    const QStringList ru = {"ru-RU", "ru"};
    const QStringList de = {"de-DE"};
    QTest::newRow("system Russian") << QStringList{"torvelin"} << "" << ru << "ru";
    QTest::newRow("system German") << QStringList{"torvelin"} << "" << de << "en";
    QTest::newRow("C locale") << QStringList{"torvelin"} << "" << QStringList{"C"} << "en";
    QTest::newRow("no system list") << QStringList{"torvelin"} << "" << none << "en";
    QTest::newRow("LANGUAGE over system") << QStringList{"torvelin"} << "ru_RU:en" << de << "ru";
    // The first usable entry decides: en_GB gives English although ru follows it and the system is
    // Russian.
    QTest::newRow("LANGUAGE first entry") << QStringList{"torvelin"} << "en_GB:ru" << ru << "en";
    // Entries are separated by colons and empty ones are passed over, so "::ru" counts as "ru".
    QTest::newRow("LANGUAGE empty entries") << QStringList{"torvelin"} << "::ru" << de << "ru";
    QTest::newRow("--lang over all")
        << QStringList{"torvelin", "--lang", "en"} << "ru" << ru << "en";
    QTest::newRow("--lang=ru") << QStringList{"torvelin", "--lang=ru"} << "en" << de << "ru";
    // A bad flag is an error even though the Russian system list could have supplied an answer.
    QTest::newRow("--lang other") << QStringList{"torvelin", "--lang", "de"} << "" << ru
                                  << "torvelin: --lang takes ru or en";
    QTest::newRow("--lang without value")
        << QStringList{"torvelin", "--lang"} << "" << ru << "torvelin: --lang takes ru or en";
    QTest::newRow("unknown argument")
        << QStringList{"torvelin", "--lnag=ru"} << "" << ru << "torvelin: unknown argument";
  }
  void chooseLanguage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, languageVariable);
    QFETCH(QStringList, system);
    QFETCH(QString, expected);
    const torvelin::ui::LanguageChoice choice = ChooseLanguage(arguments, languageVariable, system);
    // Language names have two letters, so a longer expected text is the start of an error message,
    // and no language may be set then.
    if (expected.size() > 2) {
      QVERIFY(!choice.language);
      QVERIFY2(choice.error.startsWith(expected), qPrintable(choice.error));
      return;
    }
    QVERIFY2(choice.language, qPrintable(choice.error));
    QCOMPARE(LanguageName(*choice.language), expected);
  }

  // The system's language, with no flag, chooses the window's: each case
  // runs sessionLanguageWindow in a process of its own environment.
  void systemLanguageChoosesWindow_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("languageVariable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ru_RU") << "ru_RU.UTF-8"
                           << ""
                           << "ru";
    QTest::newRow("de_DE") << "de_DE.UTF-8"
                           << ""
                           << "en";
    QTest::newRow("C") << "C"
                       << ""
                       << "en";
    // This row and the next set LANGUAGE against LANG in both directions, and LANGUAGE wins each
    // time.
    QTest::newRow("LANGUAGE=ru") << "en_US.UTF-8"
                                 << "ru"
                                 << "ru";
    QTest::newRow("LANGUAGE=en") << "ru_RU.UTF-8"
                                 << "en"
                                 << "en";
  }
  void systemLanguageChoosesWindow() {
    QFETCH(QString, lang);
    QFETCH(QString, languageVariable);
    QFETCH(QString, expected);
    QMap<QString, QString> env = {{"LANG", lang}, {"TORVELIN_EXPECT_LANGUAGE", expected}};
    // LC_ALL and LC_MESSAGES outrank LANG, so values inherited from the caller would hide the
    // row's setting. LANGUAGE goes too, and returns below when the row gives one.
    QStringList unset = {"LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    if (!languageVariable.isEmpty()) env.insert("LANGUAGE", languageVariable);
    // Starts this same test program with one slot name as argument, so QTest runs that slot alone
    // in the child.
    const QString failure = Run(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("sessionLanguageWindow")}, env, unset);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }
  // Only in the process systemLanguageChoosesWindow starts.
  void sessionLanguageWindow() {
    const QString expected = qEnvironmentVariable("TORVELIN_EXPECT_LANGUAGE");
    // In an ordinary run the variable is unset and the slot is skipped, because the outcome would
    // depend on the machine's own language.
    if (expected.isEmpty()) QSKIP("run by systemLanguageChoosesWindow");
    // The argument list holds just the program name, so no flag can decide and the choice rests on
    // the environment.
    const torvelin::ui::LanguageChoice choice =
        torvelin::ui::SessionLanguage({QStringLiteral("torvelin")});
    QVERIFY(choice.language);
    InstallLanguage(*choice.language);
    MainForm form;
    QCOMPARE(
        torvelin::testing::Control<QGroupBox>(form, "GroupBox1")->title(),
        expected == "ru" ? QStringLiteral("Система частиц") : QStringLiteral("Particle system"));
  }

  // The catalogue holds an entry for every text the window translates, and
  // nothing else: scripts/update-translations, run into a scratch folder,
  // must find nothing to add or remove.
  void cataloguesComplete() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The script receives its tool and source list through variables whose values were fixed when
    // the test was built.
    const QString failure =
        Run(QStringLiteral("sh"),
            {QStringLiteral(TORVELIN_SOURCE_DIR "/scripts/update-translations"), scratch.path()},
            {{"LUPDATE", TORVELIN_LUPDATE},
             {"TORVELIN_CATALOGUE_SOURCES", TORVELIN_CATALOGUE_SOURCES}});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    for (const QString& name : {QStringLiteral("torvelin_ru.ts")}) {
      const QMap<QString, QString> committed =
          ReadCatalogue(QStringLiteral(TORVELIN_SOURCE_DIR "/ui/translations/") + name);
      const QMap<QString, QString> needed = ReadCatalogue(scratch.filePath(name));
      // An empty result would otherwise be reported as every committed entry being unused.
      QVERIFY2(!needed.isEmpty(), qPrintable(name));
      // The lists are filled completely before the checks, so a failure names all entries of its
      // kind at once.
      QStringList missing, unused, untranslated;
      for (auto it = needed.begin(); it != needed.end(); ++it) {
        // Keys consist of context and source text, so a reworded source appears twice: the new
        // wording as missing, the old one as unused.
        if (!committed.contains(it.key())) missing << it.key();
      }
      for (auto it = committed.begin(); it != committed.end(); ++it) {
        if (!needed.contains(it.key())) unused << it.key();
        // The closing bracket is the type mark added by ReadCatalogue, so a finished translation
        // must not itself end with ']'.
        if (it.value().isEmpty() || it.value().endsWith(']')) untranslated << it.key();
      }
      QVERIFY2(missing.isEmpty(), qPrintable(name + ", missing: " + missing.join("; ")));
      QVERIFY2(unused.isEmpty(), qPrintable(name + ", unused: " + unused.join("; ")));
      QVERIFY2(untranslated.isEmpty(),
               qPrintable(name + ", untranslated: " + untranslated.join("; ")));
    }
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
