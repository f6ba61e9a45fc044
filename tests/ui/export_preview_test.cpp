// The export's preview through the real window: the preview window's frames
// are the exported files' frames, the dialog's OK is disabled exactly while
// the export would be refused, and what the dialog keeps, shows and asks.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <functional>
#include <vector>

#include "export/export_formats.h"
#include "export/exporter.h"
#include "export/sheet.h"
#include "session/session.h"
#include "settings/frame_time.h"
#include "settings/preset.h"
#include "tests/ui/window_fixture.h"
#include "ui/export_dialog.h"
#include "ui/export_preview_window.h"
#include "ui/export_runner.h"
#include "ui/language.h"
#include "ui/main_form.h"
#include "ui/platform.h"
#include "ui/spin_edit.h"

using torvelin::ExportFormat;
using torvelin::ExportOptions;
using torvelin::LoopMode;
using torvelin::SheetLayout;
using torvelin::testing::Control;
using torvelin::ui::ExportChoices;
using torvelin::ui::ExportDialog;
using torvelin::ui::ExportPreviewWindow;

namespace {

using Adjust = std::function<void(ExportDialog&)>;

void Choose(QComboBox* box, int value) {
  box->setCurrentIndex(box->findData(value));
}

void SetFormat(ExportDialog& dialog, ExportFormat format) {
  Choose(Control<QComboBox>(dialog, "Format"), static_cast<int>(format));
}

void SetLoop(ExportDialog& dialog, LoopMode mode, int frames = 8) {
  Choose(Control<QComboBox>(dialog, "LoopMode"), static_cast<int>(mode));
  Control<QSpinBox>(dialog, "CrossfadeFrames")->setValue(frames);
}

// Every frame of an exported GIF, as Qt's reader composes it.
std::vector<QImage> ReadFrames(const QString& path) {
  std::vector<QImage> frames;
  QImageReader reader(path);
  QImage frame;
  while (reader.read(&frame)) {
    QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    // A GIF's transparent index has no colour: read as transparent black.
    for (int y = 0; y < rgba.height(); ++y) {
      uint8_t* row = rgba.scanLine(y);
      for (int x = 0; x < rgba.width(); ++x) {
        if (row[4 * x + 3] == 0) std::memset(row + 4 * x, 0, 4);
      }
    }
    frames.push_back(rgba);
  }
  return frames;
}

// The same size and the same bytes, row by row.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  const auto rowBytes = static_cast<size_t>(a.width()) * 4;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
  }
  return true;
}

// `rect` of `picture`, every `scale`-th pixel: a frame at its own size.
QImage Cut(const QImage& picture, const QRect& rect, int scale) {
  return picture.copy(rect)
      .scaled(rect.width() / scale, rect.height() / scale, Qt::IgnoreAspectRatio,
              Qt::FastTransformation)
      .convertToFormat(QImage::Format_RGBA8888);
}

// The window's dialog, with a test's choices, its preview window open.
struct Exporter : torvelin::testing::WindowFixture {
  QTemporaryDir folder;
  // What the preview window showed when the dialog was accepted.
  std::vector<QImage> shown;
  bool playsOnce = false;
  bool stoppedOnLast = false;
  int intervalMs = 0;
  QImage canvas;
  QString refusal;

  void Export(const QString& name, const Adjust& adjust) {
    form->SetExportDialogRunner([this, name, adjust](ExportDialog& dialog) {
      Control<QLineEdit>(dialog, "Folder")->setText(folder.path());
      Control<QLineEdit>(dialog, "FileName")->setText(name);
      adjust(dialog);
      refusal = dialog.Refusal();
      dialog.ShowPreviewWindow();
      ExportPreviewWindow* window = dialog.PreviewWindow();
      shown.clear();
      for (size_t k = 0; k < window->FrameCount(); ++k) {
        shown.push_back(window->Frame(k).convertToFormat(QImage::Format_RGBA8888));
      }
      intervalMs = window->IntervalMs();
      playsOnce = dialog.Preview().playsOnce;
      canvas = Control<torvelin::ui::PictureCanvas>(*window, "LoopCanvas")->Rendered();
      // Played to its end: a one-shot stops on its last frame, a loop goes on.
      window->SetPlaying(true);
      for (size_t k = 0; k < window->FrameCount(); ++k) window->Advance();
      stoppedOnLast = !window->Playing() && window->CurrentFrame() + 1 == window->FrameCount();
      return refusal.isEmpty();
    });
    Click("ExportButton");
  }
};

}  // namespace

class ExportPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { torvelin::ui::InstallLanguage(torvelin::ui::Language::Russian); }

  // The preview window's frames are those of the files the export writes,
  // pixel for pixel at the export's own size: for a crossfade, a one-shot,
  // a wrapped and a trimmed transparent export.
  void previewFramesAreTheExportedFrames_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("scale");
    QTest::newRow("crossfade, frame files at scale 2")
        << ExportFormat::PngFrames << Adjust([](ExportDialog& d) {
             SetLoop(d, LoopMode::Crossfade, 6);
             Control<QSpinBox>(d, "Scale")->setValue(2);
           })
        << false << 2;
    QTest::newRow("one-shot GIF, transparent") << ExportFormat::Gif << Adjust([](ExportDialog& d) {
      SetLoop(d, LoopMode::OneShot);
      Control<QCheckBox>(d, "Transparent")->setChecked(true);
    }) << false << 1;
    QTest::newRow("wrapped grid sheet") << ExportFormat::Png << Adjust([](ExportDialog& d) {
      Choose(Control<QComboBox>(d, "Layout"), static_cast<int>(SheetLayout::Grid));
      Control<QSpinBox>(d, "Spacing")->setValue(2);
    }) << true << 1;
    QTest::newRow("trimmed transparent sheet at scale 3")
        << ExportFormat::Png << Adjust([](ExportDialog& d) {
             Control<QCheckBox>(d, "Trim")->setChecked(true);
             Control<QSpinBox>(d, "TrimMargin")->setValue(1);
             Control<QCheckBox>(d, "Transparent")->setChecked(true);
             Control<QSpinBox>(d, "Scale")->setValue(3);
           })
        << false << 3;
  }
  void previewFramesAreTheExportedFrames() {
    QFETCH(ExportFormat, format);
    QFETCH(Adjust, adjust);
    QFETCH(bool, wrap);
    QFETCH(int, scale);
    Exporter exporter;
    // A candle, so that trimming has dark edges to cut away.
    exporter.form->ApplyPreset(torvelin::LoadPreset(
        torvelin::ui::ToFilesystemPath(torvelin::ui::ShippedPresetFolder() + "/candle.json")));
    if (wrap) exporter.Get<QCheckBox>("WrapX")->click();
    exporter.RunPasses(2);
    exporter.Export("loop", [&](ExportDialog& d) {
      SetFormat(d, format);
      adjust(d);
    });
    QCOMPARE(exporter.errors, QStringList{});
    QCOMPARE(exporter.notes.size(), 1);
    QVERIFY(!exporter.shown.empty());
    const QSize frame = exporter.shown.front().size();
    QCOMPARE(exporter.intervalMs,
             torvelin::FrameDurationMs(exporter.form->Animation().Settings().framesPerSecond));
    QCOMPARE(exporter.stoppedOnLast, exporter.playsOnce);
    // Wrap X shows the frame three times side by side, at the zoom (4).
    QCOMPARE(exporter.canvas.width(), frame.width() * 4 * (wrap ? 3 : 1));

    const QDir out(exporter.folder.path());
    std::vector<QImage> written;
    switch (torvelin::InfoOf(format).kind) {
      case torvelin::FormatKind::Sequence:
        for (const QString& file : out.entryList({"loop_*.png"}, QDir::Files, QDir::Name)) {
          const QImage picture = QImage(out.filePath(file));
          written.push_back(Cut(picture, picture.rect(), scale));
        }
        break;
      case torvelin::FormatKind::Animation:
        written = ReadFrames(out.filePath("loop.gif"));
        break;
      case torvelin::FormatKind::Sheet: {
        const QImage sheet = QImage(out.filePath("loop.png"));
        ExportOptions options = exporter.form->LastExportChoices().options;
        const auto geometry = torvelin::ComputeSheetGeometry(
            frame.width(), frame.height(), static_cast<int32_t>(exporter.shown.size()), options);
        for (const torvelin::PixelRect& r : geometry.frames) {
          written.push_back(Cut(sheet, QRect(r.x, r.y, r.w, r.h), scale));
        }
        break;
      }
      case torvelin::FormatKind::kCount:
        QFAIL("no format");
    }
    QCOMPARE(written.size(), exporter.shown.size());
    for (size_t k = 0; k < written.size(); ++k) {
      QVERIFY2(SamePixels(written[k], exporter.shown[k]),
               qPrintable(QStringLiteral("frame %1").arg(k)));
    }
    if (QTest::currentDataTag() == QByteArrayLiteral("trimmed transparent sheet at scale 3")) {
      QVERIFY2(frame.width() < 64, "nothing was trimmed: a weak fixture");
    }
  }

  // OK is disabled exactly while the export would be refused: each case is
  // also tried on the exporter itself, and the dialog's reason is in its own
  // words, never the command line's.
  void okDisabledExactlyWhileRefused_data() {
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");  // a part of it; empty: accepted
    QTest::newRow("a plain sheet") << Adjust([](ExportDialog&) {}) << "fire" << QString();
    QTest::newRow("a strip above the side limit")
        << Adjust([](ExportDialog& d) { Control<QSpinBox>(d, "Scale")->setValue(8); }) << "fire"
        << QStringLiteral("сторона больше предела 4096");
    QTest::newRow("the limit raised") << Adjust([](ExportDialog& d) {
      Control<QSpinBox>(d, "Scale")->setValue(8);
      Control<QSpinBox>(d, "MaxSize")->setValue(8192);
    }) << "fire" << QString();
    QTest::newRow("the grid within the limit") << Adjust([](ExportDialog& d) {
      Control<QSpinBox>(d, "Scale")->setValue(8);
      Choose(Control<QComboBox>(d, "Layout"), static_cast<int>(SheetLayout::Grid));
    }) << "fire" << QString();
    QTest::newRow("a crossfade longer than the cycle")
        << Adjust([](ExportDialog& d) { SetLoop(d, LoopMode::Crossfade, 40); }) << "fire"
        << QStringLiteral("Плавная петля длиннее цикла");
    QTest::newRow("a GIF at scale 8") << Adjust([](ExportDialog& d) {
      SetFormat(d, ExportFormat::Gif);
      Control<QSpinBox>(d, "Scale")->setValue(8);
    }) << "fire" << QString();
    QTest::newRow("frame names without their number") << Adjust([](ExportDialog& d) {
      Control<QCheckBox>(d, "Json")->setChecked(true);
      Control<QLineEdit>(d, "FrameNames")->setText("{title}");
    }) << "fire" << QStringLiteral("{frame}");
    QTest::newRow("a name leaving the folder")
        << Adjust([](ExportDialog&) {}) << "sub/../../escape" << QStringLiteral("указывает папку");
    QTest::newRow("an absolute name")
        << Adjust([](ExportDialog&) {}) << "/tmp/escape" << QStringLiteral("указывает папку");
    QTest::newRow("no name") << Adjust([](ExportDialog&) {}) << "  " << QStringLiteral("имя");
  }
  void okDisabledExactlyWhileRefused() {
    QFETCH(Adjust, adjust);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    Exporter exporter;
    exporter.RunPasses(1);
    bool okEnabled = false;
    QString preview;
    ExportChoices chosen;
    exporter.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      Control<QLineEdit>(dialog, "Folder")->setText(exporter.folder.path());
      Control<QLineEdit>(dialog, "FileName")->setText(name);
      adjust(dialog);
      okEnabled =
          Control<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok)->isEnabled();
      preview = dialog.Refusal();
      chosen = dialog.Choices();
      return false;
    });
    exporter.Click("ExportButton");
    QCOMPARE(okEnabled, reason.isEmpty());
    QVERIFY2(preview.contains(reason), qPrintable(preview));
    QVERIFY2(!preview.contains(QStringLiteral("--")), qPrintable(preview));
    // The exporter agrees wherever the choices reach it.
    if (torvelin::ui::FileNameProblem(chosen.name).isEmpty()) {
      torvelin::ExportOrder order;
      order.settings = exporter.form->Animation().Settings();
      order.palette = exporter.form->CurrentPalette();
      order.setup = torvelin::ui::SetupOf(chosen);
      bool refused = false;
      try {
        const torvelin::CycleFrames cycle = torvelin::RenderExportCycle(order);
        torvelin::PlanExport(cycle, chosen.options,
                             torvelin::ui::ToFilesystemPath(exporter.folder.filePath("x.png")));
      } catch (const std::exception&) {
        refused = true;
      }
      QCOMPARE(refused, !okEnabled);
    }
  }

  // Real key presses, wherever the focus is in the preview window: Space
  // pauses and plays, the arrows step a frame back or on (wrapping at the
  // ends) and pause; in the zoom box they change the zoom.
  void keysPauseAndStep() {
    Exporter exporter;
    exporter.RunPasses(1);
    QStringList faults;
    exporter.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      Control<QLineEdit>(dialog, "Folder")->setText(exporter.folder.path());
      Control<QLineEdit>(dialog, "FileName")->setText("fire");
      dialog.ShowPreviewWindow();
      ExportPreviewWindow* window = dialog.PreviewWindow();
      window->activateWindow();
      if (!QTest::qWaitForWindowActive(window)) {
        faults << "the preview window never became active";
        return false;
      }
      const size_t count = window->FrameCount();
      for (const char* focus : {"FrameSlider", "Zoom", "PlayButton", "Backdrop"}) {
        QWidget* target = Control<QWidget>(*window, focus);
        target->setFocus();
        const auto expect = [&](bool ok, const char* what) {
          if (!ok) faults << QStringLiteral("%1 with the focus on %2").arg(what, focus);
        };
        window->SetPlaying(true);
        QTest::keyClick(target, Qt::Key_Space);
        expect(!window->Playing(), "Space did not pause");
        QTest::keyClick(target, Qt::Key_Space);
        expect(window->Playing(), "Space did not play again");
        const size_t before = window->CurrentFrame();
        if (target == Control<QWidget>(*window, "Zoom")) {
          auto* zoom = Control<QSpinBox>(*window, "Zoom");
          const int zoomBefore = zoom->value();
          QTest::keyClick(target, Qt::Key_Up);
          expect(zoom->value() == zoomBefore + 1 && window->CurrentFrame() == before,
                 "Up did not raise the zoom alone");
          continue;
        }
        QTest::keyClick(target, Qt::Key_Right);
        expect(!window->Playing() && window->CurrentFrame() == (before + 1) % count,
               "Right did not step on, paused");
        QTest::keyClick(target, Qt::Key_Left);
        QTest::keyClick(target, Qt::Key_Left);
        expect(!window->Playing() && window->CurrentFrame() == (before + count - 1) % count,
               "Left did not step back, paused");
      }
      return false;
    });
    exporter.Click("ExportButton");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }

  // A picture's name the metadata cannot hold is refused in the dialog's
  // words, naming the picture and the boxes that write metadata; a palette
  // with no entry free for an indexed PNG's background names its box.
  void metadataNameRefusedInTheDialogsWords() {
    torvelin::ExportOrder order;
    order.setup.options.json = true;
    torvelin::Session session;
    const torvelin::ExportPreview preview = session.PreviewExport(order, "f\xff.png");
    QVERIFY(preview.Refused());
    const QString reason = torvelin::ui::RefusalText(*preview.refusal, order.setup.options);
    QVERIFY2(reason.contains(QStringLiteral("Метаданные JSON рядом с файлом")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("Ресурс Godot (.tres) рядом с файлом")),
             qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("f\uFFFD.png")), qPrintable(reason));
    QVERIFY2(reason.startsWith(QStringLiteral("Метаданные не могут")), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("--")), qPrintable(reason));

    // An indexed PNG without a free palette entry names its box too.
    torvelin::ExportRefusal full;
    full.kind = torvelin::RefusalKind::PaletteFull;
    full.message = "an indexed PNG needs 1 palette entries ...; export without --indexed";
    const QString palette = torvelin::ui::RefusalText(full, order.setup.options);
    QVERIFY2(palette.contains(QStringLiteral("«PNG с палитрой»")), qPrintable(palette));
    QVERIFY2(!palette.contains(QStringLiteral("--")), qPrintable(palette));
  }

  // Through the real window: a GIF export keeps what the dialog held for
  // other formats (29.5), the file name cannot leave the folder and the
  // full paths are listed (29.8), and existing files are replaced only when
  // the user says so.
  void windowKeepsShowsAndAsks() {
    Exporter exporter;
    exporter.RunPasses(1);
    torvelin::Preset preset;
    preset.trim = {true, 2};
    preset.anchor = "0.5,1";
    exporter.form->ApplyPreset(preset);
    // A sheet with every option a GIF has no use for.
    exporter.Export("sheet", [](ExportDialog& d) {
      Choose(Control<QComboBox>(d, "Layout"), static_cast<int>(SheetLayout::Grid));
      Control<QCheckBox>(d, "Json")->setChecked(true);
      Control<QCheckBox>(d, "Godot")->setChecked(true);
      Control<QSpinBox>(d, "MaxSize")->setValue(8192);
    });
    QCOMPARE(exporter.errors, QStringList{});
    exporter.Export("anim", [](ExportDialog& d) { SetFormat(d, ExportFormat::Gif); });
    QCOMPARE(exporter.errors, QStringList{});
    QVERIFY(QFileInfo::exists(exporter.folder.filePath("anim.gif")));
    const ExportOptions kept = exporter.form->LastExportChoices().options;
    QCOMPARE(kept.format, ExportFormat::Gif);
    QVERIFY(kept.trim && kept.json && kept.godot);
    QCOMPARE(kept.trimMargin, 2);
    QCOMPARE(kept.layout, SheetLayout::Grid);
    QCOMPARE(kept.maxSize, 8192);
    QCOMPARE(exporter.form->CurrentPreset().trim, (torvelin::TrimChoice{true, 2}));
    QCOMPARE(kept.anchor, std::string("0.5,1"));
    QCOMPARE(exporter.form->CurrentPreset().anchor, std::string("0.5,1"));
    // Back to a sheet: everything is as it was.
    ExportOptions shown;
    QStringList files;
    exporter.form->SetExportDialogRunner([&](ExportDialog& dialog) {
      SetFormat(dialog, ExportFormat::Png);
      Control<QLineEdit>(dialog, "FileName")->setText("sheet");
      shown = dialog.Choices().options;
      files = Control<QPlainTextEdit>(dialog, "Files")->toPlainText().split('\n');
      Control<QLineEdit>(dialog, "FileName")->setText("sub/../../escape");
      return true;  // as if OK could be pressed
    });
    exporter.Click("ExportButton");
    QVERIFY(shown.trim && shown.json && shown.godot && shown.layout == SheetLayout::Grid);
    QCOMPARE(shown.anchor, std::string("0.5,1"));
    const QString folder = QDir::toNativeSeparators(QDir(exporter.folder.path()).absolutePath());
    QCOMPARE(files,
             (QStringList{folder + "/sheet.png", folder + "/sheet.json", folder + "/sheet.tres"}));
    // The name that leaves the folder writes nothing anywhere.
    QCOMPARE(exporter.errors.size(), 1);
    QVERIFY2(exporter.errors[0].contains(QStringLiteral("указывает папку")),
             qPrintable(exporter.errors[0]));
    QVERIFY(!QFileInfo::exists(QDir(exporter.folder.path()).filePath("../escape.png")));

    // The same files again: asked first, replaced only on yes.
    const QDateTime before = QFileInfo(exporter.folder.filePath("anim.gif")).lastModified();
    exporter.questions.clear();
    exporter.answer = false;
    exporter.Export("anim", [](ExportDialog& d) { SetFormat(d, ExportFormat::Gif); });
    QCOMPARE(exporter.questions.size(), 1);
    QVERIFY2(exporter.questions[0].contains(folder + "/anim.gif"),
             qPrintable(exporter.questions[0]));
    QCOMPARE(exporter.notes.size(), 2);
    QCOMPARE(QFileInfo(exporter.folder.filePath("anim.gif")).lastModified(), before);
    exporter.answer = true;
    exporter.Export("anim", [](ExportDialog& d) { SetFormat(d, ExportFormat::Gif); });
    QCOMPARE(exporter.notes.size(), 3);
  }

  // The canvas draws pixels as crisp squares of the zoom, over the chosen
  // backdrop where they are transparent, tiled as asked.
  void canvasShowsTransparencyOverItsBackdrop() {
    QImage picture(2, 1, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    picture.setPixelColor(1, 0, QColor(255, 128, 0, 255));
    torvelin::ui::PictureCanvas canvas;
    canvas.SetPicture(picture);
    canvas.SetZoom(8);
    canvas.SetTiles(3);
    canvas.SetBackdrop(torvelin::ui::Backdrop::Chosen, QColor(10, 20, 30));
    QImage shown = canvas.Rendered();
    QCOMPARE(shown.size(), QSize(48, 8));
    for (int tile = 0; tile < 3; ++tile) {
      QCOMPARE(shown.pixelColor(tile * 16 + 3, 4), QColor(10, 20, 30));
      QCOMPARE(shown.pixelColor(tile * 16 + 8, 0), QColor(255, 128, 0));
      QCOMPARE(shown.pixelColor(tile * 16 + 15, 7), QColor(255, 128, 0));
    }
    canvas.SetBackdrop(torvelin::ui::Backdrop::Checkerboard);
    canvas.SetZoom(16);
    shown = canvas.Rendered();
    // Squares of 8 alternate along the transparent pixel's 16 columns.
    QVERIFY(shown.pixelColor(2, 2) != shown.pixelColor(10, 2));
  }

  // The progress and its Cancel stay until the last file is in place: once
  // every file is encoded, the dialog says the files are being put in place
  // and offers no Cancel that could not be kept (29.7).
  void progressStaysUntilTheFilesAreInPlace() {
    torvelin::testing::WindowFixture fixture;
    torvelin::ui::ExportRunner& runner = fixture.form->Exports();
    runner.SetProgressDelay(0);
    torvelin::ui::ExportJob job;
    struct Seen {
      bool visible;
      bool cancelEnabled;
      QString label;
    };
    std::vector<Seen> seen;
    const auto look = [&] {
      const QList<QProgressDialog*> dialogs = fixture.form->findChildren<QProgressDialog*>();
      if (dialogs.isEmpty()) return Seen{false, false, {}};
      QProgressDialog* progress = dialogs.front();
      bool cancel = false;
      for (QPushButton* button : progress->findChildren<QPushButton*>())
        cancel |= button->isEnabled();
      return Seen{progress->isVisible(), cancel, progress->labelText()};
    };
    QTimer::singleShot(100, [&] {
      job.total = 1000;
      job.done = 500;
    });
    QTimer::singleShot(200, [&] { seen.push_back(look()); });
    QTimer::singleShot(300, [&] { job.done = 1000; });  // every file encoded
    QTimer::singleShot(400, [&] { seen.push_back(look()); });
    QTimer::singleShot(500, [&] { seen.push_back(look()); });
    QTimer::singleShot(600, [&] { job.finished = true; });
    runner.ShowProgress(job);
    QCOMPARE(seen.size(), size_t{3});
    QVERIFY(seen[0].visible && seen[0].cancelEnabled);
    for (size_t i : {size_t{1}, size_t{2}}) {
      QVERIFY2(seen[i].visible, "the progress went away before the files were in place");
      QVERIFY(!seen[i].cancelEnabled);
      QCOMPARE(seen[i].label, QStringLiteral("Файлы ставятся на место…"));
    }
    QVERIFY(!look().visible);
  }
};

QTEST_MAIN(ExportPreviewTest)
#include "export_preview_test.moc"
