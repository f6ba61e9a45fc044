#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/image.h"

namespace torvelin {

// The crop of a cycle's frames: one rectangle for every frame, so that the
// frames keep one size and the animation's anchor stays put.
struct FrameCrop {
  PixelRect rect;           // in the unscaled frame
  int32_t sourceWidth = 0;  // the frame before cropping
  int32_t sourceHeight = 0;
  bool Trims() const { return rect.w != sourceWidth || rect.h != sourceHeight; }
};

// The smallest rectangle holding every pixel that is not black in any of the
// frames (black is the sheet's background, so cropping it away changes
// nothing drawn), grown by `margin` on each side within the frame. A cycle
// with nothing lit keeps the whole frame. The frames must share one size.
FrameCrop LitCrop(std::span<const Image24> frames, int32_t margin);

// Each frame cut to the crop's rectangle.
std::vector<Image24> CropFrames(std::span<const Image24> frames, const PixelRect& rect);

}  // namespace torvelin
