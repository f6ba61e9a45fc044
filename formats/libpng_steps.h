#pragma once

#include <png.h>

#include <csetjmp>

namespace torvelin {

// Runs `step`, a few libpng calls on `png`, and says whether libpng reported
// an error, which it does by jumping back here. `step` must hold nothing
// that needs destroying. Shared by the PNG writer and the palette-strip
// reader, each of which turns the error into its own exception.
template <class Step>
bool LibpngStepFailed(png_structp png, const Step& step) {
  if (setjmp(png_jmpbuf(png)) != 0) return true;
  step();
  return false;
}

}  // namespace torvelin
