/*
 * Advances the engine a frame at a time and feeds the strip recorder, rendering lazily: a new
 * frame only marks the image stale, and Frame() renders it when asked.
 */
#include "player/player.h"

#include "render/frame_render.h"

namespace torvelin {

Player::Player(const EffectSettings& settings)
    : engine_(settings), palette_(MakePalette(PaletteKind::Fire)) {}

void Player::Start() {
  engine_.StartAnimation();
  // RenderFrame throws unless the image matches the field's size.
  frame_ = Image24(engine_.FieldWidth(), engine_.FieldHeight());
  frameRendered_ = false;
}

bool Player::AdvanceFrame(AtCycleEnd atEnd) {
  if (atEnd == AtCycleEnd::Restart && engine_.RestartsNext()) {
    if (onCycleStart_) onCycleStart_(engine_);
    recorder_.OnCycleStart(engine_.FieldWidth(), engine_.FieldHeight(), engine_.Frames());
  }
  engine_.AdvanceFrame(atEnd);
  frameRendered_ = false;
  if (recorder_.GetState() != StripRecorder::State::Recording) return false;
  // Frame() renders here even with no viewer, as the recorder copies its pixels.
  return recorder_.OnFrame(Frame(), engine_.Frame(), engine_.Frames());
}

const Image24& Player::Frame() const {
  if (!frameRendered_ && engine_.Started()) {
    RenderFrame(engine_.Heat(), palette_, frame_);
    frameRendered_ = true;
  }
  return frame_;
}

}  // namespace torvelin
