#pragma once

#include "heat_field.h"
#include "image.h"
#include "palette.h"

namespace torvelin {

// Maps every cell of the field through the palette into `frame`, which must
// have the field's size.
void RenderFrame(const HeatField& heat, const Palette& palette, Image24& frame);

}  // namespace torvelin
