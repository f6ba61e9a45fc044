#include "export/variants.h"

#include <utility>

namespace torvelin {

int32_t VariantSeed(int32_t seed, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(k));
}

CycleFrames AppendVariants(CycleFrames first, const EffectSettings& settings,
                           const Palette& palette, LoopChoice loop, int32_t cycle, int32_t count,
                           const ProgressReport& progress) {
  CycleFrames all = std::move(first);
  all.variantLengths = {all.fields.size()};
  for (int32_t k = 1; k < count; ++k) {
    EffectSettings variant = settings;
    variant.seed = VariantSeed(settings.seed, k);
    CycleRenderer renderer(variant, palette, loop);
    const ProgressReport part = [&progress, k, count](std::string_view stage, int64_t done,
                                                      int64_t total) {
      return progress(stage, (k - 1) * total + done, (count - 1) * total);
    };
    CycleFrames frames = renderer.Record(cycle, progress ? part : ProgressReport{});
    all.variantLengths.push_back(frames.fields.size());
    for (HeatField& field : frames.fields) all.fields.push_back(std::move(field));
  }
  return all;
}

CycleFrames RecordVariants(const EffectSettings& settings, const Palette& palette, LoopChoice loop,
                           int32_t cycle, int32_t count, const ProgressReport& progress) {
  CycleRenderer first(settings, palette, loop);
  return AppendVariants(first.Record(cycle), settings, palette, loop, cycle, count, progress);
}

std::string VariantName(const std::string& title, size_t k) {
  return title + "_" + std::to_string(k);
}

}  // namespace torvelin
