#include "export/trim.h"

#include <algorithm>
#include <cstring>

namespace torvelin {

FrameCrop LitCrop(std::span<const Image24> frames, int32_t margin) {
  FrameCrop crop;
  if (frames.empty()) return crop;
  crop.sourceWidth = frames.front().Width();
  crop.sourceHeight = frames.front().Height();
  int32_t left = crop.sourceWidth;
  int32_t top = crop.sourceHeight;
  int32_t right = -1;  // inclusive
  int32_t bottom = -1;
  for (const Image24& frame : frames) {
    for (int32_t y = 0; y < frame.Height(); ++y) {
      const uint8_t* row = frame.Row(y);
      int32_t first = -1;
      int32_t last = -1;
      for (int32_t x = 0; x < frame.Width(); ++x) {
        const uint8_t* pixel = row + static_cast<size_t>(x) * 3;
        if ((pixel[0] | pixel[1] | pixel[2]) == 0) continue;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    crop.rect = {0, 0, crop.sourceWidth, crop.sourceHeight};
    return crop;
  }
  left = std::max(0, left - margin);
  top = std::max(0, top - margin);
  right = std::min(crop.sourceWidth - 1, right + margin);
  bottom = std::min(crop.sourceHeight - 1, bottom + margin);
  crop.rect = {left, top, right - left + 1, bottom - top + 1};
  return crop;
}

std::vector<Image24> CropFrames(std::span<const Image24> frames, const PixelRect& rect) {
  std::vector<Image24> cropped;
  cropped.reserve(frames.size());
  for (const Image24& frame : frames) {
    Image24& out = cropped.emplace_back(rect.w, rect.h);
    for (int32_t y = 0; y < rect.h; ++y) {
      std::memcpy(out.Row(y), frame.Row(rect.y + y) + static_cast<size_t>(rect.x) * 3,
                  out.RowBytes());
    }
  }
  return cropped;
}

}  // namespace torvelin
