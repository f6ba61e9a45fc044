#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "export/export_formats.h"
#include "export/exporter.h"
#include "export/sheet.h"
#include "formats/bmp.h"
#include "render/frame_render.h"
#include "render/palette.h"
#include "session/session.h"
#include "settings/effect_settings.h"
#include "settings/frame_time.h"
#include "settings/preset.h"
#include "tests/support/sample_presets.h"
#include "tests/ui/window_fixture.h"
#include "ui/export_dialog.h"
#include "ui/language.h"
#include "ui/main_form.h"
#include "ui/platform.h"
#include "ui/spin_edit.h"
#include "ui/table_texts.h"

using torvelin::EffectSettings;
using torvelin::ExportFormat;
using torvelin::ExportOptions;
using torvelin::PaletteKind;
using torvelin::Preset;
using torvelin::SheetLayout;
using torvelin::ui::ExportChoices;
using torvelin::ui::ExportDialog;
using torvelin::ui::MainForm;
using torvelin::ui::SpinEdit;

// Lets both types be columns of a test table, since addColumn and QFETCH identify a column's type
// by its metatype. The macro specialises a Qt template, so it stands at global scope with fully
// qualified names.
Q_DECLARE_METATYPE(torvelin::ExportOptions)
Q_DECLARE_METATYPE(torvelin::ExportFormat)

namespace {

using torvelin::testing::Control;
using torvelin::testing::NamesFileInWindowLanguage;
using torvelin::testing::ReadFile;

// Sets every control of the dialog to `choices`, as the user would.
void Fill(ExportDialog& dialog, const ExportChoices& choices) {
  // The loop mode and the size limit are not set here: they stay as the dialog opened with them. A
  // test that cares about either has to work its control itself.
  const ExportOptions& o = choices.options;
  auto* format = Control<QComboBox>(dialog, "Format");
  // An entry is found by the enum value stored as its data, not by its position, so the order of
  // the list does not matter here. An unknown value gives index -1, which selects nothing.
  format->setCurrentIndex(format->findData(static_cast<int>(o.format)));
  auto* layout = Control<QComboBox>(dialog, "Layout");
  layout->setCurrentIndex(layout->findData(static_cast<int>(o.layout)));
  // A spin box bounds what it is given to its own range, and it takes a value from code even while
  // disabled. So options that do not apply to the chosen format are filled in as well, and the
  // dialog has to drop them itself.
  Control<QSpinBox>(dialog, "Columns")->setValue(o.columns);
  Control<QSpinBox>(dialog, "Spacing")->setValue(o.spacing);
  Control<QSpinBox>(dialog, "Border")->setValue(o.border);
  Control<QSpinBox>(dialog, "Scale")->setValue(o.scale);
  Control<QCheckBox>(dialog, "Transparent")->setChecked(o.transparent);
  Control<QCheckBox>(dialog, "Json")->setChecked(o.json);
  Control<QSpinBox>(dialog, "Extrude")->setValue(o.extrude);
  Control<QCheckBox>(dialog, "PowerOfTwo")->setChecked(o.powerOfTwo);
  Control<QCheckBox>(dialog, "Indexed")->setChecked(o.indexed);
  Control<QSpinBox>(dialog, "Cycle")->setValue(choices.cycle);
  Control<QSpinBox>(dialog, "FramesPerSecond")->setValue(choices.framesPerSecond);
  Control<QLineEdit>(dialog, "Folder")->setText(choices.folder);
  Control<QLineEdit>(dialog, "FileName")->setText(choices.name);
}

// The window with its file and export dialogs handled by the test too.
struct Fixture : torvelin::testing::WindowFixture {
  // The path both choosers answer with, for saving and for loading. Left empty, it stands for a
  // user who cancelled the file dialog.
  QString presetFile;
  // Counts the calls of either chooser, so a test can tell a cancelled dialog from one that was
  // not opened at all.
  int fileDialogs = 0;

  Fixture() {
    const auto chooser = [this](QWidget*, const MainForm::FileRequest& request, QString*) {
      ++fileDialogs;
      return request.filter.contains("*.json") ? presetFile : QString();
    };
    form->SetPresetFileChoosers(chooser, chooser);
  }
  // Clicks the export button and accepts the dialog with `choices`.
  void Export(const ExportChoices& choices) {
    form->SetExportDialogRunner([&choices](ExportDialog& dialog) {
      Fill(dialog, choices);
      return true;
    });
    Click("ExportButton");
  }
};

// string() gives the path as narrow characters, and decodeName turns those into a QString by the
// rule Qt applies to file names. The result can be handed to QFileInfo and ReadFile.
QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(path.string().c_str());
}

// What two engine states are compared by. The generator state is part of it because random numbers
// drawn behind the animation's back may leave the heat as it is and only show in later frames.
struct Snapshot {
  int32_t frame;
  uint32_t randSeed;
  std::vector<uint8_t> heat;
  // Compares member by member, the heat cell by cell, so one differing cell makes two snapshots
  // unequal.
  bool operator==(const Snapshot&) const = default;
};
// Copies the cells rather than keeping a reference, so the snapshot stays as it was while the
// engine runs on.
Snapshot Take(const MainForm& form) {
  const torvelin::FireEngine& engine = form.Animation().Engine();
  return {engine.Frame(), engine.GeneratorState(),
          std::vector<uint8_t>(engine.Heat().Cells().begin(), engine.Heat().Cells().end())};
}

// Every setting the window can take away from its default: all but the
// field size, which the window keeps.
Preset Unusual() {
  // The field size goes back to the default because loading does not change the window's field.
  // With another size here, a comparison with CurrentPreset() would fail although everything else
  // had been applied.
  Preset preset = torvelin::testing::EverySettingChanged();
  preset.settings.fieldWidth = EffectSettings{}.fieldWidth;
  preset.settings.fieldHeight = EffectSettings{}.fieldHeight;
  return preset;
}

// The text of every control that holds a setting, in the settings table's
// order.
QStringList ControlTexts(const MainForm& form) {
  // Number boxes give their raw text, not the parsed value, so the comparison also catches a box
  // left showing something other than the setting behind it. Two lists can be compared entry by
  // entry because both follow the same table and skip the same rows.
  QStringList texts;
  for (const torvelin::SettingRow& row : torvelin::kSettingRows) {
    if (row.control.empty()) continue;  // not in the window
    if (row.IsNumber()) {
      texts << Control<SpinEdit>(form, row.control)->Text();
    } else {
      texts << (Control<QCheckBox>(form, row.control)->isChecked() ? "on" : "off");
    }
  }
  return texts;
}

}  // namespace

class ExportPresetsTest : public QObject {
  Q_OBJECT

 private slots:
  // The captions and messages these tests read are the Russian ones.
  void initTestCase() { torvelin::ui::InstallLanguage(torvelin::ui::Language::Russian); }

  void newButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("export") << "ExportButton"
                            << "Экспорт…";
    QTest::newRow("save preset") << "SavePresetButton"
                                 << "Сохранить пресет…";
    QTest::newRow("load preset") << "LoadPresetButton"
                                 << "Загрузить пресет…";
  }
  // Below the save button, inside the window, clear of every other control.
  void newButtons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    MainForm form;
    auto* button = Control<QPushButton>(form, name);
    // geometry() is relative to the parent widget. Only as a direct child of the form can the
    // button's rectangle be compared with the form's own area and with its other children.
    QCOMPARE(button->parentWidget(), &form);
    QCOMPARE(button->text(), caption);
    QVERIFY(button->isEnabled());
    const QRect place = button->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the first free row is one further
    // down: a button at y 10 with height 20 has bottom 29, and the next one may start at 30.
    QVERIFY(place.top() >= Control<QPushButton>(form, "SaveToTemp")->geometry().bottom() + 1);
    QVERIFY(QRect(QPoint(0, 0), form.size()).contains(place));
    // Deeper widgets are left out because their geometry is relative to another parent. Rectangles
    // that merely touch do not intersect, so controls may stand edge to edge.
    for (QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == button) continue;
      QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
    }
  }

  void gifDelayText_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("expected");
    // A GIF stores its delay in whole hundredths of a second, so only rates that divide 100 are
    // kept exactly. 100 % 20 is 0 and the text ends with the delay; 100 % 15 is 10, so the rate
    // the file really plays at, 100 / delay to one decimal, is added. The delay itself is taken
    // from GifDelayCentiseconds and not checked here.
    for (int fps : {1, 15, 20, 24, 60}) {
      const int delay = torvelin::GifDelayCentiseconds(fps);
      QString text = QStringLiteral("%1 fps → %2/100 с").arg(fps).arg(delay);
      if (100 % fps != 0) text += QStringLiteral(" (%1 fps в GIF)").arg(100.0 / delay, 0, 'f', 1);
      QTest::newRow(qPrintable(QString::number(fps))) << fps << text;
    }
  }
  void gifDelayText() {
    QFETCH(int, fps);
    QFETCH(QString, expected);
    QCOMPARE(torvelin::ui::GifDelayText(fps), expected);
    ExportChoices choices;
    choices.framesPerSecond = fps;
    // After the choices come the width and height of a frame and the number of frames. The label
    // must show the very text of GifDelayText, so the function and the dialog cannot drift apart.
    ExportDialog dialog(choices, 64, 64, 16);
    QCOMPARE(Control<QLabel>(dialog, "GifDelay")->text(), expected);
  }

  // The rate box holds what the effect's frame rate may be.
  void dialogRateRange() {
    ExportChoices choices;
    // A rate above the range, to see that the dialog bounds what it is opened with: the last check
    // expects the maximum back, not 500. The limits come from RangeOf, so the test follows a
    // change of the range.
    choices.framesPerSecond = 500;
    ExportDialog dialog(choices, 64, 64, 16);
    auto* rate = Control<QSpinBox>(dialog, "FramesPerSecond");
    const torvelin::SettingRange range = torvelin::RangeOf(&EffectSettings::framesPerSecond);
    QCOMPARE(rate->minimum(), range.min);
    QCOMPARE(rate->maximum(), range.max);
    QCOMPARE(dialog.Choices().framesPerSecond, range.max);
  }

  void dialogPreview_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::newRow("strip") << ExportOptions{};
    QTest::newRow("vertical, border")
        << ExportOptions{.layout = SheetLayout::Vertical, .border = 3};
    QTest::newRow("grid, spacing, scale")
        << ExportOptions{.layout = SheetLayout::Grid, .columns = 5, .spacing = 2, .scale = 3};
    // Columns are left at their default, which makes the grid choose their number itself.
    QTest::newRow("most square grid, extruded, power of two") << ExportOptions{
        .layout = SheetLayout::Grid, .spacing = 1, .extrude = 2, .powerOfTwo = true};
  }
  void dialogPreview() {
    QFETCH(ExportOptions, options);
    ExportChoices choices;
    choices.options = options;
    // Width and height differ, so swapping them would show in the size. Thirteen frames do not
    // fill a grid of five columns either: the rows hold 5, 5 and 3, so the sheet has to be sized
    // for a row that is partly empty.
    ExportDialog dialog(choices, 64, 48, 13);
    auto* preview = Control<QLabel>(dialog, "Preview");
    // The expected size comes from the library's own geometry, so this test checks that the label
    // shows and follows it, not that the geometry is right.
    const auto sheet = torvelin::ComputeSheetGeometry(64, 48, 13, options);
    const QString size = QStringLiteral("%1 × %2").arg(sheet.width).arg(sheet.height);
    QVERIFY2(preview->text().contains(size), qPrintable(preview->text()));
    QVERIFY(preview->text().contains("fire.png"));
    // The preview follows the choices as they change.
    Control<QSpinBox>(dialog, "Scale")->setValue(options.scale + 1);
    ExportOptions bigger = options;
    bigger.scale += 1;
    const auto scaled = torvelin::ComputeSheetGeometry(64, 48, 13, bigger);
    QVERIFY(
        preview->text().contains(QStringLiteral("%1 × %2").arg(scaled.width).arg(scaled.height)));
    // Changing one box must not disturb the others: the remaining options have to come back as the
    // dialog was given them.
    QCOMPARE(dialog.Choices().options.scale, bigger.scale);
    QCOMPARE(dialog.Choices().options.columns, options.columns);
    QCOMPARE(dialog.Choices().options.extrude, options.extrude);
    QCOMPARE(dialog.Choices().options.powerOfTwo, options.powerOfTwo);
  }

  // Before exporting, the preview says why a sheet above the limit (4096 by
  // default) is refused, in the dialog's words with the option's caption,
  // and warns of a side above 4096 once the limit is raised; OK is disabled
  // exactly while the sheet is refused.
  void dialogPreviewShowsTheSizeGuard() {
    ExportChoices choices;
    choices.options.scale = 2;
    choices.folder = QDir::tempPath();
    ExportDialog dialog(choices, 64, 64, 128);
    auto* preview = Control<QLabel>(dialog, "Preview");
    auto* ok = Control<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok);
    const QString refused = QStringLiteral(
        "Лист 16384 × 128 пикселей: сторона больше предела 4096 («Предел стороны листа, "
        "пикс.»). Выберите раскладку сеткой, меньший масштаб или больший предел.");
    QVERIFY2(preview->text().startsWith(refused), qPrintable(preview->text()));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(dialog.Refusal(), refused);
    Control<QSpinBox>(dialog, "MaxSize")->setValue(16384);
    QVERIFY2(preview->text().startsWith(QStringLiteral("Лист 16384 × 128 пикселей")) &&
                 preview->text().contains(QStringLiteral("Внимание: сторона больше 4096 пикселей")),
             qPrintable(preview->text()));
    QVERIFY(ok->isEnabled());
    Control<QSpinBox>(dialog, "Scale")->setValue(4);
    QVERIFY2(preview->text().startsWith(
                 QStringLiteral("Лист 32768 × 256 пикселей: сторона больше предела 16384")),
             qPrintable(preview->text()));
    QVERIFY(!ok->isEnabled());
    Control<QComboBox>(dialog, "Layout")
        ->setCurrentIndex(
            Control<QComboBox>(dialog, "Layout")->findData(static_cast<int>(SheetLayout::Grid)));
    QCOMPARE(Control<QSpinBox>(dialog, "Columns")->text(), QStringLiteral("авто"));
    QVERIFY2(preview->text().startsWith(QStringLiteral("Лист 3072 × 2816 пикселей")) &&
                 !preview->text().contains(QStringLiteral("Внимание")),
             qPrintable(preview->text()));
    QVERIFY(ok->isEnabled());
  }

  // The format and layout lists are the export tables', in their order, in
  // the window's language.
  void dialogListsFormatsAndLayouts() {
    ExportDialog dialog(ExportChoices{}, 64, 64, 16);
    auto* format = Control<QComboBox>(dialog, "Format");
    // The counts are compared first, which keeps the table index in the loop below in range.
    QCOMPARE(format->count(), static_cast<int>(std::size(torvelin::kExportFormats)));
    for (int i = 0; i < format->count(); ++i) {
      const torvelin::FormatInfo& info = torvelin::kExportFormats[i];
      QCOMPARE(format->itemText(i), torvelin::ui::TableCaption(info.caption));
      // The data of an entry is the enum value as an int. `Fill` finds entries by it, so a change
      // in how it is stored would break the tests that go through `Fill`.
      QCOMPARE(format->itemData(i).toInt(), static_cast<int>(info.format));
    }
    auto* layout = Control<QComboBox>(dialog, "Layout");
    QCOMPARE(layout->count(), static_cast<int>(std::size(torvelin::kSheetLayouts)));
    for (int i = 0; i < layout->count(); ++i) {
      const torvelin::LayoutInfo& info = torvelin::kSheetLayouts[i];
      QCOMPARE(layout->itemText(i), torvelin::ui::TableCaption(info.caption));
      QCOMPARE(layout->itemData(i).toInt(), static_cast<int>(info.layout));
    }
  }

  // Which options apply to each format, its file name and what the preview
  // describes. Layout, columns, spacing and border only shape a sheet; BMP
  // has no alpha; a GIF has no sheet metadata.
  void dialogOptionsFollowFormat_data() {
    // Extrusion has no column of its own because it follows `sheet`, as spacing and border do.
    // Power of two has one, since it applies to separate PNG frames too, where there is no sheet.
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("transparency");
    QTest::addColumn<bool>("metadata");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<bool>("powerOfTwo");
    QTest::addColumn<QString>("file");
    QTest::newRow("bmp") << ExportFormat::Bmp << true << false << true << false << true
                         << "fire.bmp";
    QTest::newRow("png") << ExportFormat::Png << true << true << true << true << true << "fire.png";
    QTest::newRow("png-frames") << ExportFormat::PngFrames << false << true << true << true << true
                                << "fire_00.png … fire_15.png";
    QTest::newRow("gif") << ExportFormat::Gif << false << true << false << false << false
                         << "fire.gif";
  }
  void dialogOptionsFollowFormat() {
    QFETCH(ExportFormat, format);
    QFETCH(bool, sheet);
    QFETCH(bool, transparency);
    QFETCH(bool, metadata);
    QFETCH(bool, indexed);
    QFETCH(bool, powerOfTwo);
    QFETCH(QString, file);
    // Both layouts are tried because the columns box depends on two things: it is enabled only for
    // a sheet laid out as a grid, and stays disabled for a GIF even when the grid is chosen.
    for (const SheetLayout layout : {SheetLayout::Strip, SheetLayout::Grid}) {
      ExportChoices choices;
      // Each option that some format rejects is switched on, so a false or zero read back below
      // comes from the dialog dropping it and not from a default.
      choices.options = {.format = format,
                         .layout = layout,
                         .transparent = true,
                         .json = true,
                         .extrude = 1,
                         .powerOfTwo = true,
                         .indexed = true};
      choices.folder = QStringLiteral("out");
      ExportDialog dialog(choices, 64, 64, 16);
      QCOMPARE(Control<QComboBox>(dialog, "Layout")->isEnabled(), sheet);
      QCOMPARE(Control<QSpinBox>(dialog, "Columns")->isEnabled(),
               sheet && layout == SheetLayout::Grid);
      QCOMPARE(Control<QSpinBox>(dialog, "Spacing")->isEnabled(), sheet);
      QCOMPARE(Control<QSpinBox>(dialog, "Border")->isEnabled(), sheet);
      QVERIFY(Control<QSpinBox>(dialog, "Scale")->isEnabled());
      QCOMPARE(Control<QCheckBox>(dialog, "Transparent")->isEnabled(), transparency);
      QCOMPARE(Control<QCheckBox>(dialog, "Json")->isEnabled(), metadata);
      // Options that do not apply are not chosen, whatever the boxes show.
      const ExportChoices chosen = dialog.Choices();
      QCOMPARE(chosen.options.transparent, transparency);
      QCOMPARE(chosen.options.json, metadata);
      QCOMPARE(Control<QSpinBox>(dialog, "Extrude")->isEnabled(), sheet);
      // One pixel of extrusion was asked for, and it comes back as 0 where there is no sheet. The
      // caller of Choices() can therefore use the options without testing the format again.
      QCOMPARE(chosen.options.extrude, sheet ? 1 : 0);
      QCOMPARE(Control<QCheckBox>(dialog, "Indexed")->isEnabled(), indexed);
      QCOMPARE(chosen.options.indexed, indexed);
      QCOMPARE(Control<QCheckBox>(dialog, "PowerOfTwo")->isEnabled(), powerOfTwo);
      QCOMPARE(chosen.options.powerOfTwo, powerOfTwo);
      const QString preview = Control<QLabel>(dialog, "Preview")->text();
      // The file name has to be the last line of the preview, after a line break, not just occur
      // somewhere in it. Sixteen frames are numbered from 00 to 15, two digits each.
      QVERIFY2(preview.endsWith("\n" + file), qPrintable(preview));
      // A sheet's preview opens with the word for a sheet, the others with the number of frames
      // and the size of each. Power of two is on in both cases and leaves the frames at 64 x 64,
      // since 64 is a power of two already.
      QVERIFY2(preview.startsWith(sheet ? "Лист " : "Кадров: 16, каждый 64 × 64"),
               qPrintable(preview));
    }
  }

  void outputPathTakesExtensionOnce_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("bmp added") << ExportFormat::Bmp << "loop"
                               << "loop.bmp";
    // The extension is recognised whatever its case, and the name keeps the spelling that was
    // typed.
    QTest::newRow("gif kept") << ExportFormat::Gif << "loop.GIF"
                              << "loop.GIF";
    // Another format's extension counts as part of the name, so the right one is added after it
    // instead of replacing it.
    QTest::newRow("png after another") << ExportFormat::Png << "loop.gif"
                                       << "loop.gif.png";
    // For separate frames the path is still the plain name with its extension; the frame numbers
    // are not part of it.
    QTest::newRow("frames pattern") << ExportFormat::PngFrames << "loop"
                                    << "loop.png";
  }
  void outputPathTakesExtensionOnce() {
    QFETCH(ExportFormat, format);
    QFETCH(QString, name);
    QFETCH(QString, file);
    ExportChoices choices;
    choices.options.format = format;
    choices.folder = QStringLiteral("/some/where");
    choices.name = name;
    QCOMPARE(torvelin::ui::ExportOutputPath(choices), "/some/where/" + file);
  }

  // Each format and option from the window writes exactly the files the
  // renderer's code path writes for the same settings, and the live
  // animation goes on as if nothing had happened.
  void exportEqualsRenderer_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::addColumn<int>("fps");
    QTest::newRow("bmp strip") << ExportOptions{.format = ExportFormat::Bmp} << 15;
    QTest::newRow("png grid, spacing, border, scale, json, 12 fps")
        << ExportOptions{.format = ExportFormat::Png,
                         .layout = SheetLayout::Grid,
                         .columns = 3,
                         .spacing = 2,
                         .border = 1,
                         .scale = 2,
                         .json = true}
        << 12;
    QTest::newRow("png frames, transparent")
        << ExportOptions{.format = ExportFormat::PngFrames, .transparent = true} << 15;
    QTest::newRow("gif, 20 fps") << ExportOptions{.format = ExportFormat::Gif, .scale = 2} << 20;
  }
  void exportEqualsRenderer() {
    QFETCH(ExportOptions, options);
    QFETCH(int, fps);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QDir(folder.path()).mkdir("window");
    QDir(folder.path()).mkdir("renderer");

    Fixture fixture;
    // The twin goes through the same steps but does not export. It shows what the animation would
    // have done undisturbed, which a snapshot taken before the export cannot tell for the passes
    // that follow.
    Fixture twin;
    for (Fixture* f : {&fixture, &twin}) {
      f->Get<QCheckBox>("ClearBitm")->click();
      f->Get<SpinEdit>("SpinEdit5")->SetValue(4321);
      f->Get<SpinEdit>("SpinEdit2")->SetValue(6);
      f->Get<SpinEdit>("SpinEdit14")->SetValue(55);
      f->RunPasses(4);
      f->Click("Button5");
      f->RunPasses(1);
    }
    MainForm& form = *fixture.form;
    // Taken before the export and compared right after it, so a change made by the export is seen
    // before further passes can blur it.
    const Snapshot before = Take(form);
    ExportChoices choices;
    choices.options = options;
    choices.framesPerSecond = fps;
    choices.folder = folder.filePath("window");
    choices.name = "loop";
    fixture.Export(choices);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes.size(), 1);
    QVERIFY(Take(form) == before);

    // The window renders with the palette it is in after the steps above, so the reference has to
    // name that one. A change to those steps may need a change here.
    const auto palette = torvelin::MakePalette(PaletteKind::Portal);
    // += on a path appends characters, where /= would add a folder level: renderer/loop and .png
    // give renderer/loop.png. The reference goes to a folder of its own, so neither side
    // overwrites the other's files.
    const std::filesystem::path reference =
        torvelin::ui::ToFilesystemPath(folder.filePath("renderer/loop")) +=
        torvelin::InfoOf(options.format).extension;
    // The last argument is the cycle to render. The test leaves choices.cycle alone, so this 2 has
    // to stay equal to that member's default.
    torvelin::CycleFrames cycle =
        torvelin::RenderCycleFrames(form.Animation().Settings(), palette, 2);
    // The window exports at the rate accepted in the dialog, so the reference gets the same rate
    // before it is written.
    cycle.framesPerSecond = fps;
    const auto expected = torvelin::ExportCycle(cycle, options, reference);
    // With equal counts, and each expected file found below, the window cannot have written
    // anything extra. The cast is there because Qt's sizes are signed and the vector's are not.
    QCOMPARE(QDir(folder.filePath("window")).entryList(QDir::Files).size(),
             static_cast<qsizetype>(expected.size()));
    for (const auto& file : expected) {
      const QString name = QFileInfo(FromPath(file.path)).fileName();
      // The note has to name each file when there are up to four; with more it may leave names
      // out, so longer lists pass without being looked for.
      QVERIFY2(fixture.notes[0].contains(name) || expected.size() > 4, qPrintable(name));
      const QByteArray written = ReadFile(folder.filePath("window/" + name));
      // Two empty reads would compare equal, so an empty result is ruled out before the contents
      // are compared.
      QVERIFY2(!written.isEmpty(), qPrintable(name));
      QVERIFY2(written == ReadFile(FromPath(file.path)), qPrintable(name));
    }

    // The animation carries on exactly as in a window that never exported.
    fixture.RunPasses(9);
    twin.RunPasses(9);
    QVERIFY(Take(form) == Take(*twin.form));
    // The snapshots compare the engines' state; this compares the rendered pixels, which also
    // depend on the palette.
    QCOMPARE(form.Animation().Frame(), twin.form->Animation().Frame());
  }

  // Whatever the live animation went through, an export writes the cycle
  // asked for of a fresh start, as torvelin-render does with the same
  // settings: without the full clear, the save button's next cycle differs.
  void exportIsTheAskedCycleOfAFreshStart() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.Get<SpinEdit>("SpinEdit2")->SetValue(7);
    fixture.Get<QCheckBox>("Diffusion")->click();
    // Gives the live animation a past of its own. If any of it reached the export, the file would
    // differ from the reference, which is rendered from the settings alone.
    fixture.RunPasses(10);
    const struct {
      int cycle;
      const char* name;
    } cases[] = {{2, "second"}, {5, "fifth"}};
    for (const auto& c : cases) {
      ExportChoices choices;
      choices.options.format = ExportFormat::Bmp;
      choices.folder = folder.path();
      choices.name = c.name;
      choices.cycle = c.cycle;
      fixture.Export(choices);
      QCOMPARE(fixture.errors, QStringList{});
      const torvelin::Image24 expected = torvelin::RenderCycleStrip(
          form.Animation().Settings(), torvelin::MakePalette(PaletteKind::Fire), c.cycle);
      const std::vector<uint8_t> bytes = torvelin::EncodeBmp(expected);
      const QByteArray exported = ReadFile(folder.filePath(QString::fromLatin1(c.name) + ".bmp"));
      // A byte-for-byte comparison with the encoded reference, header included. The QByteArray
      // takes its own copy of the vector's bytes.
      QVERIFY2(exported == QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size())),
               c.name);
    }
    // The next dialog starts from the cycle last exported.
    QCOMPARE(form.LastExportChoices().cycle, 5);

    auto* save = fixture.Get<QPushButton>("SaveToTemp");
    // The save folder is given in native form and with a trailing separator.
    form.SetSaveFolder(QDir::toNativeSeparators(folder.path()) + QDir::separator());
    save->click();
    // Saving goes on over the following passes, and the button stays disabled meanwhile, so its
    // state tells when the file is done. The bound of 21 passes ends the loop even if the button
    // is not enabled again; the count of saved files then decides.
    for (int i = 0; i < 3 * 7 && !save->isEnabled(); ++i) form.RunPass();
    // The name pattern keeps second.bmp and fifth.bmp, written to the same folder above, out of
    // the count.
    const QStringList saved = QDir(folder.path()).entryList({"Explo*.bmp"}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY(ReadFile(folder.filePath(saved[0])) != ReadFile(folder.filePath("second.bmp")));
  }

  // Without the full clear, a cycle carries heat from the one before, which
  // ran from another generator state: the note says so; with it, it loops.
  void exportSaysWhetherTheLoopIsSeamless() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ExportChoices choices;
    choices.options.format = ExportFormat::Png;
    choices.folder = folder.path();
    choices.name = "loop";
    const QString seam = QStringLiteral("не замыкается");
    const struct {
      bool clear;
      int passes;
      bool noted;
    } cases[] = {{false, 1, true}, {false, 16 * 5, true}, {true, 1, false}};
    for (const auto& c : cases) {
      Fixture fixture;
      fixture.answer = true;  // each case replaces the files of the one before
      if (c.clear) fixture.Get<QCheckBox>("ClearBitm")->click();
      fixture.RunPasses(c.passes);
      fixture.Export(choices);
      QCOMPARE(fixture.errors, QStringList{});
      QCOMPARE(fixture.notes.size(), 1);
      QCOMPARE(fixture.notes[0].contains(seam), c.noted);
    }
  }

  // The export runs on a worker while the window keeps going; cancelled, it
  // writes nothing, and the animation on show is as it was.
  void cancelledExportWritesNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(3);
    const Snapshot before = Take(*fixture.form);
    // Starts at 0, so the check below also fails if the watcher was not called.
    int64_t seenTotal = 0;
    // The watcher gets the job before it runs and has to start it and wait for it. Cancelling
    // ahead of Start makes the result independent of timing: the worker finds the flag set however
    // fast it is.
    fixture.form->SetExportWatcher([&seenTotal](torvelin::ui::ExportJob& job) {
      job.cancelled = true;
      job.Start();
      while (!job.finished) QThread::msleep(1);
      seenTotal = job.total;
    });
    ExportChoices choices;
    choices.options.format = ExportFormat::PngFrames;
    choices.folder = folder.path();
    choices.name = "never";
    fixture.Export(choices);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes, QStringList{QStringLiteral("Экспорт отменён: файлы не записаны.")});
    QVERIFY(seenTotal > 0);
    // Hidden files are listed too, so a leftover whose name starts with a dot would be found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QVERIFY(Take(*fixture.form) == before);
  }

  // The animation goes on while the dialog is open; the file holds the cycle
  // the dialog measured, not a later one.
  void exportHoldsTheCycleTheDialogMeasured() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(1);
    ExportChoices choices;
    choices.options.format = ExportFormat::Png;
    choices.folder = folder.path();
    choices.name = "shown";
    QString measured;
    // The runner stands for the time the dialog is open: it reads the measure first, then lets the
    // animation move on, and only then accepts. In another order the measure and the export could
    // agree without proving anything.
    fixture.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      measured = Control<QLabel>(dialog, "LoopJump")->text();
      fixture.RunPasses(16 * 2);  // two cycles pass, each with a jump of its own
      Fill(dialog, choices);
      return true;
    });
    fixture.Click("ExportButton");
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes.size(), 1);
    // Every string contains the empty one, so an empty label would make the next check pass for
    // nothing.
    QVERIFY(!measured.isEmpty());
    QVERIFY2(fixture.notes[0].contains(measured),
             qPrintable(measured + QStringLiteral(" / ") + fixture.notes[0]));
  }

  // Export asked for again while one runs: refused with a note, no second
  // dialog, and the running export still obeys its cancel.
  void secondExportWhileOneRunsIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(2);
    ExportChoices choices;
    choices.options.format = ExportFormat::Png;
    choices.folder = folder.path();
    choices.name = "first";
    int dialogs = 0;
    fixture.form->SetExportDialogRunner([&dialogs, &choices](ExportDialog& dialog) {
      ++dialogs;
      Fill(dialog, choices);
      return true;
    });
    fixture.form->SetExportWatcher([&fixture](torvelin::ui::ExportJob& job) {
      fixture.Click("ExportButton");
      job.cancelled = true;
      job.Start();
      while (!job.finished) QThread::msleep(1);
    });
    fixture.Click("ExportButton");
    QCOMPARE(dialogs, 1);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes,
             (QStringList{QStringLiteral("Экспорт уже идёт: дождитесь его конца или отмените его."),
                          QStringLiteral("Экспорт отменён: файлы не записаны.")}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // Once only putting the files in place is left, it says to wait, not to
    // cancel what cannot be cancelled.
    fixture.notes.clear();
    fixture.form->SetExportWatcher([&fixture](torvelin::ui::ExportJob& job) {
      job.total = 1;
      job.done = 1;
      fixture.Click("ExportButton");
      job.cancelled = true;
      job.Start();
      while (!job.finished) QThread::msleep(1);
    });
    fixture.Click("ExportButton");
    QCOMPARE(dialogs, 2);
    QCOMPARE(fixture.notes.value(0),
             QStringLiteral("Экспорт ставит файлы на место: подождите, пока он закончится."));
  }

  // A file that cannot be written: what failed and the file, in the
  // window's language, with the reason in the message itself.
  void exportFailureIsReported_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::addColumn<QString>("blocker");
    QTest::newRow("the sheet's name taken by a folder") << ExportOptions{} << "fire.png";
    QTest::newRow("a frame's name taken by a folder")
        << ExportOptions{.format = ExportFormat::PngFrames, .json = true} << "fire_07.png";
  }
  void exportFailureIsReported() {
    QFETCH(ExportOptions, options);
    QFETCH(QString, blocker);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(blocker));
    Fixture fixture;
    fixture.answer = false;  // the folder in the way is not replaced
    fixture.RunPasses(2);
    const Snapshot before = Take(*fixture.form);
    ExportChoices choices;
    choices.options = options;
    choices.folder = folder.path();
    fixture.Export(choices);
    QCOMPARE(fixture.questions.size(), 1);
    QVERIFY2(fixture.questions[0].contains(QDir::toNativeSeparators(folder.filePath(blocker))),
             qPrintable(fixture.questions[0]));
    QCOMPARE(fixture.errors, QStringList{});
    fixture.answer = true;
    fixture.questions.clear();
    fixture.Export(choices);
    QCOMPARE(fixture.questions.size(), 1);
    QCOMPARE(fixture.errors.size(), 1);
    const QString output = torvelin::ui::ExportOutputPath(fixture.form->LastExportChoices());
    QVERIFY2(fixture.errors[0].startsWith(QStringLiteral("Экспорт не выполнен")) &&
                 fixture.errors[0].contains(QDir::toNativeSeparators(output)),
             qPrintable(fixture.errors[0]));
    QVERIFY2(fixture.errorDetails[0].contains(blocker), qPrintable(fixture.errorDetails[0]));
    QCOMPARE(fixture.notes, QStringList{});
    QVERIFY(Take(*fixture.form) == before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{blocker});
  }

  // A folder that does not exist is offered to be created; declined,
  // nothing is made.
  void missingFolderIsOfferedToBeCreated() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(2);
    ExportChoices choices;
    choices.folder = folder.filePath("new/deeper");
    choices.name = "made";
    fixture.answer = false;
    fixture.Export(choices);
    QCOMPARE(fixture.questions.size(), 1);
    QVERIFY2(fixture.questions[0].contains(QDir::toNativeSeparators(choices.folder)),
             qPrintable(fixture.questions[0]));
    QVERIFY(!QFileInfo::exists(folder.filePath("new")));
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes, QStringList{});
    fixture.answer = true;
    fixture.Export(choices);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes.size(), 1);
    QVERIFY(QFileInfo::exists(folder.filePath("new/deeper/made.png")));
  }

  // The dialog opens with the last accepted choices; the frame rate follows
  // the window's until the user has accepted one.
  void dialogRemembersChoices() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(1);
    fixture.Get<SpinEdit>("SpinEdit9")->SetValue(24);
    ExportChoices shown;
    // Returning false cancels the dialog. It only reports what the dialog opened with, and the
    // rate shown, 24, is the one just set in the window.
    form.SetExportDialogRunner([&shown](ExportDialog& dialog) {
      shown = dialog.Choices();
      return false;
    });
    fixture.Click("ExportButton");
    QCOMPARE(shown.framesPerSecond, 24);
    QCOMPARE(shown.folder, torvelin::ui::DefaultExportFolder());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});

    ExportChoices chosen;
    chosen.options = {.format = ExportFormat::Png,
                      .layout = SheetLayout::Grid,
                      .columns = 7,
                      .spacing = 3,
                      .border = 2,
                      .scale = 4,
                      .transparent = true,
                      .json = true};
    chosen.framesPerSecond = 12;
    chosen.folder = folder.path();
    chosen.name = "kept";
    fixture.Export(chosen);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(form.LastExportChoices().framesPerSecond, 12);
    // The window's rate changes once more, but the dialog must open with the accepted 12, not with
    // 30.
    fixture.Get<SpinEdit>("SpinEdit9")->SetValue(30);
    form.SetExportDialogRunner([&shown](ExportDialog& dialog) {
      shown = dialog.Choices();
      return false;
    });
    fixture.Click("ExportButton");
    const ExportOptions& o = shown.options;
    QCOMPARE(o.format, chosen.options.format);
    QCOMPARE(o.layout, chosen.options.layout);
    // The values are compared as one list, in the order columns, spacing, border, scale, rate, so
    // a failure points at the position that differs.
    QCOMPARE((std::vector<int>{o.columns, o.spacing, o.border, o.scale, shown.framesPerSecond}),
             (std::vector<int>{7, 3, 2, 4, 12}));
    QVERIFY(o.transparent && o.json);
    QCOMPARE(shown.folder, chosen.folder);
    QCOMPARE(shown.name, chosen.name);
  }

  // Saved from one window and loaded into a fresh one, every setting, the
  // palette and the engine's frame count come back, as if typed.
  void presetRoundTripThroughWindow() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture source;
    source.RunPasses(2);
    // The preset is applied to an animation that is already running, so the saved file has to
    // reflect the settings now in force and not those the window started with.
    source.form->ApplyPreset(Unusual());
    // The name is given without an extension; saving has to add .json, which the check for
    // mine.json confirms.
    source.presetFile = folder.filePath("mine");
    source.Click("SavePresetButton");
    QCOMPARE(source.errors, QStringList{});
    const QString file = folder.filePath("mine.json");
    QVERIFY(QFile::exists(file));

    Fixture target;
    target.RunPasses(2);
    target.presetFile = file;
    target.Click("LoadPresetButton");
    QCOMPARE(target.errors, QStringList{});
    MainForm& form = *target.form;
    EffectSettings expected = Unusual().settings;
    QCOMPARE(form.Animation().Settings(), expected);
    QCOMPARE(form.CurrentPreset(), Unusual());
    QCOMPARE(ControlTexts(form), ControlTexts(*source.form));
    QCOMPARE(form.CurrentPalette(), Unusual().palette);
    QCOMPARE(form.Animation().Engine().Frames(), expected.frames);
    // One pass after loading, so the frame on show is drawn under the loaded settings.
    form.RunPass();
    const torvelin::Image24& frame = form.Animation().Frame();
    torvelin::Image24 recoloured(frame.Width(), frame.Height());
    // Colours the engine's heat with the expected palette and compares the pixels.
    // CurrentPalette() alone would only show that the window reports the palette, not that it
    // paints with it.
    torvelin::RenderFrame(form.Animation().Engine().Heat(),
                          torvelin::MakePalette(Unusual().palette), recoloured);
    QCOMPARE(frame, recoloured);
  }

  // Keys a file leaves out take their defaults; the field size stays, since
  // the field is fixed once the animation runs.
  void presetLoadAppliesDefaultsAndKeepsField() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("partial.json");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The two literals join into one JSON object. It sets the palette, a field of 32 x 100 and the
    // ring density, and leaves out the other settings.
    out.write(R"({"format":"torvelin-preset","version":1,"palette":"electra",)"
              R"("field":{"width":32,"height":100},"ring":{"density":90}})");
    // Closing writes out what is still buffered; without it the window could read a file that is
    // empty or cut short.
    out.close();
    Fixture fixture;
    fixture.RunPasses(2);
    // Moves the settings away from their defaults first. Otherwise a key that kept its old value
    // could not be told from one that was reset to its default.
    fixture.form->ApplyPreset(Unusual());
    fixture.presetFile = file;
    fixture.Click("LoadPresetButton");
    QCOMPARE(fixture.errors, QStringList{});
    EffectSettings expected;
    expected.ringDensity = 90;
    QCOMPARE(fixture.form->Animation().Settings(), expected);
    // The file asked for 32 x 100. Both the boxes and the engine have to stay at 64 x 64, or the
    // window would show a size the engine does not have.
    QCOMPARE(fixture.Get<SpinEdit>("XSize")->Value(), 64);
    QCOMPARE(fixture.Get<SpinEdit>("YSize")->Value(), 64);
    QCOMPARE(fixture.form->Animation().Engine().FieldWidth(), 64);
    QCOMPARE(fixture.form->Animation().Engine().FieldHeight(), 64);
    QCOMPARE(fixture.form->CurrentPalette(), PaletteKind::Electra);
  }

  void brokenPresetChangesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");
    // Ends inside an open object, which the rows complete in their own way. The "malformed" row
    // uses it as it is, so its JSON simply breaks off.
    const QString head = R"({"format":"torvelin-preset","version":1,)";
    // The frame count and the palette are valid and come before the density of 150, which is out
    // of range. They must not take effect, so a file is either applied whole or not at all.
    QTest::newRow("out of range after good keys")
        << head + R"("cycle":{"frames":5},"palette":"fire","ring":{"density":150}})"
        << "ring.density: 150";
    QTest::newRow("unknown key") << head + R"("lines":{"colour":1}})"
                                 << "lines.colour";
    QTest::newRow("float for integer") << head + R"("filter":{"decay":20.5}})"
                                       << "filter.decay: 20.5";
    QTest::newRow("future version") << R"({"format":"torvelin-preset","version":9})"
                                    << "version: 9";
    QTest::newRow("malformed") << head << "malformed JSON";
    QTest::newRow("missing file") << QString() << "Cannot read preset file";
  }
  void brokenPresetChangesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("broken.json");
    // A null string, unlike an empty one, means that no file is written, which is the missing file
    // case. In the other cases `out` goes out of scope at the end of the block and so closes the
    // file before it is loaded.
    if (!text.isNull()) {
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(text.toUtf8());
    }
    // Through the file dialog, and through the list of shipped presets.
    for (const bool fromList : {false, true}) {
      Fixture fixture;
      MainForm& form = *fixture.form;
      fixture.RunPasses(2);
      form.ApplyPreset(Unusual());
      const EffectSettings settings = form.Animation().Settings();
      const QStringList controls = ControlTexts(form);
      const int32_t frames = form.Animation().Engine().Frames();
      if (fromList) {
        auto* list = fixture.Get<QComboBox>("PresetList");
        QVERIFY(list->count() > 0);
        // Puts the broken file's path behind the first entry, since an entry's data is the path it
        // loads. The shipped presets on disk are not touched.
        list->setItemData(0, file);
        list->setCurrentIndex(0);
        // Qt emits activated only when a user picks an entry, not when code sets the index, so the
        // signal is sent by hand.
        emit list->activated(0);
      } else {
        fixture.presetFile = file;
        fixture.Click("LoadPresetButton");
      }
      // What failed and the file, in the window's language; the library's
      // reason as the detail.
      QCOMPARE(fixture.errors.size(), 1);
      QVERIFY2(fixture.errors[0].startsWith(QStringLiteral("Пресет не загружен")) &&
                   NamesFileInWindowLanguage(fixture.errors[0], file),
               qPrintable(fixture.errors[0]));
      QVERIFY2(fixture.errorDetails[0].contains(mentions), qPrintable(fixture.errorDetails[0]));
      QCOMPARE(form.Animation().Settings(), settings);
      QCOMPARE(ControlTexts(form), controls);
      QCOMPARE(form.CurrentPalette(), Unusual().palette);
      QCOMPARE(form.Animation().Engine().Frames(), frames);
    }
  }

  // A box still holding text that is not yet a number in range is saved as
  // the engine reads it, so the file always loads again; a number typed past
  // the maximum shows the maximum at once.
  void savedPresetHoldsClampedValues() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    auto* density = fixture.Get<SpinEdit>("SpinEdit14");
    density->selectAll();
    // Typed as real key presses over the selected text, so the box's handling of input runs, which
    // a value set from code might pass by. The box has to show 100 before anything is saved.
    QTest::keyClicks(density, "500");
    fixture.Get<SpinEdit>("SpinEdit1")->SetText("");
    QCOMPARE(density->Text(), QStringLiteral("100"));
    fixture.presetFile = folder.filePath("clamped.json");
    fixture.Click("SavePresetButton");
    QCOMPARE(fixture.errors, QStringList{});
    // Read back by the library rather than through a window, so the values are those in the file.
    // The box holding 500 gives the maximum, and the emptied one the minimum.
    const Preset loaded = torvelin::LoadPreset(torvelin::ui::ToFilesystemPath(fixture.presetFile));
    QCOMPARE(loaded.settings.ringDensity, torvelin::RangeOf(&EffectSettings::ringDensity).max);
    QCOMPARE(loaded.settings.sparkAttempts, torvelin::RangeOf(&EffectSettings::sparkAttempts).min);
  }

  // The shipped presets are listed by name; picking one loads it as if
  // typed, and the next export starts from its loop mode and measures it.
  void shippedPresetsLoadWithOneClick() {
    const QDir folder(torvelin::ui::ShippedPresetFolder());
    QVERIFY(folder.exists());
    const QStringList files = folder.entryList({"*.json"}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 8);
    Fixture fixture;
    fixture.RunPasses(3);
    auto* list = fixture.Get<QComboBox>("PresetList");
    // As many entries as there are files, so a shipped preset the window failed to list would show
    // up here.
    QCOMPARE(list->count(), files.size());
    QCOMPARE(list->currentIndex(), -1);  // nothing loaded until picked
    QTemporaryDir out;
    QVERIFY(out.isValid());
    for (const char* name : {"campfire", "ring-blast"}) {
      const int index = list->findText(QString::fromLatin1(name));
      QVERIFY(index >= 0);
      list->setCurrentIndex(index);
      emit list->activated(index);
      QCOMPARE(fixture.errors, QStringList{});
      Preset expected = torvelin::LoadPreset(
          torvelin::ui::ToFilesystemPath(folder.filePath(QString(name) + ".json")));
      // Loading keeps the window's field size, so the expected preset takes the default size in
      // place of the one in its file.
      expected.settings.fieldWidth = EffectSettings{}.fieldWidth;
      expected.settings.fieldHeight = EffectSettings{}.fieldHeight;
      QCOMPARE(fixture.form->CurrentPreset(), expected);
      QCOMPARE(fixture.form->LastExportChoices().loop, expected.loop);

      // The dialog opens on the preset's mode and shows its measure.
      ExportChoices seen;
      QString measure;
      // Only the folder and the file name are changed, so the loop mode and the other choices go
      // into the export as the preset left them. The measure is read before accepting, to be
      // looked for in the note.
      fixture.form->SetExportDialogRunner([&](ExportDialog& dialog) {
        seen = dialog.Choices();
        measure = Control<QLabel>(dialog, "LoopJump")->text();
        Control<QLineEdit>(dialog, "Folder")->setText(out.path());
        Control<QLineEdit>(dialog, "FileName")->setText(QString::fromLatin1(name));
        return true;
      });
      // Drops the notes of the preset before, so the count of one below holds in each round.
      fixture.notes.clear();
      fixture.Click("ExportButton");
      QCOMPARE(fixture.errors, QStringList{});
      QCOMPARE(seen.loop, expected.loop);
      // A one-shot animation is not played round, so there is no jump to measure: its label speaks
      // of a black last frame, the other modes' labels of the loop's jump.
      const bool oneShot = expected.loop.mode == torvelin::LoopMode::OneShot;
      QVERIFY2(measure.contains(oneShot ? "Последний кадр чёрный" : "Скачок петли"),
               qPrintable(measure));
      QCOMPARE(fixture.notes.size(), 1);
      QVERIFY2(fixture.notes[0].contains(measure), qPrintable(fixture.notes[0]));
    }
  }

  // Each loop mode, as picked in the dialog, reaches the choices; a crossfade
  // longer than the cycle is refused before anything is written.
  void dialogLoopModes() {
    ExportChoices initial;
    initial.folder = QDir::tempPath();
    // Records each loop the dialog asks to have measured, so the test can see that a change of the
    // controls reached the callback.
    std::vector<torvelin::LoopChoice> asked;
    ExportDialog dialog(
        initial, 64, 64, 16, nullptr, [&](int32_t, const torvelin::LoopChoice& loop) {
          asked.push_back(loop);
          const bool fits =
              loop.mode != torvelin::LoopMode::Crossfade || loop.crossfadeFrames <= 16;
          // Answers with a frame count, a text and whether the loop is possible. The count is 30
          // for a one-shot, unlike the 16 the dialog was given, so a preview showing 30 must have
          // taken it from here.
          return torvelin::ui::LoopPreview{loop.mode == torvelin::LoopMode::OneShot ? 30 : 16,
                                           fits ? "measured" : "too long", fits};
        });
    auto* mode = Control<QComboBox>(dialog, "LoopMode");
    auto* frames = Control<QSpinBox>(dialog, "CrossfadeFrames");
    auto* ok = Control<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok);
    QCOMPARE(mode->count(), static_cast<int>(std::size(torvelin::kLoopModes)));
    // The crossfade length matters to one mode only, so its box stays disabled until that mode is
    // picked.
    QVERIFY(!frames->isEnabled());
    mode->setCurrentIndex(mode->findData(static_cast<int>(torvelin::LoopMode::OneShot)));
    QCOMPARE(dialog.Choices().loop.mode, torvelin::LoopMode::OneShot);
    QVERIFY(dialog.PreviewText().contains("30"));
    mode->setCurrentIndex(mode->findData(static_cast<int>(torvelin::LoopMode::Crossfade)));
    QVERIFY(frames->isEnabled());
    frames->setValue(12);
    QCOMPARE(dialog.Choices().loop, (torvelin::LoopChoice{torvelin::LoopMode::Crossfade, 12}));
    QVERIFY(ok->isEnabled());
    // One frame more than the 16 of the cycle, the first length that does not fit. The dialog
    // shows the callback's reason and disables OK, so such a choice cannot be accepted with that
    // button.
    frames->setValue(17);
    QCOMPARE(Control<QLabel>(dialog, "LoopJump")->text(), QStringLiteral("too long"));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(asked.back(), (torvelin::LoopChoice{torvelin::LoopMode::Crossfade, 17}));
  }

  // Typing a file name or a folder plans the files again and composes no
  // picture; a choice that changes the frames or the sheet makes them again.
  // The sheet stays on show through a name that cannot be used.
  void aFileNameChangesOnlyTheFiles() {
    ExportChoices initial;
    initial.folder = QDir::tempPath();
    torvelin::Session session;
    int pictures = 0;
    int files = 0;
    ExportDialog dialog(
        initial, 64, 64, 16, nullptr, {},
        ExportDialog::ExportPreviewer{
            [&](const torvelin::ExportSetup& setup) {
              ++pictures;
              return session.PreviewPictures(session.ExportNow(setup));
            },
            [&](const torvelin::ExportPreview& shown, const torvelin::ExportSetup& setup,
                const std::filesystem::path& output) {
              ++files;
              return session.PreviewFiles(shown, session.ExportNow(setup), output);
            }});
    auto* name = Control<QLineEdit>(dialog, "FileName");
    auto* list = Control<QPlainTextEdit>(dialog, "Files");
    auto* ok = Control<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok);
    QVERIFY(dialog.Preview().sheet.has_value());
    const int picturesMade = pictures;
    const int filesPlanned = files;

    name->clear();
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(name, "ember");
    QTest::keyClicks(Control<QLineEdit>(dialog, "Folder"), "x");
    QCOMPARE(pictures, picturesMade);
    QCOMPARE(files, filesPlanned + 7);
    QVERIFY2(list->toPlainText().endsWith(QStringLiteral("ember.png")),
             qPrintable(list->toPlainText()));
    QVERIFY(dialog.Preview().sheet.has_value());
    QVERIFY(ok->isEnabled());

    Control<QSpinBox>(dialog, "Scale")->setValue(2);
    QCOMPARE(pictures, picturesMade + 1);
    QCOMPARE(dialog.Preview().sheetWidth, 2 * 64 * 16);
  }

  // A cycle typed digit by digit is rendered once, when it is whole, not
  // once a digit.
  void aTypedCycleIsRenderedOnceWhole() {
    ExportChoices initial;
    initial.folder = QDir::tempPath();
    std::vector<int32_t> rendered;
    ExportDialog dialog(initial, 64, 64, 16, nullptr,
                        [&](int32_t cycle, const torvelin::LoopChoice&) {
                          rendered.push_back(cycle);
                          return torvelin::ui::LoopPreview{16, "measured", true};
                        });
    auto* cycle = Control<QSpinBox>(dialog, "Cycle");
    rendered.clear();
    cycle->selectAll();
    QTest::keyClicks(cycle, "1234");
    QCOMPARE(rendered, std::vector<int32_t>{});
    QTest::keyClick(cycle, Qt::Key_Return);
    QCOMPARE(rendered, std::vector<int32_t>{1234});
    QCOMPARE(dialog.Choices().cycle, 1234);
    // The arrows step at once.
    QTest::keyClick(cycle, Qt::Key_Up);
    QCOMPARE(rendered, (std::vector<int32_t>{1234, 1235}));
  }

  // Cancelling is no error: neither button may report anything or touch the settings.
  void cancelledFileDialogsDoNothing() {
    Fixture fixture;
    fixture.RunPasses(1);
    const EffectSettings settings = fixture.form->Animation().Settings();
    fixture.presetFile = QString();
    fixture.Click("SavePresetButton");
    fixture.Click("LoadPresetButton");
    // Shows that both buttons did open their dialog; without this the test would also pass if the
    // clicks did nothing.
    QCOMPARE(fixture.fileDialogs, 2);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.form->Animation().Settings(), settings);
  }
};

// Makes the main function, with the application object that widgets need before they can be built.
// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file has
// its generated code compiled along with that file.
QTEST_MAIN(ExportPresetsTest)
#include "export_presets_test.moc"
