#include "export/variants.h"

namespace torvelin {

int32_t VariantSeed(int32_t seed, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(k));
}

CycleFrames RecordVariants(const EffectSettings& settings, const Palette& palette, LoopChoice loop,
                           int32_t cycle, int32_t count, const ProgressReport& progress) {
  CycleFrames all;
  for (int32_t k = 0; k < count; ++k) {
    EffectSettings variant = settings;
    variant.seed = VariantSeed(settings.seed, k);
    CycleRenderer renderer(variant, palette, loop);
    const ProgressReport part = [&progress, k, count](std::string_view stage, int64_t done,
                                                      int64_t total) {
      return progress(stage, k * total + done, count * total);
    };
    CycleFrames frames = renderer.Record(cycle, progress ? part : ProgressReport{});
    if (k == 0) {
      all.palette = frames.palette;
      all.framesPerSecond = frames.framesPerSecond;
      all.seamless = frames.seamless;
      all.mode = frames.mode;
    }
    all.variantLengths.push_back(frames.fields.size());
    for (HeatField& field : frames.fields) all.fields.push_back(std::move(field));
  }
  return all;
}

std::string VariantName(const std::string& title, size_t k) {
  return title + "_" + std::to_string(k);
}

}  // namespace torvelin
