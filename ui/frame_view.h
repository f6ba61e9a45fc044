#pragma once

#include <QImage>

#include "image.h"

namespace torvelin::ui {

// Copies `frame` into `target`, which is (re)allocated only when its size or
// format does not match. Both keep pixels as blue, green, red bytes.
void CopyFrameToImage(const Image24& frame, QImage& target);

}  // namespace torvelin::ui
