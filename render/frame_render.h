#pragma once

#include "engine/heat_field.h"
#include "render/image.h"
#include "render/palette.h"

namespace torvelin {

// Maps every cell of the field through the palette into `frame`, which must
// have the field's size.
void RenderFrame(const HeatField& heat, const Palette& palette, Image24& frame);

}  // namespace torvelin
