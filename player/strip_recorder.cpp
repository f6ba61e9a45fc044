#include "player/strip_recorder.h"

#include <limits>
#include <stdexcept>

namespace torvelin {

void StripRecorder::RequestSave() {
  if (state_ == State::Idle) state_ = State::Requested;
}

void StripRecorder::OnCycleStart(int32_t fieldWidth, int32_t fieldHeight, int32_t frames) {
  if (state_ != State::Requested) return;
  const int64_t width = int64_t{fieldWidth} * frames;
  if (width > std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("StripRecorder: strip width overflows");
  }
  // Pixels where the old and new sizes overlap stay; new ones are white.
  strip_.Resize(static_cast<int32_t>(width), fieldHeight);
  state_ = State::Recording;
}

bool StripRecorder::OnFrame(const Image24& frame, int32_t frameNumber, int32_t frames) {
  if (state_ != State::Recording) return false;
  const int64_t left = int64_t{frame.Width()} * (int64_t{frameNumber} - 1);
  // A frame past the strip's right edge (Frames raised during recording) is
  // clipped away entirely.
  if (left >= 0 && left < strip_.Width()) strip_.Draw(frame, static_cast<int32_t>(left), 0);
  if (frameNumber != frames) return false;
  state_ = State::Idle;
  return true;
}

}  // namespace torvelin
