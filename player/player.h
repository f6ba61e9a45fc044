#pragma once

#include <cstdint>
#include <functional>

#include "engine/engine.h"
#include "player/strip_recorder.h"
#include "render/image.h"
#include "render/palette.h"
#include "settings/effect_settings.h"

namespace torvelin {

// The running animation without any window: an engine with its settings, the
// palette, the frame on show and the strip recorder. Each AdvanceFrame is one
// whole frame. The window's timer, the headless renderer and the instant
// export all drive one of these.
class Player {
 public:
  explicit Player(const EffectSettings& settings = {});

  const EffectSettings& Settings() const { return engine_.Settings(); }
  void ChangeSettings(const EffectSettings& settings) { engine_.ChangeSettings(settings); }
  template <class Value>
  void ChangeSetting(Value EffectSettings::*member, Value value) {
    EffectSettings settings = Settings();
    settings.*member = value;
    ChangeSettings(settings);
  }
  // The cycle length takes the frame-count setting: from the next frame on.
  void RefreshFrames() { engine_.SetFrames(Settings().frames); }
  // Cycles of `frames` frames whatever the setting says (exports only).
  void SetCycleLength(int32_t frames) { engine_.SetCycleLength(frames); }

  // Colours every frame from the next one on.
  void SetPalette(const Palette& palette) { palette_ = palette; }
  const Palette& CurrentPalette() const { return palette_; }
  // Sets the generator from the clock and returns its new state.
  uint32_t Randomize() { return engine_.Randomize(); }

  // Starts the engine (field, sources, frame 1) and sizes the frame image.
  void Start();
  bool Started() const { return engine_.Started(); }
  // One whole frame: restart when the cycle is over, the stages, and the
  // recording. True when a requested recording has just taken its last frame:
  // Strip() then holds the whole cycle, ready to be written. Run on past a
  // cycle's end, no cycle starts.
  bool AdvanceFrame(AtCycleEnd atEnd = AtCycleEnd::Restart);

  // The frame on show, coloured through the palette; rendered on first use
  // after each frame, so frames nobody looks at cost nothing.
  const Image24& Frame() const;
  const FireEngine& Engine() const { return engine_; }

  // Records the next whole cycle, from its restart to its last frame.
  void RequestRecording() { recorder_.RequestSave(); }
  bool CanRequestRecording() const { return recorder_.CanRequestSave(); }
  const StripRecorder& Recorder() const { return recorder_; }
  const Image24& Strip() const { return recorder_.Strip(); }

  // Called when a frame is about to restart the cycle, with the field the
  // last cycle left behind (before any clear).
  void SetCycleStartObserver(std::function<void(const FireEngine&)> observer) {
    onCycleStart_ = std::move(observer);
  }

 private:
  FireEngine engine_;
  Palette palette_;
  StripRecorder recorder_;
  std::function<void(const FireEngine&)> onCycleStart_;
  mutable Image24 frame_;
  mutable bool frameRendered_ = false;
};

}  // namespace torvelin
