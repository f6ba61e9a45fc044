#pragma once

#include <QImage>

#include "render/image.h"

namespace torvelin::ui {

// Copies `frame` (blue, green, red bytes) into `target`, a 32-bit RGB image
// that is (re)allocated only when its size or format does not match.
void CopyFrameToImage(const Image24& frame, QImage& target);

}  // namespace torvelin::ui
