#include "ui/frame_view.h"

namespace torvelin::ui {

void CopyFrameToImage(const Image24& frame, QImage& target) {
  // RGB32 is what the raster painter draws and scales natively; any other
  // format would be converted into a fresh image at every paint.
  if (target.width() != frame.Width() || target.height() != frame.Height() ||
      target.format() != QImage::Format_RGB32) {
    target = QImage(frame.Width(), frame.Height(), QImage::Format_RGB32);
  }
  for (int32_t y = 0; y < frame.Height(); ++y) {
    const uint8_t* bgr = frame.Row(y);
    auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int32_t x = 0; x < frame.Width(); ++x, bgr += 3) out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
  }
}

}  // namespace torvelin::ui
