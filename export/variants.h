#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "settings/effect_settings.h"

namespace torvelin {

// How many variants one export may hold.
inline constexpr SettingRange kVariantCounts{1, 64};

// The seed of variant k of settings seeded with `seed`: seed + k, wrapping
// from the largest seed to the smallest, so that variant 0 is the single
// export.
int32_t VariantSeed(int32_t seed, int32_t k);

// Cycle `cycle` of `count` variants of the settings, each ended as `loop`
// says (a one-shot's length is its own), their frames one after another in
// one cycle whose variantLengths say where each begins.
CycleFrames RecordVariants(const EffectSettings& settings, const Palette& palette, LoopChoice loop,
                           int32_t cycle, int32_t count, const ProgressReport& progress = {});
// The same, with variant 0 (the settings' own seed) already recorded as
// `first`, so that an export which has it does not record it again.
CycleFrames AppendVariants(CycleFrames first, const EffectSettings& settings,
                           const Palette& palette, LoopChoice loop, int32_t cycle, int32_t count,
                           const ProgressReport& progress = {});

// Variant k's animation name: "NAME_k".
std::string VariantName(const std::string& title, size_t k);

}  // namespace torvelin
