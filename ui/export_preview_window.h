#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "session/export_preview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace torvelin::ui {

// RGBA pixels, rows top to bottom, as a QImage of their own.
QImage ToImage(const RgbImage& picture);

// What the canvas draws under a transparent background.
enum class Backdrop { Checkerboard, Black, White, Grey, Chosen };

// Paints one picture scaled by a whole number without smoothing, over a
// backdrop, repeated side by side `tiles` times.
class PictureCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PictureCanvas(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  void SetZoom(int zoom);
  void SetTiles(int tiles);
  // `colour` for Backdrop::Chosen.
  void SetBackdrop(Backdrop backdrop, const QColor& colour = {});
  const QImage& Picture() const { return picture_; }
  // What the canvas shows, at its own size: the tiles over the backdrop.
  QImage Rendered() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Draw(QPainter& painter) const;
  void Resized();

  QImage picture_;
  int zoom_ = 4;
  int tiles_ = 1;
  Backdrop backdrop_ = Backdrop::Checkerboard;
  QColor colour_;
};

// The loop as the export will write it, in a window of its own beside the
// export dialog: its frames at the export's rate, played once for a
// one-shot (stopping on the last frame) or looped, the trimmed rectangle,
// tiled three times when the field wraps, and the sheet as it is laid out.
// Its controls by object name: Tabs, LoopCanvas, PlayButton, StepBack,
// StepForward, FrameSlider, FrameNumber, Zoom, Backdrop, Info, SheetCanvas,
// SheetInfo.
class ExportPreviewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ExportPreviewWindow(QWidget* parent = nullptr);

  // Shows a new preview; the frame on show stays where it can.
  void Show(const ExportPreview& preview);

  size_t FrameCount() const { return frames_.size(); }
  // Frame k as the export writes it, unscaled.
  const QImage& Frame(size_t k) const { return frames_.at(k); }
  size_t CurrentFrame() const { return current_; }
  bool Playing() const { return timer_.isActive(); }
  int IntervalMs() const { return timer_.interval(); }
  void SetPlaying(bool playing);
  // One frame on (or back, with a negative step), paused.
  void Step(int step);
  // The frame rate's next frame, as the timer shows it.
  void Advance();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFrame(size_t k);
  void BackdropChanged();
  void RefreshInfo();

  QTabWidget* tabs_;
  PictureCanvas* loopCanvas_;
  QPushButton* playButton_;
  QPushButton* stepBack_;
  QPushButton* stepForward_;
  QSlider* slider_;
  QLabel* frameNumber_;
  QSpinBox* zoom_;
  QComboBox* backdrop_;
  QLabel* info_;
  PictureCanvas* sheetCanvas_;
  QLabel* sheetInfo_;

  std::vector<QImage> frames_;
  ExportPreview preview_;
  size_t current_ = 0;
  bool paused_ = false;  // by the user
  QColor chosen_{40, 60, 90};
  QTimer timer_;
};

}  // namespace torvelin::ui
