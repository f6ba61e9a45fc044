#pragma once

#include <QPainter>
#include <QWidget>
#include <functional>

namespace torvelin::ui {

// A plain drawing area: everything it shows comes from its paint handler.
class PaintBox : public QWidget {
  Q_OBJECT

 public:
  using PaintHandler = std::function<void(QPainter&)>;

  explicit PaintBox(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaintHandler onPaint_;
};

}  // namespace torvelin::ui
