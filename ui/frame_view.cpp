#include "frame_view.h"

#include <cstring>

namespace torvelin::ui {

void CopyFrameToImage(const Image24& frame, QImage& target) {
  // Format_BGR888 holds each pixel as the bytes B, G, R in memory, the same
  // order as Image24 and the palette, so rows copy unchanged.
  if (target.width() != frame.Width() || target.height() != frame.Height() ||
      target.format() != QImage::Format_BGR888) {
    target = QImage(frame.Width(), frame.Height(), QImage::Format_BGR888);
  }
  for (int32_t y = 0; y < frame.Height(); ++y) {
    std::memcpy(target.scanLine(y), frame.Row(y), frame.RowBytes());
  }
}

}  // namespace torvelin::ui
