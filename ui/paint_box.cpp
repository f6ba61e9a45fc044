/*
 * Passes each paint event's painter to the handler, if set.
 */
#include "ui/paint_box.h"

namespace torvelin::ui {

void PaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (onPaint_) onPaint_(painter);
}

}  // namespace torvelin::ui
