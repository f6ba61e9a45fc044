/*
 * Finds the part of a set of frames that shows and cuts it out. LitCrop turns the palette into a
 * table of visible heats, scans every cell against it and keeps the outermost hits over all frames
 * as one rectangle; CropFrames takes such a rectangle and copies it out of each frame, heats
 * unchanged.
 */
#include "export/trim.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace torvelin {

FrameCrop LitCrop(std::span<const HeatField> frames, const Palette& palette, int32_t margin) {
  FrameCrop crop;
  if (frames.empty()) return crop;
  crop.sourceWidth = frames.front().Width();
  crop.sourceHeight = frames.front().Height();
  std::array<bool, 256> lit{};
  // What counts is the colour, not the heat: a nonzero heat whose entry is black is unlit too.
  for (size_t heat = 0; heat < palette.size(); ++heat) lit[heat] = palette[heat] != Bgr{};
  int32_t left = crop.sourceWidth;
  int32_t top = crop.sourceHeight;
  int32_t right = -1;  // inclusive
  int32_t bottom = -1;
  for (const HeatField& frame : frames) {
    for (int32_t y = 0; y < frame.Height(); ++y) {
      int32_t first = -1;
      int32_t last = -1;
      for (int32_t x = 0; x < frame.Width(); ++x) {
        if (!lit[frame.At(x, y)]) continue;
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
  // right leaves -1 only when some cell is lit, so this catches frames that are black throughout.
  if (right < 0) {
    crop.rect = {0, 0, crop.sourceWidth, crop.sourceHeight};
    return crop;
  }
  // In a frame 64 wide, lit columns 2 to 10 with a margin of 4 give left 0 and right 14, so a
  // width of 15.
  left = std::max(0, left - margin);
  top = std::max(0, top - margin);
  right = std::min(crop.sourceWidth - 1, right + margin);
  bottom = std::min(crop.sourceHeight - 1, bottom + margin);
  crop.rect = {left, top, right - left + 1, bottom - top + 1};
  return crop;
}

std::vector<HeatField> CropFrames(std::span<const HeatField> frames, const PixelRect& rect) {
  std::vector<HeatField> cropped;
  cropped.reserve(frames.size());
  for (const HeatField& frame : frames) {
    HeatField& out = cropped.emplace_back(rect.w, rect.h);
    for (int32_t y = 0; y < rect.h; ++y) {
      // The step down is the frame's own width, not the rectangle's; rect must lie inside every
      // frame, as nothing here clamps it.
      const uint8_t* row = frame.Data() + static_cast<size_t>(rect.y + y) * frame.Width() + rect.x;
      std::memcpy(&out.At(0, y), row, static_cast<size_t>(rect.w));
    }
  }
  return cropped;
}

}  // namespace torvelin
