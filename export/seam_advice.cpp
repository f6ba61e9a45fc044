#include "export/seam_advice.h"

#include <optional>

namespace torvelin {

std::vector<SeamFix> SeamFixes(const EffectSettings& settings, const Palette& palette,
                               int32_t cycle, LoopChoice loop, bool seamless, int32_t lookAhead,
                               CycleRenderer* recorded, std::span<const HeatField> recordedFrames,
                               std::span<const double> recordedSteps) {
  std::vector<SeamFix> fixes;
  const auto measure = [&](int32_t at, LoopChoice ending) {
    if (recorded != nullptr) {
      if (const auto jump =
              recorded->CrossfadeLoopJump(ending.crossfadeFrames, recordedFrames, recordedSteps)) {
        return SeamFix{at, ending, *jump};
      }
    }
    const CycleFrames frames = RenderCycleFrames(settings, palette, at, ending);
    return SeamFix{at, ending, LoopJump(frames)};
  };
  if (!seamless) {
    const LoopChoice restart{LoopMode::Restart, loop.crossfadeFrames};
    std::optional<CycleRenderer> own;
    CycleRenderer& renderer = loop.mode == LoopMode::Restart && recorded != nullptr
                                  ? *recorded
                                  : own.emplace(settings, palette, restart);
    if (const auto next = renderer.FirstSeamless(cycle + 1, cycle + lookAhead)) {
      const SeamFix fix{next->cycle, restart, LoopJump(next->frames)};
      if (fix.jump <= kVisibleLoopJump) fixes.push_back(fix);
    }
  }
  const int32_t frames = RangeOf(&EffectSettings::frames).Clamp(settings.frames);
  for (int32_t blend = 2; blend <= frames && blend <= kCrossfadeFrames.max; blend *= 2) {
    if (loop.mode == LoopMode::Crossfade && loop.crossfadeFrames == blend) continue;
    const SeamFix fix = measure(cycle, {LoopMode::Crossfade, blend});
    if (fix.jump <= kVisibleLoopJump) {
      fixes.push_back(fix);
      break;
    }
  }
  return fixes;
}

}  // namespace torvelin
