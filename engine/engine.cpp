#include "engine/engine.h"

#include "engine/cooling_filter.h"
#include "engine/diffusion.h"
#include "engine/errors.h"

namespace torvelin {

std::string SettingsProblem(const EffectSettings& settings) {
  // Clamped as the constructor does it, so the lift is judged on the height an engine would get.
  const EffectSettings s = ClampToRanges(settings);
  return s.moveUp ? LiftProblem(s.fieldHeight) : std::string();
}

FireEngine::FireEngine(const EffectSettings& settings) : settings_(ClampToRanges(settings)) {
  SetFrames(settings_.frames);
}

void FireEngine::StartAnimation() {
  ResetSources();
  AllocHeat(settings_.fieldWidth, settings_.fieldHeight);
  frame_ = 1;
  frameOnShow_ = false;
  // Comes after the allocation because the centre is a percentage of the field's own size, not of
  // the size in the settings.
  PlaceCenter();
}

void FireEngine::PlaceCenter() {
  // At 50 % this is exactly half the size, rounded down.
  centerX_ = FieldWidth() * settings_.sourceCenterX / 100;
  centerY_ = FieldHeight() * settings_.sourceCenterY / 100;
}

SourceSpan FireEngine::CurrentSourceSpan() const {
  const int32_t cells = FieldWidth() * settings_.sourceWidth / 100;
  return {cells, settings_.wrapX && cells >= FieldWidth()};
}

int32_t FireEngine::SourceCenterX() const {
  if (!settings_.wrapX) return centerX_;
  // Rounds up to whole turns: a width of 300 gives (1024 + 299) / 300 = 4, moving the centre 1200
  // columns.
  const int32_t turns = (kJoinedEdgesOffset + FieldWidth() - 1) / FieldWidth();
  return centerX_ + turns * FieldWidth();
}

void FireEngine::AllocHeat(int32_t width, int32_t height) {
  if (!heat_.Empty()) return;  // allocated once, never resized
  heat_ = HeatField(width, height);
}

void FireEngine::ResetSources() {
  sparks_.Reset();
  lines_.Reset();
  ring_.Reset(settings_.ringInnerRadius, settings_.ringOuterRadius);
}

void FireEngine::RestartCycle() {
  // With unchanged settings, each restarted cycle begins from the same generator state; heat left
  // over when clearField is off can still make cycles differ.
  random_.RandSeed = static_cast<uint32_t>(settings_.seed);
  frame_ = 1;
  ResetSources();
  AllocHeat(FieldWidth(), FieldHeight());
  PlaceCenter();
  if (settings_.clearField) heat_.ClearHeat();
}

uint32_t FireEngine::Randomize() {
  random_.Randomize();
  return random_.RandSeed;
}

bool FireEngine::RestartsNext() const {
  // The frame on show is counted only when the next advance ends it: with 16 frames and frame 16
  // showing, 17 > 16 means a restart.
  return (frameOnShow_ ? frame_ + 1 : frame_) > frames_;
}

void FireEngine::SetCycleLength(int32_t frames) {
  frames_ = SettingRange{1, kLongestCycle}.Clamp(frames);
}

void FireEngine::AdvanceFrame(AtCycleEnd atEnd) {
  if (heat_.Empty()) throw EngineError("AdvanceFrame called before StartAnimation");
  BeginFrame(atEnd);
  StageDone(Stage::Restart);
  if (!RunWithSourcesAhead(atEnd)) {
    RunSources();
    RunPasses();
  }
  frameOnShow_ = true;
}

void FireEngine::BeginFrame(AtCycleEnd atEnd) {
  if (frameOnShow_) EndFrame();
  if (frame_ > frames_ && atEnd == AtCycleEnd::Restart) RestartCycle();
  heat_.SetWrapsAcross(settings_.wrapX);
}

void FireEngine::RunSources() {
  const EffectSettings& s = settings_;
  const SourceSpan span = CurrentSourceSpan();
  const int32_t centerX = SourceCenterX();
  if (s.sparksOn) {
    sparks_.SpawnParticles(heat_, centerX, centerY_, frame_, frames_,
                           {s.sparkAttempts, s.sparkSpread, s.sparkMinRadius, span}, random_);
    sparks_.UpdateParticles(heat_, random_);
  }
  StageDone(Stage::Sparks);
  if (s.linesOn) {
    lines_.SpawnLines(centerX, centerY_, frame_, frames_,
                      {s.lineAttempts, s.lineSize, s.lineLife, span}, random_);
    lines_.UpdateLines(heat_, random_);
  }
  StageDone(Stage::Lines);
  if (s.ringOn)
    ring_.DrawRing(heat_, centerX, centerY_, {s.ringOuterSpeed, s.ringInnerSpeed, s.ringDensity},
                   random_);
  StageDone(Stage::Ring);
}

void FireEngine::RunPasses() {
  const EffectSettings& s = settings_;
  if (s.diffusion) Diffuse(heat_, random_);
  StageDone(Stage::Diffusion);
  CoolField(heat_, {s.decay, s.softBlur, s.moveUp}, scratch_);
  StageDone(Stage::Filter);
}

}  // namespace torvelin
