#pragma once

#include <array>
#include <cstdint>

#include "engine/heat_field.h"
#include "engine/random.h"
#include "engine/source_span.h"
#include "settings/effect_settings.h"

namespace torvelin {

struct TLine {
  uint8_t Active = 0;
  int32_t Life = 0;
  int32_t X1 = 0, Y1 = 0;
  int32_t X2 = 0, Y2 = 0;

  bool operator==(const TLine&) const = default;
};

struct LineSettings {
  // Defaults as the effect settings have them.
  int32_t attempts = EffectSettings{}.lineAttempts;
  int32_t size = EffectSettings{}.lineSize;
  int32_t life = EffectSettings{}.lineLife;
  SourceSpan span{};  // where along the centre's row new lines start
};

// The line source: short hot segments that start near the centre or continue
// outward from the end of a living line, growing chains like tongues.
class LinePool {
 public:
  static constexpr int kSlots = 81;

  void Reset();
  int FreeLineSlot() const;
  void InitLine(int slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t life);

  // New lines start near (centerX, centerY), the sources' centre, or near a
  // point drawn along the segment across it.
  void SpawnLines(int32_t centerX, int32_t centerY, int32_t frame, int32_t frames,
                  const LineSettings& settings, RandomGenerator& random);
  // Creates one line from a living parent, pointing away from the centre
  // (the nearest point of the segment), or near the centre (a point drawn
  // along the segment) if none is found.
  void ContinueLine(int32_t centerX, int32_t centerY, int32_t size, int32_t life,
                    RandomGenerator& random, const SourceSpan& span = {});
  void UpdateLine(TLine& line, HeatField& field, RandomGenerator& random) const;
  void UpdateLines(HeatField& field, RandomGenerator& random);

  const std::array<TLine, kSlots>& Lines() const { return lines_; }
  std::array<TLine, kSlots>& Lines() { return lines_; }

  bool operator==(const LinePool&) const = default;

 private:
  std::array<TLine, kSlots> lines_{};
};

}  // namespace torvelin
