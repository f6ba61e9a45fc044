#include "cycle_render.h"

#include <stdexcept>
#include <string>

#include "engine.h"
#include "render.h"
#include "strip_recorder.h"

namespace torvelin {

Image24 RenderCycleStrip(const EffectSettings& settings, const Palette& palette, int32_t cycle) {
  if (cycle < 2) {
    throw std::invalid_argument("RenderCycleStrip: cycle " + std::to_string(cycle) +
                                " is before the first restart");
  }
  FireEngine engine(settings);
  StripRecorder recorder;
  engine.SetCycleStartHandler(
      [&] { recorder.OnCycleStart(engine.FieldWidth(), engine.FieldHeight(), engine.Frames()); });
  engine.SetFrames(settings.frames);
  engine.StartAnimation();
  Image24 frame(engine.FieldWidth(), engine.FieldHeight());

  int32_t current = 1;
  for (;;) {
    // This pass restarts the cycle.
    if (engine.Frame() > engine.Frames()) ++current;
    if (current == cycle - 1 && recorder.CanRequestSave()) recorder.RequestSave();
    engine.RunCycleStep();
    RenderFrame(engine.Heat(), palette, frame);
    if (recorder.OnFrame(frame, engine.Frame(), engine.Frames())) return recorder.Strip();
    engine.EndFrame();
  }
}

}  // namespace torvelin
