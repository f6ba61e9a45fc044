#include "palettes/palette_files.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/png.h"
#include "render/frame_render.h"
#include "render/palette.h"
#include "settings/palette_text.h"
#include "settings/preset.h"
#include "tests/ui/window_fixture.h"
#include "ui/language.h"
#include "ui/main_form.h"
#include "ui/paint_box.h"
#include "ui/platform.h"

using torvelin::Bgr;
using torvelin::CustomPalette;
using torvelin::Palette;
using torvelin::PaletteKind;
using torvelin::PaletteSelection;
using torvelin::ui::MainForm;
using torvelin::ui::PaintBox;
using torvelin::ui::ToFilesystemPath;

namespace {

using torvelin::testing::Control;
using torvelin::testing::NamesFileInWindowLanguage;
using torvelin::testing::ReadFile;

// The window with its palette and preset file dialogs answered by the test.
struct Fixture : torvelin::testing::WindowFixture {
  QString openFile;
  QString saveFile;
  // The type the user picks in the save dialog, by its extension; empty
  // leaves the dialog's first entry (every palette type).
  QString pickedType;
  QStringList filters;
  QStringList folders;  // where each dialog opened

  Fixture() {
    form->SetPaletteFileChoosers(
        [this](QWidget*, const MainForm::FileRequest& request, QString* chosen) {
          filters << request.filter;
          folders << request.folder;
          if (chosen != nullptr) {
            *chosen = request.filter.split(QStringLiteral(";;")).front();
            for (const QString& entry : request.filter.split(QStringLiteral(";;"))) {
              if (!pickedType.isEmpty() && entry.endsWith("(*" + pickedType + ")")) *chosen = entry;
            }
          }
          return saveFile;
        },
        [this](QWidget*, const MainForm::FileRequest& request, QString*) {
          filters << request.filter;
          folders << request.folder;
          return openFile;
        });
    form->SetPresetFileChoosers(
        [this](QWidget*, const MainForm::FileRequest&, QString*) { return saveFile; },
        [this](QWidget*, const MainForm::FileRequest&, QString*) { return openFile; });
  }
  void Load(const QString& path) {
    openFile = path;
    Click("LoadPaletteButton");
  }
};

// True only if the whole buffer was accepted. The file is closed when out goes out of scope, so
// the data is on disk before a test lets the window read it.
bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  return out.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// Four colours, the first not black, so nothing here is a built-in palette.
const std::vector<torvelin::ColorStop> kFour = {
    {0, 16, 8, 40}, {0, 90, 20, 120}, {0, 250, 120, 30}, {0, 255, 250, 210}};

// Builds the same four colours as a file of the given kind. The text kinds are spelled out by hand
// instead of going through EncodePaletteFile, so a load test does not merely confirm that the
// library reads its own output. The first colour becomes "16 8 40" plus a tab and a label in Gpl,
// and the same three numbers alone in Pal.
std::vector<uint8_t> FileOfFour(torvelin::PaletteFileFormat format) {
  using F = torvelin::PaletteFileFormat;
  std::string text;
  switch (format) {
    case F::Gpl:
      // The name is capitalised while the test file is called "four", so the tooltip check can
      // tell a name read from the file from one taken from the path.
      text = "GIMP Palette\nName: Four\n";
      for (const auto& c : kFour) {
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + "\tcolour\n";
      }
      break;
    case F::Hex:
      for (const auto& c : kFour) text += "#" + torvelin::HexColor(c) + "\n";
      break;
    case F::Pal:
      // The third header line is the number of colours and has to change together with kFour.
      // Lines end in CR LF here, unlike the other text kinds.
      text = "JASC-PAL\r\n0100\r\n4\r\n";
      for (const auto& c : kFour) {
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + "\r\n";
      }
      break;
    case F::Png: {
      // One row of four pixels at three bytes each, so the loop below has to append exactly 12
      // bytes in red, green, blue order.
      torvelin::RgbImage strip{4, 1, 3, {}};
      for (const auto& c : kFour) strip.bytes.insert(strip.bytes.end(), {c.red, c.green, c.blue});
      return torvelin::EncodePng(strip);
    }
    // Leaves the text empty, so the result is an empty byte vector.
    case F::kCount:  // not a format
      break;
  }
  return {text.begin(), text.end()};
}

// qRgb sets alpha to 255, which makes the result directly comparable with pixels of an opaque
// grabbed image.
QRgb RgbOf(const Bgr& c) {
  return qRgb(c.red, c.green, c.blue);
}

}  // namespace

class PaletteFilesTest : public QObject {
  Q_OBJECT

 private slots:
  // The captions and messages these tests read are the Russian ones.
  void initTestCase() { torvelin::ui::InstallLanguage(torvelin::ui::Language::Russian); }

  // The new controls sit in the palette group's free space, clear of the
  // built-in buttons, with captions that fit.
  void controlsFitTheGroupsFreeSpace() {
    Fixture fixture;
    auto* group = fixture.Get<QGroupBox>("GroupBox2");
    QCOMPARE(group->geometry(), QRect(352, 152, 169, 133));
    const QList<QPushButton*> builtIn = {
        fixture.Get<QPushButton>("Button1"), fixture.Get<QPushButton>("Button2"),
        fixture.Get<QPushButton>("Button3"), fixture.Get<QPushButton>("Button5")};
    for (const char* name : {"LoadPaletteButton", "SavePaletteButton", "PalettePreview"}) {
      QWidget* widget = Control<QWidget>(*group, name);
      QCOMPARE(widget->parentWidget(), group);
      // A child's geometry is in its parent's coordinates, so it is compared with the group's
      // rect(), which starts at 0,0, and not with the group's own geometry(). The parent check
      // above is what makes this comparison valid.
      QVERIFY2(group->rect().contains(widget->geometry()), name);
      for (QPushButton* button : builtIn) {
        QVERIFY2(!button->geometry().intersects(widget->geometry()), name);
      }
    }
    for (const char* name : {"LoadPaletteButton", "SavePaletteButton"}) {
      auto* button = fixture.Get<QPushButton>(name);
      const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
      // Asks for at least 8 pixels beyond the text: a caption 60 pixels wide needs a button of 68
      // or more. The text is measured in the button's own font and in the language installed by
      // initTestCase.
      QVERIFY2(textWidth + 8 <= button->width(), name);
    }
    QVERIFY(!fixture.Get<QPushButton>("LoadPaletteButton")
                 ->geometry()
                 .intersects(fixture.Get<QPushButton>("SavePaletteButton")->geometry()));
  }

  void loadsEachKindOfFile_data() {
    QTest::addColumn<int>("format");
    // Rows come from the library's own format table, so a format added there is tested too and
    // needs a case in FileOfFour.
    for (const auto& info : torvelin::kPaletteFileFormats) {
      QTest::newRow(std::string(info.extension).c_str()) << static_cast<int>(info.format);
    }
  }
  // Applies from the next frame, shows in the strip, and the file dialog
  // offers every kind.
  void loadsEachKindOfFile() {
    QFETCH(int, format);
    const auto kind = static_cast<torvelin::PaletteFileFormat>(format);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Uses the enum value as an index, which relies on the table being in enum order.
    const std::string extension(torvelin::kPaletteFileFormats[format].extension);
    const QString path =
        folder.filePath(QStringLiteral("four") + QString::fromStdString(extension));
    QVERIFY(WriteBytes(path, FileOfFour(kind)));

    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(2);
    fixture.Load(path);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.filters.size(), 1);
    for (const auto& info : torvelin::kPaletteFileFormats) {
      QVERIFY(fixture.filters[0].contains(QStringLiteral("*") +
                                          QString::fromStdString(std::string(info.extension))));
    }
    QVERIFY(form.CurrentPalette().IsCustom());
    // The expectation takes the same two steps as an import: the bare colours are spread into
    // stops, and the stops are then expanded into the palette that is indexed by heat.
    const std::vector<torvelin::ColorStop> spread = torvelin::SpreadColors(kFour);
    QCOMPARE(form.CurrentPalette().custom->stops, spread);
    const Palette colors = torvelin::PaletteFromStops(spread);
    // Checked before another pass runs, so the running animation has to take the new palette
    // during the click itself.
    QCOMPARE(form.Animation().CurrentPalette(), colors);
    QCOMPARE(form.CurrentPreset().palette, form.CurrentPalette());

    form.RunPass();
    const torvelin::Image24& frame = form.Animation().Frame();
    torvelin::Image24 expected(frame.Width(), frame.Height());
    // Renders the engine's current heat again with the expected palette. The comparison therefore
    // holds whatever the flames look like, as long as no further pass runs between the frame and
    // this call.
    torvelin::RenderFrame(form.Animation().Engine().Heat(), colors, expected);
    QCOMPARE(frame, expected);

    // Heat 0 at the strip's left, 255 at its right, inside its dark frame.
    auto* strip = fixture.Get<PaintBox>("PalettePreview");
    const QImage shot = strip->grab().toImage();
    const int middle = shot.height() / 2;
    // Column 0 is the frame, so the colours occupy columns 1 to width - 2.
    QCOMPARE(shot.pixel(0, middle), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(1, middle), RgbOf(colors[0]));
    QCOMPARE(shot.pixel(shot.width() - 2, middle), RgbOf(colors[255]));
    // Each inner pixel has to equal some palette entry exactly, which rules out colours blended by
    // scaling or smoothing.
    for (int x = 1; x < shot.width() - 1; ++x) {
      const QRgb pixel = shot.pixel(x, middle);
      QVERIFY2(std::any_of(colors.begin(), colors.end(),
                           [pixel](const Bgr& c) { return RgbOf(c) == pixel; }),
               qPrintable(QStringLiteral("x %1").arg(x)));
    }
    // Only the Gpl file carries a name of its own; for the other kinds the file name without its
    // extension is shown.
    QCOMPARE(strip->toolTip(), kind == torvelin::PaletteFileFormat::Gpl ? QStringLiteral("Four")
                                                                        : QStringLiteral("four"));
  }

  void brokenFileChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("bad line") << "bad.gpl" << QByteArray("GIMP Palette\n0 0 0\n1 2 999\n")
                              << "line 3 \"1 2 999\": 999 is out of range";
    QTest::newRow("empty") << "empty.hex" << QByteArray() << "no colours";
    // The content starts like a different palette kind, yet the error is about PNG, so the
    // extension decides which reader is used.
    QTest::newRow("not png") << "strip.png" << QByteArray("JASC-PAL") << "not a decodable PNG";
    QTest::newRow("unknown type") << "colours.txt" << QByteArray("000000\n")
                                  << "unknown palette file type";
    // 1,048,577 bytes, one more than 1 MiB. Blank lines hold no malformed colour, so the size is
    // what has to be reported.
    QTest::newRow("too large") << "big.hex" << QByteArray((1 << 20) + 1, '\n')
                               << "larger than 1 MiB";
    QTest::newRow("missing") << "absent.gpl" << QByteArray() << "No such file or directory";
  }
  void brokenFileChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mentions);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    // This row's file is deliberately never created; its name is the marker. In the other rows the
    // block's end closes the file before the window opens it.
    if (name != QStringLiteral("absent.gpl")) {
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(bytes);
    }
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(1);
    // Selects Portal, which is not the palette a new window starts with, so a failed load that
    // fell back to the default would be noticed.
    fixture.Click("Button5");
    const QImage before = fixture.Get<PaintBox>("PalettePreview")->grab().toImage();
    fixture.Load(path);
    // What failed and the file, in the window's language; the library's
    // reason as the detail.
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY2(fixture.errors[0].startsWith(QStringLiteral("Палитра не загружена")) &&
                 NamesFileInWindowLanguage(fixture.errors[0], path),
             qPrintable(fixture.errors[0]));
    QVERIFY2(fixture.errorDetails[0].contains(mentions), qPrintable(fixture.errorDetails[0]));
    QCOMPARE(form.CurrentPalette(), PaletteSelection(PaletteKind::Portal));
    QCOMPARE(form.Animation().CurrentPalette(), torvelin::MakePalette(PaletteKind::Portal));
    QCOMPARE(fixture.Get<PaintBox>("PalettePreview")->grab().toImage(), before);
  }

  // The palette in use goes out as a file, by extension (.gpl without one),
  // and loads back into another window as the same colours.
  void savesThePaletteAndLoadsItBack() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture source;
    source.RunPasses(1);
    source.Click("Button2");
    // No extension here: the file is expected on disk as electra.gpl.
    source.saveFile = folder.filePath("electra");
    source.Click("SavePaletteButton");
    source.saveFile = folder.filePath("electra.png");
    source.Click("SavePaletteButton");
    QCOMPARE(source.errors, QStringList{});
    const Palette electra = torvelin::MakePalette(PaletteKind::Electra);
    // The name passed in has to match the saved file's base name, since the files are compared
    // byte for byte.
    const std::vector<uint8_t> gpl =
        torvelin::EncodePaletteFile(electra, torvelin::PaletteFileFormat::Gpl, "electra");
    QCOMPARE(
        ReadFile(folder.filePath("electra.gpl")),
        QByteArray(reinterpret_cast<const char*>(gpl.data()), static_cast<qsizetype>(gpl.size())));

    for (const char* name : {"electra.gpl", "electra.png"}) {
      // A new window starts with the Fire palette, so Electra's colours can only have come from
      // the file.
      Fixture target;
      target.RunPasses(1);
      target.Load(folder.filePath(QString::fromLatin1(name)));
      QCOMPARE(target.errors, QStringList{});
      QCOMPARE(target.form->Animation().CurrentPalette(), electra);
    }

    source.saveFile = folder.filePath("electra.act");
    source.Click("SavePaletteButton");
    // The list was empty after the two good saves, so this single error belongs to the .act
    // attempt.
    QCOMPARE(source.errors.size(), 1);
    QVERIFY2(NamesFileInWindowLanguage(source.errors[0], source.saveFile),
             qPrintable(source.errors[0]));
    QVERIFY2(source.errorDetails[0].contains(QStringLiteral("unknown palette file type")),
             qPrintable(source.errorDetails[0]));
    QVERIFY(!QFile::exists(folder.filePath("electra.act")));
  }

  // A file that cannot be written is reported in the window's language with
  // the file, the library's reason as the detail, and nothing left behind.
  void failedSaveIsReported_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("mentions");
    // A crossfade longer than the cycle would save a preset that cannot render.
    QTest::addColumn<bool>("loopOutrunsCycle");
    // The folder "missing" is never created, so opening the target fails. The empty listing at the
    // end of the test also shows that saving does not create it.
    QTest::newRow("preset into a missing folder")
        << "SavePresetButton"
        << "missing/mine.json" << QStringLiteral("Пресет не сохранён") << "Cannot create file"
        << false;
    QTest::newRow("preset whose crossfade outruns its cycle")
        << "SavePresetButton"
        << "mine.json" << QStringLiteral("Пресет не сохранён") << "does not fit a cycle" << true;
    QTest::newRow("palette into a missing folder")
        << "SavePaletteButton"
        << "missing/mine.gpl" << QStringLiteral("Палитра не сохранена") << "Cannot create file"
        << false;
    QTest::newRow("palette of an unknown type")
        << "SavePaletteButton"
        << "mine.act" << QStringLiteral("Палитра не сохранена") << "unknown palette file type"
        << false;
  }
  void failedSaveIsReported() {
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, heading);
    QFETCH(QString, mentions);
    QFETCH(bool, loopOutrunsCycle);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(1);
    // A crossfade of 8 against a cycle of 4 frames. Applying it to the form raises no error, since
    // the count below allows only the one from the save.
    if (loopOutrunsCycle) {
      torvelin::Preset preset = fixture.form->CurrentPreset();
      preset.settings.frames = 4;
      preset.loop = {torvelin::LoopMode::Crossfade, 8};
      fixture.form->ApplyPreset(preset);
    }
    fixture.saveFile = folder.filePath(file);
    fixture.Click(qPrintable(button));
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY2(fixture.errors[0].startsWith(heading) &&
                 NamesFileInWindowLanguage(fixture.errors[0], fixture.saveFile),
             qPrintable(fixture.errors[0]));
    QVERIFY2(fixture.errorDetails[0].contains(mentions), qPrintable(fixture.errorDetails[0]));
    // Hidden entries are listed as well, so a leftover temporary file would fail the check even if
    // its name starts with a dot.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
  }

  // A preset carries the palette inline; loading it in a fresh window
  // brings the same colours back.
  void presetCarriesAnImportedPalette() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString palettePath = folder.filePath("four.hex");
    QVERIFY(WriteBytes(palettePath, FileOfFour(torvelin::PaletteFileFormat::Hex)));
    Fixture source;
    source.RunPasses(1);
    source.Load(palettePath);
    source.saveFile = folder.filePath("mine.json");
    source.Click("SavePresetButton");
    QCOMPARE(source.errors, QStringList{});
    // Reads the file through the library without a window, so a fault in saving is told apart from
    // one in loading.
    const torvelin::Preset saved = torvelin::LoadPreset(ToFilesystemPath(source.saveFile));
    QCOMPARE(saved.palette, source.form->CurrentPalette());

    Fixture target;
    target.RunPasses(1);
    // This window is never given the .hex file, so the colours have to come from the preset
    // itself.
    target.openFile = source.saveFile;
    target.Click("LoadPresetButton");
    QCOMPARE(target.errors, QStringList{});
    QCOMPARE(target.form->CurrentPalette(), source.form->CurrentPalette());
    QCOMPARE(target.form->Animation().CurrentPalette(), source.form->Animation().CurrentPalette());
    QCOMPARE(target.Get<PaintBox>("PalettePreview")->grab().toImage(),
             source.Get<PaintBox>("PalettePreview")->grab().toImage());
  }

  // A palette chosen before the first frame is the one the animation starts with.
  void paletteChosenBeforeTheFirstFrameStays() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("four.pal");
    QVERIFY(WriteBytes(path, FileOfFour(torvelin::PaletteFileFormat::Pal)));
    Fixture fixture;
    // Confirms that the load really happens before an animation exists. The animation is only
    // examined after the first pass has started it.
    QVERIFY(!fixture.form->AnimationStarted());
    fixture.Load(path);
    fixture.RunPasses(1);
    QVERIFY(fixture.form->CurrentPalette().IsCustom());
    QCOMPARE(fixture.form->Animation().CurrentPalette(),
             torvelin::PaletteFromStops(torvelin::SpreadColors(kFour)));
  }

  // A name typed without extension is saved as the type picked in the
  // dialog, each type read back by its own reader; the next dialog opens in
  // the folder of the last.
  void savesTheTypePickedInTheDialog_data() {
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("written");
    for (const torvelin::PaletteFileInfo& info : torvelin::kPaletteFileFormats) {
      const QString extension =
          QString::fromLatin1(info.extension.data(), static_cast<qsizetype>(info.extension.size()));
      QTest::newRow(qPrintable(extension)) << extension << extension;
    }
    QTest::newRow("every palette type") << QString() << ".gpl";
  }
  void savesTheTypePickedInTheDialog() {
    QFETCH(QString, picked);
    QFETCH(QString, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(1);
    fixture.Click("Button2");  // Electra
    fixture.saveFile = folder.filePath("typed");
    fixture.pickedType = picked;
    fixture.Click("SavePaletteButton");
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"typed" + written});
    // The file is of its type: its own reader takes it and gives the colours back.
    Fixture target;
    target.RunPasses(1);
    target.Load(folder.filePath("typed" + written));
    QCOMPARE(target.errors, QStringList{});
    QCOMPARE(target.form->Animation().CurrentPalette(),
             torvelin::MakePalette(PaletteKind::Electra));
    fixture.openFile = QString();
    fixture.Click("LoadPaletteButton");
    QCOMPARE(fixture.folders.back(), QDir(folder.path()).absolutePath());
  }

  void cancelledDialogsDoNothing() {
    Fixture fixture;
    fixture.RunPasses(1);
    fixture.Click("LoadPaletteButton");
    fixture.Click("SavePaletteButton");
    // Both dialogs must have been opened; otherwise the checks below would pass even if the clicks
    // had done nothing. Both paths were left empty, and Fire is the palette the window started
    // with.
    QCOMPARE(fixture.filters.size(), 2);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.form->CurrentPalette(), PaletteSelection(PaletteKind::Fire));
  }
};

// Supplies main() with an application object, which widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PaletteFilesTest)
#include "palette_files_test.moc"
