#include "ui/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <exception>
#include <utility>

#include "export/cycle_render.h"
#include "formats/bmp.h"
#include "io/atomic_write.h"
#include "palettes/palette_files.h"
#include "render/palette.h"
#include "settings/frame_time.h"
#include "ui/frame_view.h"
#include "ui/paint_box.h"
#include "ui/platform.h"
#include "ui/spin_edit.h"
#include "ui/table_texts.h"

namespace torvelin::ui {

// By the rule in the header, 40 gives 25 ms, 16 gives 62.5 and so 62 ms, and 0 counts as 1 and
// gives 1000 ms.
int32_t PauseMs(int32_t framesPerSecond) {
  return FrameDurationMs(framesPerSecond);
}

MainForm::MainForm(QWidget* parent) : QWidget(parent), spinStyle_(MakeSpinRepeatStyle()) {
  ShapeWindow(*this);
  CreateControls(*this, *spinStyle_,
                 [this](const ControlRow& row, QWidget* control) { WireControl(row, control); });
  SetPalette(session_.CurrentPalette());
  FillPresetList();

  passTimer_.setSingleShot(true);
  passTimer_.setTimerType(Qt::PreciseTimer);
  connect(&passTimer_, &QTimer::timeout, this, &MainForm::OnTimer);

  SetSaveFolder(DefaultSaveFolder());
  saveButton_->installEventFilter(this);
  reportError_ = [this](const QString& text, const QString& detail) {
    const QString title = QGuiApplication::applicationDisplayName();
    // The reason in the message itself, not behind a button that Enter
    // would press instead of OK.
    QMessageBox::critical(this, title,
                          detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail);
  };
  reportInfo_ = [this](const QString& text) {
    QMessageBox::information(this, QGuiApplication::applicationDisplayName(), text);
  };
  chooseSaveFile_ = [](QWidget* owner, const FileRequest& request, QString* chosenFilter) {
    return QFileDialog::getSaveFileName(owner, request.caption, request.folder, request.filter,
                                        chosenFilter);
  };
  chooseOpenFile_ = [](QWidget* owner, const FileRequest& request, QString* chosenFilter) {
    return QFileDialog::getOpenFileName(owner, request.caption, request.folder, request.filter,
                                        chosenFilter);
  };
  chooseSavePalette_ = chooseSaveFile_;
  chooseOpenPalette_ = chooseOpenFile_;
  runExportDialog_ = [](ExportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  ask_ = [this](const QString& text) {
    return QMessageBox::question(this, QGuiApplication::applicationDisplayName(), text) ==
           QMessageBox::Yes;
  };
  exportChoices_.folder = DefaultExportFolder();
}

// Defined here because the header only forward-declares QStyle, and destroying spinStyle_ needs
// the complete type.
MainForm::~MainForm() = default;

// Starting values are set before the signals are connected, so building the window runs no handler
// and writes nothing back to the session. The lambdas capture the member pointer by value, so they
// do not depend on the table row outliving this call.
void MainForm::WireControl(const ControlRow& row, QWidget* control) {
  switch (row.kind) {
    case ControlKind::Number: {
      auto* box = qobject_cast<SpinEdit*>(control);
      const auto member = row.number;
      box->SetValue(session_.Settings().*member);
      // The value goes to the session as typed; the engine clamps it.
      connect(box, &SpinEdit::Change, this,
              [this, box, member] { session_.ChangeSetting(member, box->Value()); });
      // After the setting, so the handler reads the new value.
      if (row.handler != nullptr) connect(box, &SpinEdit::Change, this, row.handler);
      // Kept so that ApplyPreset can write the session's values back into the box.
      numberControls_.push_back({member, box});
      return;
    }
    case ControlKind::Toggle: {
      auto* check = qobject_cast<QCheckBox*>(control);
      const auto member = row.toggle;
      check->setChecked(session_.Settings().*member);
      connect(check, &QCheckBox::toggled, this,
              [this, member](bool on) { session_.ChangeSetting(member, on); });
      toggleControls_.push_back({member, check});
      return;
    }
    case ControlKind::Button:
      if (row.handler != nullptr) {
        connect(qobject_cast<QPushButton*>(control), &QPushButton::clicked, this, row.handler);
      }
      return;
    case ControlKind::List:
      if (row.handler != nullptr) {
        // activated is emitted for a choice by the user and not for a change of index from code,
        // so FillPresetList can reset the list without loading a preset.
        connect(qobject_cast<QComboBox*>(control), &QComboBox::activated, this, row.handler);
      }
      return;
    case ControlKind::PaintArea:
      qobject_cast<PaintBox*>(control)->SetOnPaint(
          [this](QPainter& painter) { PaintAnimation(painter); });
      return;
    case ControlKind::PaletteStrip:
      qobject_cast<PaintBox*>(control)->SetOnPaint(
          [this](QPainter& painter) { PaintPalettePreview(painter); });
      return;
    case ControlKind::Label:
    case ControlKind::Group:
    case ControlKind::Bevel:
      return;
  }
}

void MainForm::SetErrorReporter(ErrorReporter reporter) {
  reportError_ = std::move(reporter);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == saveButton_ &&
      (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
    SetSaveFolder(saveFolder_);
  }
  return QWidget::eventFilter(watched, event);
}

void MainForm::SetSaveFolder(const QString& folder) {
  saveFolder_ = folder;
  // A long folder is shortened in the middle, so that its start and its
  // last folder stay readable; the tooltip holds it whole.
  const QFontMetrics metrics = saveButton_->fontMetrics();
  const int room =
      saveButton_->width() - 8 - metrics.horizontalAdvance(tr("Save BMP to %1").arg(QString()));
  saveButton_->setText(
      tr("Save BMP to %1")
          .arg(metrics.elidedText(saveFolder_, Qt::ElideMiddle, std::max(room, 0))));
  saveButton_->setToolTip(tr("Record the next whole cycle as one BMP strip in %1")
                              .arg(QDir::toNativeSeparators(saveFolder_)));
}

void MainForm::PaintAnimation(QPainter& painter) {
  if (firstPaint_) StartAnimation();
  // The first paint normally ends here: StartAnimation only arms the timer, and display_ is filled
  // by the first pass.
  if (!displayed_) return;
  // Each cell becomes a 2 x 2 block; the last row and column stay unpainted.
  painter.drawImage(QRect(0, 0, 2 * display_.width(), 2 * display_.height()), display_);
}

void MainForm::StartAnimation() {
  // Cleared before the attempt, so a failed start is not repeated by the next paint.
  firstPaint_ = false;
  try {
    session_.Start();
    // A palette chosen before the first frame stays.
    SetPalette(session_.CurrentPalette());
  } catch (const std::exception& error) {
    // This runs inside a paint event: show the box once painting is over.
    halted_ = true;
    const QString text = QString::fromUtf8(error.what());
    // The text is captured by value because the exception is gone when the lambda runs. With this
    // as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, text] { Halt(text); });
    return;
  }
  if (passTimerEnabled_) {
    nextStep_ = Step::Pass;
    passTimer_.start(0);
  }
}

void MainForm::RunPass() {
  if (firstPaint_) StartAnimation();
  RunFrameSteps();
}

// The strip is written last, so the new frame is already copied and queued for painting if the
// write throws. A FileWriteError is reported and the passes go on; another standard exception
// halts them.
bool MainForm::RunFrameSteps() {
  if (halted_) return false;
  try {
    Player& live = session_.Live();
    const bool stripDone = live.AdvanceFrame();
    // Turns the button back on, once the player can take a request, after SaveStripToTemp turned
    // it off.
    saveButton_->setEnabled(live.CanRequestRecording());
    CopyFrameToImage(live.Frame(), display_);
    displayed_ = true;
    // Only queues a repaint; PaintAnimation later draws display_ at double size, so a 100 x 80
    // image covers 200 x 160 pixels.
    paintBox_->update(0, 0, 2 * display_.width(), 2 * display_.height());
    if (stripDone) WriteStrip();
  } catch (const FileWriteError& error) {
    // A failed save costs that strip only, not the animation.
    ReportError(QString::fromUtf8(error.what()) + QLatin1Char('.'));
  } catch (const std::exception& error) {
    Halt(QString::fromUtf8(error.what()));
    return false;
  }
  // The window may have been closed while the error box was open.
  return !halted_;
}

void MainForm::WriteStrip() {
  const QString fileName = saveFolder_ + QStringLiteral("Explo") + QString::number(TickCountMs()) +
                           QStringLiteral(".bmp");
  WriteFileAtomically(ToFilesystemPath(fileName), EncodeBmp(session_.Live().Strip()));
  ReportInfo(tr("The cycle is saved as “%1”.").arg(QDir::toNativeSeparators(fileName)));
}

void MainForm::OnTimer() {
  switch (nextStep_) {
    case Step::Pass:
      // Returning without arming the timer is what ends the chain of passes.
      if (!RunFrameSteps()) return;
      // A zero timer lets the events that are already waiting run first.
      nextStep_ = Step::Pause;
      passTimer_.start(0);
      return;
    case Step::Pause:
      // The frame rate is read after those events, so a change applies now.
      nextStep_ = Step::Pass;
      // The pause is added to the time the pass itself took, so the real rate stays below the
      // setting: at 25 frames a second the pause alone is 40 ms.
      passTimer_.start(PauseMs(session_.Settings().framesPerSecond));
      return;
  }
}

// The flag is set and the timer stopped before reporting, because a modal error box runs an event
// loop in which another pass could otherwise start.
void MainForm::Halt(const QString& text) {
  halted_ = true;
  passTimer_.stop();
  ReportError(text + QLatin1Char('.'));
}

void MainForm::ReportError(const QString& text, const QString& detail) {
  if (reportError_) reportError_(text, detail);
}

void MainForm::ReportInfo(const QString& text) {
  if (reportInfo_) reportInfo_(text);
}

// Sets halted_ as well as stopping the timer: a pass that is waiting in an error box sees the flag
// when the box closes, and OnTimer then does not arm the timer again.
void MainForm::closeEvent(QCloseEvent* event) {
  passTimer_.stop();
  halted_ = true;
  exportRunner_.Cancel();
  QWidget::closeEvent(event);
}

// The four handlers pass a built-in kind, which converts to PaletteSelection just as the
// CustomPalette from OpenPalette does.
void MainForm::ChooseFirePalette() {
  SetPalette(PaletteKind::Fire);
}
void MainForm::ChooseElectraPalette() {
  SetPalette(PaletteKind::Electra);
}
void MainForm::ChooseGrayScalePalette() {
  SetPalette(PaletteKind::GrayScale);
}
void MainForm::ChoosePortalPalette() {
  SetPalette(PaletteKind::Portal);
}

// The session takes the selection first; the colours are then read back from the live player, so
// the preview shows what the animation uses, for built-in and custom palettes alike.
void MainForm::SetPalette(const PaletteSelection& selection) {
  session_.SetPalette(selection);
  const Palette& colors = session_.Live().CurrentPalette();
  paletteImage_ = QImage(static_cast<int>(colors.size()), 1, QImage::Format_RGB32);
  for (int heat = 0; heat < paletteImage_.width(); ++heat) {
    const Bgr& c = colors[static_cast<size_t>(heat)];
    paletteImage_.setPixel(heat, 0, qRgb(c.red, c.green, c.blue));
  }
  palettePreview_->setToolTip(QString::fromStdString(PaletteDisplayName(selection)));
  palettePreview_->update();
}

void MainForm::PaintPalettePreview(QPainter& painter) {
  // Nearest neighbour, so every colour shows as it is; a dark frame around.
  const QRect area = palettePreview_->rect();
  // Leaves one pixel free on each side for the frame. In a 100 x 20 area the image fills 98 x 18
  // from (1, 1).
  painter.drawImage(area.adjusted(1, 1, -1, -1), paletteImage_);
  painter.setPen(Qt::black);
  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and height,
  // so 99 x 19 here covers a 100 x 20 area exactly.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void MainForm::PickNewSeed() {
  seedBox_->SetValue(static_cast<int32_t>(session_.NewSeed()));
}

// Disabled at once, so a second click cannot ask again before the next pass has checked whether
// the player accepts a request.
void MainForm::SaveStripToTemp() {
  saveButton_->setEnabled(false);
  session_.Live().RequestRecording();
}

// As a box handler this runs after the new value is stored, since WireControl connects the setting
// first.
void MainForm::FrameCountChanged() {
  session_.RefreshFrames();
}

void MainForm::ExportNextLoop() {
  // One export at a time: a second dialog over a running export would hold
  // its progress and its cancel in a loop of its own.
  if (exportRunner_.Placing()) {
    ReportInfo(tr("An export is putting its files in place: wait a moment for it to end."));
    return;
  }
  if (exportRunner_.Running()) {
    ReportInfo(tr("An export is already running: wait for it to end or cancel it."));
    return;
  }
  if (firstPaint_) StartAnimation();
  ExportChoices initial = LastExportChoices();
  // Until the user picks a rate of their own, exports run at the window's.
  if (!exportAccepted_) initial.framesPerSecond = session_.Settings().framesPerSecond;
  // The export holds the settings of the moment the dialog opened, as its
  // measure does, however long the dialog stays open.
  ExportOrder order = session_.ExportNow();
  const FireEngine& engine = session_.Live().Engine();
  // The sheet the preview window shows at most, before reducing it.
  constexpr SheetFit kPreviewSheet{2048, 2048};
  ExportDialog dialog(
      initial, engine.FieldWidth(), engine.FieldHeight(), engine.Frames(), this,
      [this, &order](int32_t cycle, const LoopChoice& loop) {
        ExportOrder asked = order;
        asked.setup.cycle = cycle;
        asked.setup.loop = loop;
        return PreviewLoop(asked);
      },
      ExportDialog::ExportPreviewer{
          [this, &order](const ExportSetup& setup) {
            ExportOrder asked = order;
            asked.setup = setup;
            return session_.PreviewPictures(asked, kPreviewSheet);
          },
          [this, &order](const ExportPreview& pictures, const ExportSetup& setup,
                         const std::filesystem::path& output) {
            ExportOrder asked = order;
            asked.setup = setup;
            return session_.PreviewFiles(pictures, asked, output);
          }});
  if (!runExportDialog_(dialog)) return;
  // The next dialog and a saved preset keep every choice, also those this
  // format has no use for; the export writes only those it has.
  const ExportChoices kept = dialog.KeptChoices();
  exportChoices_ = kept;
  exportAccepted_ = true;
  session_.SetExport(SetupOf(kept));
  if (!dialog.Refusal().isEmpty()) {
    ReportError(dialog.Refusal());
    return;
  }
  const ExportChoices chosen = dialog.Choices();
  order.setup = SetupOf(chosen);
  if (!ConfirmExportFiles(chosen, dialog.Preview())) return;

  ExportReport report;
  try {
    report = exportRunner_.Run(order, session_.ExportCycle(order), ExportOutputPath(chosen));
  } catch (const std::exception& error) {
    report = {.failed = true, .text = QString::fromUtf8(error.what()), .detail = {}};
  }
  if (report.failed) {
    ReportError(report.text, report.detail);
  } else {
    ReportInfo(report.text);
  }
}

bool MainForm::ConfirmExportFiles(const ExportChoices& choices, const ExportPreview& preview) {
  const QString folder =
      QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(choices.folder).absoluteFilePath()));
  if (!QFileInfo(choices.folder).isDir()) {
    if (!ask_(tr("The folder “%1” does not exist. Create it and export there?").arg(folder))) {
      return false;
    }
    if (!QDir().mkpath(choices.folder)) {
      ReportError(tr("The folder “%1” could not be created. Choose another folder.").arg(folder));
      return false;
    }
  }
  QStringList existing;
  for (const QString& path : FullPaths(preview)) {
    if (QFileInfo::exists(path)) existing << path;
  }
  if (existing.isEmpty()) return true;
  constexpr int kListed = 8;
  QString text = tr("%n file(s) of this export exist already. Replace them?", nullptr,
                    static_cast<int>(existing.size()));
  for (int i = 0; i < existing.size() && i < kListed; ++i)
    text += QStringLiteral("\n") + existing[i];
  if (existing.size() > kListed) text += QStringLiteral("\n…");
  return ask_(text);
}

ExportChoices MainForm::LastExportChoices() const {
  return WithSetup(exportChoices_, session_.CurrentExport());
}

void MainForm::ApplyPreset(const Preset& preset) {
  // The session keeps the field's size: it is fixed once it runs. The
  // controls then show what the session took.
  session_.ApplyPreset(preset);
  const EffectSettings& settings = session_.Settings();
  for (const NumberControl& control : numberControls_) {
    control.box->SetValue(settings.*control.setting);
  }
  for (const ToggleControl& control : toggleControls_) {
    control.check->setChecked(settings.*control.setting);
  }
  SetPalette(preset.palette);
  // Comes last, when the session and the controls already hold the preset's settings.
  FrameCountChanged();
}

LoopPreview MainForm::PreviewLoop(const ExportOrder& order) {
  if (!LoopProblem(order.setup.loop, order.settings.frames).empty()) {
    return {0, RefusalText(LoopRefusal(order), order.setup.options), false};
  }
  try {
    const CycleFrames& cycle = session_.ExportCycle(order);
    const LoopMeasure measure = session_.MeasureExport(order, cycle);
    return {measure.frames, LoopMeasureText(measure), true};
  } catch (const std::exception& error) {
    return {0, QString::fromUtf8(error.what()), false};
  }
}

bool MainForm::FileActionOrReport(const QString& path, const FileFailure& failure,
                                  const std::function<void(const std::filesystem::path&)>& action) {
  try {
    action(ToFilesystemPath(path));
    return true;
  } catch (const std::exception& error) {
    // The three values go into one arg call, which replaces all the markers together; with chained
    // calls a file name such as "a%3.json" would have its own "%3" replaced.
    ReportError(tr("%1: “%2”. %3")
                    .arg(tr(failure.what), QDir::toNativeSeparators(path), tr(failure.advice)),
                QString::fromUtf8(error.what()));
    return false;
  }
}

void MainForm::LoadPresetOrReport(const QString& path, const FileFailure& failure) {
  Preset preset;
  // A key the file leaves out takes its default, so a preset always looks
  // the same whatever the window showed before.
  const auto load = [&preset](const std::filesystem::path& file) { preset = LoadPreset(file); };
  // The preset is loaded into a local, so a file that fails halfway never reaches the session or
  // the controls.
  if (FileActionOrReport(path, failure, load)) ApplyPreset(preset);
}

void MainForm::FillPresetList() {
  presetList_->clear();
  const QString folder = ShippedPresetFolder();
  if (folder.isEmpty()) {
    // This entry carries no data, so OpenListedPreset finds an empty path and does nothing.
    presetList_->addItem(tr("(no presets)"));
    presetList_->setEnabled(false);
    return;
  }
  const QDir dir(folder);
  for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    // The full path travels as item data, while the list shows the name without its last suffix:
    // "deep.blue.json" appears as "deep.blue".
    presetList_->addItem(QFileInfo(file).completeBaseName(), dir.filePath(file));
  }
  // Nothing is loaded until the user picks one.
  presetList_->setPlaceholderText(tr("choose…"));
  // Adding the first item to an empty list selects it, so the selection is cleared here to let the
  // placeholder show.
  presetList_->setCurrentIndex(-1);
}

void MainForm::OpenListedPreset() {
  const QString path = presetList_->currentData().toString();
  if (path.isEmpty()) return;
  LoadPresetOrReport(
      path, {QT_TR_NOOP("Preset not loaded"),
             QT_TR_NOOP("The settings are unchanged; choose another preset from the list.")});
}

void MainForm::SavePresetAs() {
  QString path =
      ChooseFile(chooseSaveFile_, FileKind::Preset, tr("Save preset"), tr("Presets (*.json)"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  const Preset preset = CurrentPreset();
  const bool loopFits = session_.PresetSaveProblem().empty();
  const FileFailure failure =
      loopFits ? FileFailure{QT_TR_NOOP("Preset not saved"),
                             QT_TR_NOOP("Choose another folder or another file name.")}
               : FileFailure{QT_TR_NOOP("Preset not saved"),
                             QT_TR_NOOP("The crossfade loop is longer than the cycle: shorten it "
                                        "in the “Export…” dialog or raise the frame count.")};
  FileActionOrReport(path, failure,
                     [&preset](const std::filesystem::path& file) { SavePreset(file, preset); });
}

void MainForm::OpenPreset() {
  const QString path =
      ChooseFile(chooseOpenFile_, FileKind::Preset, tr("Load preset"), tr("Presets (*.json)"));
  if (path.isEmpty()) return;
  LoadPresetOrReport(path,
                     {QT_TR_NOOP("Preset not loaded"),
                      QT_TR_NOOP("The settings are unchanged; check the file or choose another.")});
}

namespace {

// Builds a Qt filter list with a combined entry first, then one per format. Extensions ".a" and
// ".b" give "Palettes (*.a *.b);;First (*.a);;Second (*.b)", where First and Second stand for the
// translated captions.
QString PaletteFilter() {
  QString all;
  QStringList each;
  for (const PaletteFileInfo& info : kPaletteFileFormats) {
    const QString pattern =
        QStringLiteral("*") +
        QString::fromLatin1(info.extension.data(), static_cast<qsizetype>(info.extension.size()));
    all += (all.isEmpty() ? QString() : QStringLiteral(" ")) + pattern;
    each << TableCaption(info.caption) + QStringLiteral(" (") + pattern + QStringLiteral(")");
  }
  return MainForm::tr("Palettes (%1)").arg(all) + QStringLiteral(";;") +
         each.join(QStringLiteral(";;"));
}

}  // namespace

void MainForm::OpenPalette() {
  const QString path =
      ChooseFile(chooseOpenPalette_, FileKind::Palette, tr("Load palette"), PaletteFilter());
  if (path.isEmpty()) return;
  CustomPalette custom;
  const auto load = [&custom](const std::filesystem::path& file) {
    custom = LoadPaletteFile(file);
  };
  if (FileActionOrReport(
          path,
          {QT_TR_NOOP("Palette not loaded"),
           QT_TR_NOOP("The palette is unchanged; check the file or choose another.")},
          load)) {
    SetPalette(std::move(custom));
  }
}

void MainForm::SavePaletteAs() {
  QString chosenFilter;
  QString path = ChooseFile(chooseSavePalette_, FileKind::Palette, tr("Save palette"),
                            PaletteFilter(), &chosenFilter);
  if (path.isEmpty()) return;
  // A name without extension takes the type picked in the dialog.
  if (QFileInfo(path).suffix().isEmpty()) {
    QString extension = QStringLiteral(".gpl");
    for (const PaletteFileInfo& info : kPaletteFileFormats) {
      const QString pattern = QStringLiteral("(*") +
                              QString::fromLatin1(info.extension.data(),
                                                  static_cast<qsizetype>(info.extension.size())) +
                              QStringLiteral(")");
      if (chosenFilter.endsWith(pattern)) {
        extension = QString::fromLatin1(info.extension.data(),
                                        static_cast<qsizetype>(info.extension.size()));
      }
    }
    path += extension;
  }
  FileActionOrReport(
      path,
      {QT_TR_NOOP("Palette not saved"),
       QT_TR_NOOP("Choose another folder or one of the file types offered when saving.")},
      [this](const std::filesystem::path& file) {
        SavePaletteFile(file, session_.Live().CurrentPalette(),
                        PaletteDisplayName(session_.CurrentPalette()));
      });
}

QString MainForm::ChooseFile(const FileChooser& chooser, FileKind kind, const QString& caption,
                             const QString& filter, QString* chosenFilter) {
  QString& folder = kind == FileKind::Preset ? presetFolder_ : paletteFolder_;
  const QString path = chooser(this, {caption, folder, filter}, chosenFilter);
  if (!path.isEmpty()) folder = QFileInfo(path).absolutePath();
  return path;
}

void MainForm::SetPaletteFileChoosers(FileChooser save, FileChooser open) {
  chooseSavePalette_ = std::move(save);
  chooseOpenPalette_ = std::move(open);
}

// Replaces the preset choosers only; the palette choosers hold their own copies of the defaults.
void MainForm::SetPresetFileChoosers(FileChooser save, FileChooser open) {
  chooseSaveFile_ = std::move(save);
  chooseOpenFile_ = std::move(open);
}

}  // namespace torvelin::ui
