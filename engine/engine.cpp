#include "engine.h"

#include "diffusion.h"
#include "errors.h"

namespace torvelin {

FireEngine::FireEngine(const EffectSettings& settings)
    : settings_(settings), frames_(ranges::kFrames.Clamp(settings.frames)) {}

void FireEngine::StartAnimation() {
  const int32_t width = ranges::kFieldSize.Clamp(settings_.fieldWidth);
  const int32_t height = ranges::kFieldSize.Clamp(settings_.fieldHeight);
  ResetSources();
  AllocHeat(width, height);
  frame_ = 1;
  centerX_ = FieldWidth() / 2;
  centerY_ = FieldHeight() / 2;
}

void FireEngine::AllocHeat(int32_t width, int32_t height) {
  if (!heat_.Empty()) return;  // allocated once, never resized
  heat_ = HeatField(width, height);
}

void FireEngine::ResetSources() {
  sparks_.Reset();
  lines_.Reset();
  ring_.Reset(ranges::kRingRadius.Clamp(settings_.ringInnerRadius),
              ranges::kRingRadius.Clamp(settings_.ringOuterRadius));
}

void FireEngine::RestartCycle() {
  random_.RandSeed = static_cast<uint32_t>(settings_.seed);
  frame_ = 1;
  ResetSources();
  AllocHeat(FieldWidth(), FieldHeight());
  if (onCycleStart_) onCycleStart_();
  if (settings_.clearField) heat_.ClearHeat();
}

void FireEngine::RunCycleStep() {
  if (heat_.Empty()) throw EngineError("RunCycleStep called before StartAnimation");
  if (frame_ > frames_) RestartCycle();
  StageDone(Stage::Restart);
  const EffectSettings& s = settings_;
  if (s.sparksOn) {
    const SparkSettings sparks{ranges::kSparkAttempts.Clamp(s.sparkAttempts),
                               ranges::kSparkSpread.Clamp(s.sparkSpread),
                               ranges::kSparkMinRadius.Clamp(s.sparkMinRadius)};
    sparks_.SpawnParticles(heat_, centerX_, centerY_, frame_, frames_, sparks, random_);
    sparks_.UpdateParticles(heat_, random_);
  }
  StageDone(Stage::Sparks);
  if (s.linesOn) {
    const LineSettings lines{ranges::kLineAttempts.Clamp(s.lineAttempts),
                             ranges::kLineSize.Clamp(s.lineSize),
                             ranges::kLineLife.Clamp(s.lineLife)};
    lines_.SpawnLines(heat_, frame_, frames_, lines, random_);
    lines_.UpdateLines(heat_, random_);
  }
  StageDone(Stage::Lines);
  if (s.ringOn) {
    const RingSettings ring{ranges::kRingSpeed.Clamp(s.ringOuterSpeed),
                            ranges::kRingSpeed.Clamp(s.ringInnerSpeed),
                            ranges::kRingDensity.Clamp(s.ringDensity)};
    ring_.DrawRing(heat_, ring, random_);
  }
  StageDone(Stage::Ring);
  if (s.diffusion) Diffuse(heat_, random_);
  StageDone(Stage::Diffusion);
  CoolField(heat_, {ranges::kDecay.Clamp(s.decay), s.softBlur, s.moveUp}, scratch_);
  StageDone(Stage::Filter);
}

}  // namespace torvelin
