/*
 * Drives the main window through exporting an animation cycle and through saving and loading
 * presets, with the test answering the dialogs in place of a user. Exported files are compared
 * byte for byte with those the rendering functions or the save button produce, and the live
 * animation must go on as if no export had taken place. Presets travel from one window through a
 * JSON file into another, and a file that cannot be used must leave the window as it was. The
 * Fixture collects errors and notes, so a test reads the outcome straight after a click. Snapshots
 * of the engine show whether its state moved.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "export.h"
#include "export_dialog.h"
#include "main_form.h"
#include "palette.h"
#include "platform.h"
#include "preset.h"
#include "render.h"
#include "sample_presets.h"
#include "settings.h"
#include "settings_binding.h"
#include "window_fixture.h"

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

// Lets ExportOptions be a column type in the test tables. It specialises a Qt template, so it has
// to stand outside any namespace.
Q_DECLARE_METATYPE(torvelin::ExportOptions)

namespace {

using torvelin::testing::ReadFile;

// The window with its file and export dialogs handled by the test too.
struct Fixture : torvelin::testing::WindowFixture {
  // The path both preset choosers answer with. Left empty, it plays a user who cancels.
  QString presetFile;
  // Counts the save and the load chooser together.
  int fileDialogs = 0;

  // The choosers keep a pointer to this Fixture, so it must not be copied or moved while the form
  // can still call them.
  Fixture() {
    const auto chooser = [this](QWidget*, const QString&, const QString& filter) {
      ++fileDialogs;
      // A request whose filter does not offer *.json gets an empty answer, which looks like a
      // cancel, so a preset test also notices a wrong filter.
      return filter.contains("*.json") ? presetFile : QString();
    };
    form->SetPresetFileChoosers(chooser, chooser);
  }
  // Clicks the export button and accepts the dialog with `choices`.
  void Export(const ExportChoices& choices) {
    // The runner refers to `choices`, which must live through the click. A test that clicks the
    // button again sets a runner of its own first.
    form->SetExportDialogRunner([&choices](ExportDialog& dialog) {
      const ExportOptions& o = choices.options;
      // Entries are found by the enum value stored with them, not by position, so the order of the
      // list does not matter.
      dialog.Format->setCurrentIndex(dialog.Format->findData(static_cast<int>(o.format)));
      dialog.Layout->setCurrentIndex(dialog.Layout->findData(static_cast<int>(o.layout)));
      dialog.Columns->setValue(o.columns);
      dialog.Spacing->setValue(o.spacing);
      dialog.Border->setValue(o.border);
      dialog.Scale->setValue(o.scale);
      dialog.Transparent->setChecked(o.transparent);
      dialog.Json->setChecked(o.json);
      dialog.FramesPerSecond->setValue(o.framesPerSecond);
      dialog.Folder->setText(choices.folder);
      dialog.FileName->setText(choices.name);
      // True stands for accepting the dialog; runners that return false stand for cancelling it.
      return true;
    });
    // click() calls the handlers before it returns, so the tests can look at errors, notes and
    // files on the next line.
    form->ExportButton->click();
  }
};

QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(path.string().c_str());
}

// The engine state that an export or a failed export must not touch. The seed is there because
// drawing even one random number from the live generator would change later frames while frame
// number and heat still matched.
struct Snapshot {
  int32_t frame;
  uint32_t randSeed;
  // A copy of the whole field, since the engine goes on changing its own.
  std::vector<uint8_t> heat;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const MainForm& form) {
  const auto& heat = form.Engine().Heat();
  // Reads width times height bytes from Data(), so the rows of the field must lie one after
  // another without gaps.
  return {form.Engine().Frame(), form.Engine().Generator().RandSeed,
          std::vector<uint8_t>(heat.Data(), heat.Data() + heat.Width() * heat.Height())};
}

// Every setting the window can take away from its default: all but the
// field size, which the window keeps.
Preset Unusual() {
  Preset preset = torvelin::testing::EverySettingChanged();
  preset.settings.fieldWidth = EffectSettings{}.fieldWidth;
  preset.settings.fieldHeight = EffectSettings{}.fieldHeight;
  return preset;
}

// The text of every control that holds a setting, in binding order.
QStringList ControlTexts(const MainForm& form) {
  QStringList texts;
  for (const auto& binding : torvelin::ui::SettingBindings()) {
    // Built from pointer and length, so the name need not end in a null character.
    const QString name =
        QString::fromLatin1(binding.control.data(), static_cast<qsizetype>(binding.control.size()));
    // A binding without a number belongs to a check box.
    if (binding.number != nullptr) {
      // findChild gives null when name or type does not match, and the result is used at once, so
      // every binding has to name an existing control of the right type.
      texts << form.findChild<SpinEdit*>(name)->Text();
    } else {
      texts << (form.findChild<QCheckBox*>(name)->isChecked() ? "on" : "off");
    }
  }
  return texts;
}

}  // namespace

// The tests share no state: each run builds its own window or dialog, and those that write files
// use a temporary folder that is removed at the end of the run.
class ExportPresetsTest : public QObject {
  Q_OBJECT

 private slots:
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
    auto* button = form.findChild<QPushButton*>(name);
    QVERIFY(button);
    // Geometry is relative to the parent, so the comparisons below make sense only for a direct
    // child of the form.
    QCOMPARE(button->parentWidget(), &form);
    QCOMPARE(button->text(), caption);
    QVERIFY(button->isEnabled());
    const QRect place = button->geometry();
    // QRect::bottom() is the last row inside the rectangle. With top 10 and height 20 it is 29, so
    // the next control may begin at 30.
    QVERIFY(place.top() >= form.SaveToTemp->geometry().bottom() + 1);
    QVERIFY(QRect(QPoint(0, 0), form.size()).contains(place));
    // Direct children only, because controls nested deeper have coordinates relative to another
    // parent.
    for (QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == button) continue;
      QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
    }
  }

  void gifDelayText_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("expected");
    // 1 and 20 divide 100 and need no remark. 15, 24 and 60 do not, so their GIF runs at another
    // rate than the one asked for.
    for (int fps : {1, 15, 20, 24, 60}) {
      const int delay = torvelin::GifDelayCentiseconds(fps);
      QString text = QStringLiteral("%1 fps → %2/100 с").arg(fps).arg(delay);
      // The real rate is worked out from the whole delay: a delay of 7 hundredths gives 100.0 / 7,
      // shown as 14.3 fps.
      if (100 % fps != 0) text += QStringLiteral(" (%1 fps в GIF)").arg(100.0 / delay, 0, 'f', 1);
      QTest::newRow(qPrintable(QString::number(fps))) << fps << text;
    }
  }
  void gifDelayText() {
    QFETCH(int, fps);
    QFETCH(QString, expected);
    QCOMPARE(torvelin::ui::GifDelayText(fps), expected);
    ExportChoices choices;
    choices.options.framesPerSecond = fps;
    ExportDialog dialog(choices, 64, 64, 16);
    // The label must be right as soon as the dialog is built, before any field has changed.
    QCOMPARE(dialog.GifDelay->text(), expected);
  }

  void dialogPreview_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::newRow("strip") << ExportOptions{};
    QTest::newRow("vertical, border")
        << ExportOptions{.layout = SheetLayout::Vertical, .border = 3};
    // 13 frames in 5 columns come to 5 + 5 + 3, so this row covers a grid whose last line is not
    // full.
    QTest::newRow("grid, spacing, scale")
        << ExportOptions{.layout = SheetLayout::Grid, .columns = 5, .spacing = 2, .scale = 3};
  }
  void dialogPreview() {
    QFETCH(ExportOptions, options);
    ExportChoices choices;
    choices.options = options;
    ExportDialog dialog(choices, 64, 48, 13);
    const auto sheet = torvelin::ComputeSheetGeometry(64, 48, 13, options);
    const QString size = QStringLiteral("%1 × %2").arg(sheet.width).arg(sheet.height);
    // The preview holds more than the size, so it is searched and not compared as a whole.
    QVERIFY2(dialog.Preview->text().contains(size), qPrintable(dialog.Preview->text()));
    QVERIFY(dialog.Preview->text().contains("fire.png"));
    // The preview follows the choices as they change.
    dialog.Scale->setValue(options.scale + 1);
    ExportOptions bigger = options;
    bigger.scale += 1;
    const auto scaled = torvelin::ComputeSheetGeometry(64, 48, 13, bigger);
    QVERIFY(dialog.Preview->text().contains(
        QStringLiteral("%1 × %2").arg(scaled.width).arg(scaled.height)));
    // The new scale must also reach the choices the dialog hands back, not just its preview.
    QCOMPARE(dialog.Choices().options.scale, bigger.scale);
  }

  // Each format and option from the window writes exactly the files the
  // renderer's code path writes for the same settings, and the live
  // animation goes on as if nothing had happened.
  void exportEqualsRenderer_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::newRow("bmp strip") << ExportOptions{.format = ExportFormat::Bmp};
    QTest::newRow("png grid, spacing, border, scale, json")
        << ExportOptions{.format = ExportFormat::Png,
                         .layout = SheetLayout::Grid,
                         .columns = 3,
                         .spacing = 2,
                         .border = 1,
                         .scale = 2,
                         .json = true};
    QTest::newRow("png frames, transparent")
        << ExportOptions{.format = ExportFormat::PngFrames, .transparent = true};
    QTest::newRow("gif, 20 fps") << ExportOptions{
        .format = ExportFormat::Gif, .scale = 2, .framesPerSecond = 20};
  }
  void exportEqualsRenderer() {
    QFETCH(ExportOptions, options);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Both exports use the name loop, so each gets its own folder. That also lets the window's
    // files be counted alone.
    QDir(folder.path()).mkdir("window");
    QDir(folder.path()).mkdir("renderer");

    Fixture fixture;
    // Goes through the same steps as the first window but never exports, which makes it the
    // measure for the animation afterwards.
    Fixture twin;
    for (Fixture* f : {&fixture, &twin}) {
      MainForm& form = *f->form;
      // With the full clear on, a cycle does not depend on the heat left in the field. The
      // renderer call below is given settings and palette but no live field, so the two could not
      // be expected to match otherwise.
      form.ClearBitm->click();
      form.SpinEdit5->SetValue(4321);
      form.SpinEdit2->SetValue(6);
      form.SpinEdit14->SetValue(55);
      f->RunPasses(4);
      // The palette changes between the fourth and the fifth pass. The export must use the new one
      // for all its frames.
      form.Button5->click();
      f->RunPasses(1);
    }
    MainForm& form = *fixture.form;
    const Snapshot before = Take(form);
    ExportChoices choices;
    choices.options = options;
    choices.folder = folder.filePath("window");
    choices.name = "loop";
    fixture.Export(choices);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.notes.size(), 1);
    // Checked right after the export, before any pass could hide a change.
    QVERIFY(Take(form) == before);

    const auto palette = torvelin::MakePalette(PaletteKind::Portal);
    // += adds the extension to the name without a separator, where /= would start a new path part.
    // Single frames are given .png as well; ExportCycle returns the names of the files it wrote.
    const std::filesystem::path reference =
        torvelin::ui::ToFilesystemPath(folder.filePath("renderer/loop")) +=
        options.format == ExportFormat::Gif   ? ".gif"
        : options.format == ExportFormat::Bmp ? ".bmp"
                                              : ".png";
    const auto expected = torvelin::ExportCycle(
        torvelin::RenderCycleFrames(form.Settings(), palette, 2), palette, options, reference);
    // The count catches files the window wrote in excess, which the loop over the expected names
    // would not see.
    QCOMPARE(QDir(folder.filePath("window")).entryList(QDir::Files).size(),
             static_cast<qsizetype>(expected.size()));
    for (const auto& file : expected) {
      const QString name = QFileInfo(FromPath(file)).fileName();
      // The note has to name each file only while there are at most four, such as a sheet with its
      // JSON file. A longer list may be shortened.
      QVERIFY2(fixture.notes[0].contains(name) || expected.size() > 4, qPrintable(name));
      const QByteArray written = ReadFile(folder.filePath("window/" + name));
      // Two empty results would compare equal, so there has to be some content first.
      QVERIFY2(!written.isEmpty(), qPrintable(name));
      QVERIFY2(written == ReadFile(FromPath(file)), qPrintable(name));
    }

    // The animation carries on exactly as in a window that never exported.
    fixture.RunPasses(9);
    twin.RunPasses(9);
    // After nine more passes, a disturbed generator or field would have had time to show in the
    // state as well as in the picture.
    QVERIFY(Take(form) == Take(*twin.form));
    QCOMPARE(form.FrameImage(), twin.form->FrameImage());
  }

  // Without the full clear, the next cycle depends on the field the live
  // animation leaves behind: the export must hold what the save button
  // records when pressed at the same moment.
  void exportMatchesSaveButton() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.SetSaveFolder(QDir::toNativeSeparators(folder.path()) + QDir::separator());
    form.SpinEdit2->SetValue(7);
    form.Diffusion->click();
    fixture.RunPasses(10);
    ExportChoices choices;
    choices.options.format = ExportFormat::Bmp;
    choices.folder = folder.path();
    choices.name = "export";
    // The export goes first and the save button is pressed with no pass in between, so both begin
    // at the same moment. This order works because an export leaves the engine alone, while saving
    // records the passes that follow.
    fixture.Export(choices);
    form.SaveToTemp->click();
    // The button is disabled while it records, and its return ends the loop. The limit of 21
    // passes keeps a recording that never ends from hanging the test; the file count below then
    // fails.
    for (int i = 0; i < 3 * 7 && !form.SaveToTemp->isEnabled(); ++i) form.RunPass();
    QCOMPARE(fixture.errors, QStringList{});
    // The pattern leaves out export.bmp, which lies in the same folder.
    const QStringList saved = QDir(folder.path()).entryList({"Explo*.bmp"}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    const QByteArray exported = ReadFile(folder.filePath("export.bmp"));
    QVERIFY(!exported.isEmpty());
    QVERIFY(exported == ReadFile(folder.filePath(saved[0])));
  }

  // Right after start the next cycle carries heat from the first, which ran
  // from another generator state; once the animation has settled it loops.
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
      // With the clear off, one pass is too early for a seamless loop and 80 passes are enough.
      // With it on, no heat carries over, so one pass will do.
      bool noted;
    } cases[] = {{false, 1, true}, {false, 16 * 5, false}, {true, 1, false}};
    for (const auto& c : cases) {
      Fixture fixture;
      if (c.clear) fixture.form->ClearBitm->click();
      fixture.RunPasses(c.passes);
      // The cases share folder and name, so from the second on the export replaces an existing
      // file, which must not count as an error.
      fixture.Export(choices);
      QCOMPARE(fixture.errors, QStringList{});
      QCOMPARE(fixture.notes.size(), 1);
      QCOMPARE(fixture.notes[0].contains(seam), c.noted);
    }
  }

  void exportFailureIsReported_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing folder") << ExportOptions{} << "missing"
                                    << "Cannot create file";
    QTest::newRow("missing folder, frames")
        << ExportOptions{.format = ExportFormat::PngFrames, .json = true} << "missing"
        << "Cannot create file";
  }
  void exportFailureIsReported() {
    QFETCH(ExportOptions, options);
    QFETCH(QString, subfolder);
    QFETCH(QString, mentions);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    fixture.RunPasses(2);
    const Snapshot before = Take(*fixture.form);
    ExportChoices choices;
    choices.options = options;
    // filePath() only joins the names and creates nothing, so the folder really is missing.
    choices.folder = folder.filePath(subfolder);
    fixture.Export(choices);
    // One message for the whole export, even when it would have written many frames and a JSON
    // file.
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY2(
        fixture.errors[0].startsWith("Export failed: ") && fixture.errors[0].contains(mentions),
        qPrintable(fixture.errors[0]));
    QCOMPARE(fixture.notes, QStringList{});
    QVERIFY(Take(*fixture.form) == before);
    // Nothing may be left behind: neither a part of a file nor the missing folder itself.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
  }

  // The dialog opens with the last accepted choices; the frame rate follows
  // the window's until the user has accepted one.
  void dialogRemembersChoices() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(1);
    form.SpinEdit9->SetValue(24);
    ExportChoices shown;
    form.SetExportDialogRunner([&shown](ExportDialog& dialog) {
      // Copies the choices out of the dialog, since the test looks at them after the runner has
      // returned.
      shown = dialog.Choices();
      return false;
    });
    // Cancelling writes no files, and the rate of 24 shown here must not count as accepted.
    form.ExportButton->click();
    QCOMPARE(shown.options.framesPerSecond, 24);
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
                      .json = true,
                      .framesPerSecond = 12};
    chosen.folder = folder.path();
    chosen.name = "kept";
    fixture.Export(chosen);
    QCOMPARE(fixture.errors, QStringList{});
    // The window now says 30 and the accepted choice said 12. The dialog has to come back with 12.
    form.SpinEdit9->SetValue(30);
    form.SetExportDialogRunner([&shown](ExportDialog& dialog) {
      shown = dialog.Choices();
      return false;
    });
    form.ExportButton->click();
    const ExportOptions& o = shown.options;
    QCOMPARE(o.format, chosen.options.format);
    QCOMPARE(o.layout, chosen.options.layout);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE((std::vector<int>{o.columns, o.spacing, o.border, o.scale, o.framesPerSecond}),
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
    source.form->ApplyPreset(Unusual());
    // Given without an extension; saving has to add .json.
    source.presetFile = folder.filePath("mine");
    source.form->SavePresetButton->click();
    QCOMPARE(source.errors, QStringList{});
    const QString file = folder.filePath("mine.json");
    QVERIFY(QFile::exists(file));

    Fixture target;
    target.RunPasses(2);
    target.presetFile = file;
    target.form->LoadPresetButton->click();
    QCOMPARE(target.errors, QStringList{});
    MainForm& form = *target.form;
    EffectSettings expected = Unusual().settings;
    QCOMPARE(form.Settings(), expected);
    // Compares the texts too, because equal settings do not prove that each control shows its
    // value.
    QCOMPARE(ControlTexts(form), ControlTexts(*source.form));
    QCOMPARE(form.CurrentPalette(), Unusual().palette);
    // Read before the next pass, so the frame count has to take effect on loading.
    QCOMPARE(form.Engine().Frames(), expected.frames);
    form.RunPass();
    // The last frame is drawn anew from the engine's heat with the preset's palette. It equals the
    // window's picture only if the window draws with the loaded palette and not merely reports it.
    torvelin::Image24 gray(form.FrameImage().Width(), form.FrameImage().Height());
    torvelin::RenderFrame(form.Engine().Heat(), torvelin::MakePalette(Unusual().palette), gray);
    QCOMPARE(form.FrameImage(), gray);
  }

  // Keys a file leaves out take their defaults; the field size stays, since
  // the field is fixed once the animation runs.
  void presetLoadAppliesDefaultsAndKeepsField() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("partial.json");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(R"({"format":"torvelin-preset","version":1,"palette":"electra",)"
              R"("field":{"width":32,"height":100},"ring":{"density":90}})");
    // Closing writes out what QFile still buffers; the window opens the file by itself and could
    // otherwise find it short.
    out.close();
    Fixture fixture;
    fixture.RunPasses(2);
    // Starts from unusual values so that a reset shows. From the defaults, a setting that was
    // reset would look like one left alone.
    fixture.form->ApplyPreset(Unusual());
    fixture.presetFile = file;
    fixture.form->LoadPresetButton->click();
    QCOMPARE(fixture.errors, QStringList{});
    EffectSettings expected;
    expected.ringDensity = 90;
    // Also covers the field, since `expected` keeps the default size and not the 32 by 100 from
    // the file.
    QCOMPARE(fixture.form->Settings(), expected);
    QCOMPARE(fixture.form->XSize->Value(), 64);
    // The box and the engine are asked separately, as one could change without the other.
    QCOMPARE(fixture.form->Engine().FieldWidth(), 64);
    QCOMPARE(fixture.form->CurrentPalette(), PaletteKind::Electra);
  }

  void brokenPresetChangesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");
    // Leaves the outer brace open. The rows add their keys and close it, and the malformed row
    // uses it just as it is.
    const QString head = R"({"format":"torvelin-preset","version":1,)";
    // Two valid keys come before the bad one, so a loader that applied keys while reading would
    // leave 5 frames and another palette behind.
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
    // A null string, unlike an empty one, means that no file is written at all.
    QTest::newRow("missing file") << QString() << "Cannot read preset file";
  }
  void brokenPresetChangesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("broken.json");
    if (!text.isNull()) {
      // The file is closed at the end of this block, before the window reads it.
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(text.toUtf8());
    }
    Fixture fixture;
    MainForm& form = *fixture.form;
    fixture.RunPasses(2);
    // Moves the settings away from the defaults, so falling back to them after an error would be
    // noticed.
    form.ApplyPreset(Unusual());
    const EffectSettings settings = form.Settings();
    const QStringList controls = ControlTexts(form);
    const int32_t frames = form.Engine().Frames();
    fixture.presetFile = file;
    form.LoadPresetButton->click();
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY2(fixture.errors[0].contains(mentions), qPrintable(fixture.errors[0]));
    // The message must name the file as well as the cause.
    QVERIFY2(fixture.errors[0].contains(file), qPrintable(fixture.errors[0]));
    QCOMPARE(form.Settings(), settings);
    QCOMPARE(ControlTexts(form), controls);
    QCOMPARE(form.CurrentPalette(), Unusual().palette);
    QCOMPARE(form.Engine().Frames(), frames);
  }

  // A box still holding a typed value beyond its range is saved as the
  // engine reads it, so the file always loads again.
  void savedPresetHoldsClampedValues() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.SpinEdit14->selectAll();
    QTest::keyClicks(form.SpinEdit14, "500");
    form.SpinEdit1->SetText("");
    QCOMPARE(form.SpinEdit14->Text(), QStringLiteral("500"));
    fixture.presetFile = folder.filePath("clamped.json");
    form.SavePresetButton->click();
    QCOMPARE(fixture.errors, QStringList{});
    // LoadPreset reads the file without the window, so this checks what was written and not what a
    // box shows. It would also throw or fail here if the file could not be loaded again.
    const Preset loaded = torvelin::LoadPreset(torvelin::ui::ToFilesystemPath(fixture.presetFile));
    QCOMPARE(loaded.settings.ringDensity, torvelin::ranges::kRingDensity.max);
    QCOMPARE(loaded.settings.sparkAttempts, torvelin::ranges::kSparkAttempts.min);
  }

  void cancelledFileDialogsDoNothing() {
    Fixture fixture;
    fixture.RunPasses(1);
    const EffectSettings settings = fixture.form->Settings();
    fixture.presetFile = QString();
    fixture.form->SavePresetButton->click();
    fixture.form->LoadPresetButton->click();
    // Both buttons did ask for a file, so the unchanged settings come from the empty answer and
    // not from buttons that do nothing.
    QCOMPARE(fixture.fileDialogs, 2);
    QCOMPARE(fixture.errors, QStringList{});
    QCOMPARE(fixture.form->Settings(), settings);
  }
};

// QTEST_MAIN creates the application object before the tests run, which Qt needs before any widget
// is built.
QTEST_MAIN(ExportPresetsTest)
#include "test_export_presets.moc"
