#include "ui/export_preview_window.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "settings/frame_time.h"

namespace torvelin::ui {

QImage ToImage(const RgbImage& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
  const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(image.scanLine(y), picture.bytes.data() + static_cast<size_t>(y) * rowBytes,
                rowBytes);
  }
  return image;
}

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) {}

void PictureCanvas::SetPicture(const QImage& picture) {
  picture_ = picture;
  Resized();
}

void PictureCanvas::SetZoom(int zoom) {
  zoom_ = zoom;
  Resized();
}

void PictureCanvas::SetTiles(int tiles) {
  tiles_ = tiles;
  Resized();
}

void PictureCanvas::Resized() {
  // The scroll area around the canvas takes the size it is given.
  resize(sizeHint());
  updateGeometry();
  update();
}

void PictureCanvas::SetBackdrop(Backdrop backdrop, const QColor& colour) {
  backdrop_ = backdrop;
  colour_ = colour;
  update();
}

QSize PictureCanvas::sizeHint() const {
  return {picture_.width() * zoom_ * tiles_, picture_.height() * zoom_};
}

void PictureCanvas::Draw(QPainter& painter) const {
  const QSize size = sizeHint();
  const QRect area(QPoint(0, 0), size);
  switch (backdrop_) {
    case Backdrop::Checkerboard: {
      constexpr int kSquare = 8;
      painter.fillRect(area, QColor(204, 204, 204));
      for (int y = 0; y < size.height(); y += kSquare) {
        for (int x = (y / kSquare) % 2 * kSquare; x < size.width(); x += 2 * kSquare) {
          painter.fillRect(QRect(x, y, kSquare, kSquare).intersected(area), Qt::white);
        }
      }
      break;
    }
    case Backdrop::Black:
      painter.fillRect(area, Qt::black);
      break;
    case Backdrop::White:
      painter.fillRect(area, Qt::white);
      break;
    case Backdrop::Grey:
      painter.fillRect(area, QColor(128, 128, 128));
      break;
    case Backdrop::Chosen:
      painter.fillRect(area, colour_);
      break;
  }
  // Crisp: every pixel a square of zoom × zoom.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int tile = 0; tile < tiles_; ++tile) {
    painter.drawImage(QRect(tile * picture_.width() * zoom_, 0, picture_.width() * zoom_,
                            picture_.height() * zoom_),
                      picture_);
  }
}

QImage PictureCanvas::Rendered() const {
  QImage image(sizeHint(), QImage::Format_RGB32);
  QPainter painter(&image);
  Draw(painter);
  return image;
}

void PictureCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

namespace {

QPushButton* ToolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& tip) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(tip);
  return button;
}

// A canvas that scrolls when larger than its room.
QScrollArea* Scrolled(QWidget* parent, PictureCanvas* canvas) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(canvas);
  scroll->setWidgetResizable(false);
  scroll->setAlignment(Qt::AlignCenter);
  return scroll;
}

}  // namespace

ExportPreviewWindow::ExportPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ExportPreviewWindow"));
  setWindowTitle(tr("Export preview"));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("Tabs"));

  auto* loopPage = new QWidget(tabs_);
  loopCanvas_ = new PictureCanvas;
  loopCanvas_->setObjectName(QStringLiteral("LoopCanvas"));
  playButton_ = ToolButton(loopPage, "PlayButton", tr("Pause"), tr("Play or pause (Space)"));
  stepBack_ = ToolButton(loopPage, "StepBack", tr("◀"), tr("One frame back (Left)"));
  stepForward_ = ToolButton(loopPage, "StepForward", tr("▶"), tr("One frame on (Right)"));
  slider_ = new QSlider(Qt::Horizontal, loopPage);
  slider_->setObjectName(QStringLiteral("FrameSlider"));
  slider_->setToolTip(tr("The frame on show"));
  frameNumber_ = new QLabel(loopPage);
  frameNumber_->setObjectName(QStringLiteral("FrameNumber"));
  zoom_ = new QSpinBox(loopPage);
  zoom_->setObjectName(QStringLiteral("Zoom"));
  zoom_->setRange(1, 8);
  zoom_->setValue(4);
  zoom_->installEventFilter(this);
  zoom_->setPrefix(QStringLiteral("×"));
  zoom_->setToolTip(tr("Zoom: every pixel as a square of 1 to 8 screen pixels"));
  backdrop_ = new QComboBox(loopPage);
  backdrop_->setObjectName(QStringLiteral("Backdrop"));
  backdrop_->addItem(tr("Checkerboard"), static_cast<int>(Backdrop::Checkerboard));
  backdrop_->addItem(tr("Black"), static_cast<int>(Backdrop::Black));
  backdrop_->addItem(tr("White"), static_cast<int>(Backdrop::White));
  backdrop_->addItem(tr("Grey"), static_cast<int>(Backdrop::Grey));
  backdrop_->addItem(tr("Colour…"), static_cast<int>(Backdrop::Chosen));
  backdrop_->setToolTip(tr("What shows through a transparent background"));
  info_ = new QLabel(loopPage);
  info_->setObjectName(QStringLiteral("Info"));
  info_->setWordWrap(true);

  auto* controls = new QHBoxLayout;
  controls->addWidget(playButton_);
  controls->addWidget(stepBack_);
  controls->addWidget(stepForward_);
  controls->addWidget(slider_, 1);
  controls->addWidget(frameNumber_);
  auto* look = new QHBoxLayout;
  look->addWidget(new QLabel(tr("Zoom"), loopPage));
  look->addWidget(zoom_);
  look->addWidget(new QLabel(tr("Under transparency"), loopPage));
  look->addWidget(backdrop_);
  look->addStretch(1);
  auto* loopLayout = new QVBoxLayout(loopPage);
  loopLayout->addWidget(Scrolled(loopPage, loopCanvas_), 1);
  loopLayout->addLayout(controls);
  loopLayout->addLayout(look);
  loopLayout->addWidget(info_);
  tabs_->addTab(loopPage, tr("Loop"));

  auto* sheetPage = new QWidget(tabs_);
  sheetCanvas_ = new PictureCanvas;
  sheetCanvas_->setObjectName(QStringLiteral("SheetCanvas"));
  sheetCanvas_->SetZoom(1);
  sheetInfo_ = new QLabel(sheetPage);
  sheetInfo_->setObjectName(QStringLiteral("SheetInfo"));
  sheetInfo_->setWordWrap(true);
  auto* sheetLayout = new QVBoxLayout(sheetPage);
  sheetLayout->addWidget(Scrolled(sheetPage, sheetCanvas_), 1);
  sheetLayout->addWidget(sheetInfo_);
  tabs_->addTab(sheetPage, tr("Sheet"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  resize(560, 480);

  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ExportPreviewWindow::Advance);
  connect(playButton_, &QPushButton::clicked, this, [this] { SetPlaying(!Playing()); });
  connect(stepBack_, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(stepForward_, &QPushButton::clicked, this, [this] { Step(1); });
  connect(slider_, &QSlider::valueChanged, this,
          [this](int value) { ShowFrame(static_cast<size_t>(value)); });
  connect(zoom_, &QSpinBox::valueChanged, loopCanvas_, &PictureCanvas::SetZoom);
  connect(backdrop_, &QComboBox::currentIndexChanged, this, &ExportPreviewWindow::BackdropChanged);
  auto* pause = new QShortcut(QKeySequence(Qt::Key_Space), this);
  connect(pause, &QShortcut::activated, this, [this] { SetPlaying(!Playing()); });
  auto* back = new QShortcut(QKeySequence(Qt::Key_Left), this);
  connect(back, &QShortcut::activated, this, [this] { Step(-1); });
  auto* on = new QShortcut(QKeySequence(Qt::Key_Right), this);
  connect(on, &QShortcut::activated, this, [this] { Step(1); });
}

// A space typed into the zoom box would be refused there: it pauses and
// plays, as everywhere else in the window. The box keeps its arrows.
bool ExportPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zoom_ && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    return true;  // left unaccepted: the shortcut takes the key
  }
  return QWidget::eventFilter(watched, event);
}

void ExportPreviewWindow::BackdropChanged() {
  const auto backdrop = static_cast<Backdrop>(backdrop_->currentData().toInt());
  if (backdrop == Backdrop::Chosen) {
    const QColor colour = QColorDialog::getColor(chosen_, this, tr("Colour under transparency"));
    if (colour.isValid()) chosen_ = colour;
  }
  loopCanvas_->SetBackdrop(backdrop, chosen_);
  sheetCanvas_->SetBackdrop(backdrop, chosen_);
}

void ExportPreviewWindow::Show(const ExportPreview& preview) {
  frames_.clear();
  for (const RgbImage& frame : preview.frames) frames_.push_back(ToImage(frame));
  preview_ = preview;
  preview_.frames.clear();  // kept as images
  loopCanvas_->SetTiles(preview.tiles ? 3 : 1);
  slider_->setRange(0, std::max<int>(0, static_cast<int>(frames_.size()) - 1));
  timer_.setInterval(FrameDurationMs(std::max(1, preview.framesPerSecond)));
  ShowFrame(std::min(current_, frames_.empty() ? 0 : frames_.size() - 1));
  if (preview.sheet) {
    sheetCanvas_->SetPicture(ToImage(*preview.sheet));
  } else {
    sheetCanvas_->SetPicture(QImage());
  }
  RefreshInfo();
  if (frames_.empty()) {
    timer_.stop();
  } else if (!paused_ && !Playing()) {
    timer_.start();
  }
  playButton_->setText(Playing() ? tr("Pause") : tr("Play"));
}

void ExportPreviewWindow::SetPlaying(bool playing) {
  paused_ = !playing;
  if (playing && !frames_.empty()) {
    // A one-shot that has ended plays again from its start.
    if (preview_.playsOnce && current_ + 1 == frames_.size()) ShowFrame(0);
    timer_.start();
  } else {
    timer_.stop();
  }
  playButton_->setText(Playing() ? tr("Pause") : tr("Play"));
}

void ExportPreviewWindow::Step(int step) {
  SetPlaying(false);
  if (frames_.empty()) return;
  const auto count = static_cast<int>(frames_.size());
  ShowFrame(static_cast<size_t>(((static_cast<int>(current_) + step) % count + count) % count));
}

void ExportPreviewWindow::Advance() {
  if (frames_.empty()) return;
  if (current_ + 1 < frames_.size()) {
    ShowFrame(current_ + 1);
  } else if (preview_.playsOnce) {
    timer_.stop();  // a one-shot stops on its last frame
    playButton_->setText(tr("Play"));
  } else {
    ShowFrame(0);
  }
}

void ExportPreviewWindow::ShowFrame(size_t k) {
  current_ = k;
  if (frames_.empty()) {
    loopCanvas_->SetPicture(QImage());
    frameNumber_->setText(QString());
    return;
  }
  loopCanvas_->SetPicture(frames_[k]);
  const QSignalBlocker quiet(slider_);
  slider_->setValue(static_cast<int>(k));
  frameNumber_->setText(tr("%1 of %2").arg(k + 1).arg(frames_.size()));
}

void ExportPreviewWindow::RefreshInfo() {
  if (frames_.empty()) {
    info_->setText(tr("Nothing to show: the export would be refused."));
  } else {
    QString text = tr("%1 frames at %2 fps").arg(frames_.size()).arg(preview_.framesPerSecond);
    text += preview_.playsOnce ? tr(", played once: it stops on its last frame")
                               : tr(", played in a loop");
    const PixelRect& crop = preview_.crop;
    if (crop.w != preview_.sourceWidth || crop.h != preview_.sourceHeight) {
      text += QStringLiteral("\n") + tr("Trimmed to %1 × %2 at (%3, %4) of the %5 × %6 frame")
                                         .arg(crop.w)
                                         .arg(crop.h)
                                         .arg(crop.x)
                                         .arg(crop.y)
                                         .arg(preview_.sourceWidth)
                                         .arg(preview_.sourceHeight);
    }
    if (preview_.tiles) text += QStringLiteral("\n") + tr("Wrap X: shown three times side by side");
    info_->setText(text);
  }
  if (!preview_.sheet) {
    sheetInfo_->setText(tr("This format writes no sheet."));
  } else if (preview_.sheetReduction > 1) {
    sheetInfo_->setText(tr("Sheet of %1 × %2 pixels, shown at 1/%3")
                            .arg(preview_.sheetWidth)
                            .arg(preview_.sheetHeight)
                            .arg(preview_.sheetReduction));
  } else {
    sheetInfo_->setText(
        tr("Sheet of %1 × %2 pixels").arg(preview_.sheetWidth).arg(preview_.sheetHeight));
  }
}

}  // namespace torvelin::ui
