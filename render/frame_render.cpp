#include "render/frame_render.h"

#include <stdexcept>
#include <string>

namespace torvelin {

void RenderFrame(const HeatField& heat, const Palette& palette, Image24& frame) {
  const int32_t width = heat.Width();
  const int32_t height = heat.Height();
  if (frame.Width() != width || frame.Height() != height) {
    throw std::invalid_argument("RenderFrame: frame is " + std::to_string(frame.Width()) + " x " +
                                std::to_string(frame.Height()) + ", field is " +
                                std::to_string(width) + " x " + std::to_string(height));
  }
  const uint8_t* cell = heat.Data();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = frame.Row(y);
    for (int32_t x = 0; x < width; ++x, ++cell, pixel += 3) {
      const Bgr& colour = palette[*cell];
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
    }
  }
}

}  // namespace torvelin
