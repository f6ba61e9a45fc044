#pragma once

#include <cstdint>

#include "render/image.h"

namespace torvelin {

// Records one whole cycle, frame 1 to Frames, side by side into a strip.
// Idle -> Requested (a recording asked for) -> Recording (from the next cycle
// restart) -> Idle when the last frame is in the strip, which is then ready
// to write.
class StripRecorder {
 public:
  enum class State { Idle, Requested, Recording };

  State GetState() const { return state_; }
  // False while a recording is requested or under way.
  bool CanRequestSave() const { return state_ == State::Idle; }

  void RequestSave();
  // At every cycle restart: a requested recording begins, the strip sized
  // fieldWidth * frames by fieldHeight.
  void OnCycleStart(int32_t fieldWidth, int32_t fieldHeight, int32_t frames);
  // After each frame: copies it into its place. Returns true when this was
  // the last frame of the cycle and Strip() is ready to be written.
  bool OnFrame(const Image24& frame, int32_t frameNumber, int32_t frames);

  const Image24& Strip() const { return strip_; }

 private:
  State state_ = State::Idle;
  Image24 strip_;
};

}  // namespace torvelin
