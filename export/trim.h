#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/heat_field.h"
#include "render/image.h"
#include "render/palette.h"

namespace torvelin {

// The crop of a cycle's frames: one rectangle for every frame, so that the
// frames keep one size and the animation's anchor stays put.
struct FrameCrop {
  PixelRect rect;           // in the unscaled frame
  int32_t sourceWidth = 0;  // the frame before cropping
  int32_t sourceHeight = 0;
  bool Trims() const { return rect.w != sourceWidth || rect.h != sourceHeight; }
};

// The smallest rectangle holding every cell whose colour in `palette` is not
// black in any of the frames (black is the sheet's background, so cropping it
// away changes nothing drawn), grown by `margin` on each side within the
// frame. A cycle with nothing lit keeps the whole frame. The frames must
// share one size.
FrameCrop LitCrop(std::span<const HeatField> frames, const Palette& palette, int32_t margin);

// Each frame cut to the crop's rectangle.
std::vector<HeatField> CropFrames(std::span<const HeatField> frames, const PixelRect& rect);

}  // namespace torvelin
