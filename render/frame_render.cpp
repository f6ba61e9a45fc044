/*
 * Colours a whole heat field in one pass, with the palette packed again on each call so that
 * palette changes show.
 */
#include "render/frame_render.h"

#include <stdexcept>
#include <string>

#include "render/pixel_run.h"

namespace torvelin {

void RenderFrame(const HeatField& heat, const Palette& palette, Image24& frame) {
  const int32_t width = heat.Width();
  const int32_t height = heat.Height();
  // The write below goes by the field's cell count alone, so a smaller frame would be overrun.
  if (frame.Width() != width || frame.Height() != height) {
    throw std::invalid_argument("RenderFrame: frame is " + std::to_string(frame.Width()) + " x " +
                                std::to_string(frame.Height()) + ", field is " +
                                std::to_string(width) + " x " + std::to_string(height));
  }
  // Field cells and frame rows are both packed without gaps: one run.
  WriteThreeBytePixels(heat.Data(), heat.Size(), PackBgr(palette), frame.Row(0));
}

}  // namespace torvelin
