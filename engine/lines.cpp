#include "engine/lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/errors.h"
#include "engine/float_convert.h"

namespace torvelin {
namespace {

constexpr int kParentTries = 40;
constexpr int32_t kParentCandidates = 80;  // slot 80 is never a parent
constexpr int32_t kCenterJitter = 11;

int32_t Checked(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) {
    throw EngineError("Line coordinate " + std::to_string(v) + " is out of range");
  }
  return static_cast<int32_t>(v);
}

// Whether the line's points stay near its segment. Its points follow the
// segment from (X1 + 1/2, Y1 + 1/2) in float steps; with coordinates below
// 2^12 and at most 2^10 steps, the steps' rounding moves a point less than a
// quarter of a cell, so every point truncates to a cell within 2 of the
// segment's box. Longer or farther lines take the plain path.
bool StaysNearItsSegment(const TLine& line, int64_t steps) {
  constexpr int64_t kNear = 1 << 12;
  const auto near = [](int64_t v) { return v > -kNear && v < kNear; };
  return steps <= (1 << 10) && near(line.X1) && near(line.X2) && near(line.Y1) && near(line.Y2);
}

// Whether no point of the line can land: it stays near its segment, and no
// cell so near is drawable. A point that does not land draws no random
// number, so nothing is left to take.
bool LineCannotLand(const TLine& line, int64_t steps, const HeatField& field) {
  if (!StaysNearItsSegment(line, steps)) return false;
  const auto misses = [](int64_t a, int64_t b, int64_t first, int64_t last) {
    return std::max(a, b) + 2 < first || std::min(a, b) - 2 > last;
  };
  const bool missesColumns = !field.WrapsAcross() && misses(line.X1, line.X2, 1, field.Width() - 2);
  return missesColumns || misses(line.Y1, line.Y2, 1, field.Height() - 3);
}

// span / n in extended precision rounded to float, from a double estimate:
// both are integers below 2^34 (exact in double), the double quotient
// rounds once, |d - q| <= |q| 2^-53, and so does the extended one,
// |E - q| <= |q| 2^-64, so |d - E| <= |d| 2^-52 (1 + 2^-9), within the ulps
// NearestFloatOfEstimate allows. A zero span, below the range of the float
// estimate, takes the extended quotient.
float StepAlong(int64_t span, int64_t n) {
  const double estimate = static_cast<double>(span) / static_cast<double>(n);
  return NearestFloatOfEstimate(estimate, [span, n] { return (Extended(span) / n).ToFloat(); });
}

}  // namespace

void LinePool::Reset() {
  for (auto& l : lines_) l.Active = 0;
}

// Returns the lowest free slot, or -1 when the pool is full; InitLine does no check of its own, so
// test for that first.
int LinePool::FreeLineSlot() const {
  for (int i = 0; i < kSlots; ++i) {
    if (!lines_[static_cast<size_t>(i)].Active) return i;
  }
  return -1;
}

void LinePool::InitLine(int slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t life) {
  TLine& l = lines_[static_cast<size_t>(slot)];
  l.Active = 1;
  l.X1 = x1;
  l.Y1 = y1;
  l.X2 = x2;
  l.Y2 = y2;
  l.Life = life;
}

void LinePool::SpawnLines(int32_t centerX, int32_t centerY, int32_t frame, int32_t frames,
                          const LineSettings& settings, RandomGenerator& random) {
  for (int32_t attempt = 0; attempt < settings.attempts; ++attempt) {
    // A line is only born if it can die before the cycle ends.
    // Neither test changes during spawning, so one failure skips all attempts.
    if (frames - settings.life <= frame) return;
    const int slot = FreeLineSlot();
    if (slot < 0) return;
    // Two of the three possible draws try to extend an active line; only a 1 starts a fresh one
    // here.
    if (random.Random(3) != 1) {
      ContinueLine(centerX, centerY, settings.size, settings.life, random, settings.span);
      continue;
    }
    const int32_t anchorX = settings.span.DrawColumn(centerX, random);
    // 5 minus a draw of 0 to 10 puts each end within 5 cells of the anchor.
    const int32_t x2 = anchorX + 5 - random.Random(kCenterJitter);
    const int32_t y2 = centerY + 5 - random.Random(kCenterJitter);
    const int32_t y1 = centerY + 5 - random.Random(kCenterJitter);
    const int32_t x1 = anchorX + 5 - random.Random(kCenterJitter);
    InitLine(slot, x1, y1, x2, y2, settings.life);
  }
}

void LinePool::ContinueLine(int32_t centerX, int32_t centerY, int32_t size, int32_t life,
                            RandomGenerator& random, const SourceSpan& span) {
  const int32_t cy = centerY;
  for (int tryIndex = 0; tryIndex < kParentTries; ++tryIndex) {
    const TLine& parent = lines_[static_cast<size_t>(random.Random(kParentCandidates))];
    if (!parent.Active) continue;
    const int32_t px = parent.X2;
    const int32_t py = parent.Y2;
    const int64_t dx = int64_t{px} - span.NearestColumn(centerX, px);
    const int64_t dy = int64_t{py} - cy;
    // Adding 1 keeps dist above zero when the parent ends right on the centre, so the divisions
    // below are defined. With dx 3, dy 4 and size 10, dist is 6 and nx is 0..9 + 5 - 5, so 0 to 9.
    const int32_t dist = RoundToInt32(Sqrt(dx * dx + dy * dy) + 1);
    const int64_t nx = random.Random(size) + (size * dx) / dist - size / 2;
    const int64_t ny = random.Random(size) + (size * dy) / dist - size / 2;
    const int slot = FreeLineSlot();
    if (slot < 0) return;
    InitLine(slot, px, py, Checked(px + nx), Checked(py + ny), life);
    return;
  }
  const int slot = FreeLineSlot();
  if (slot < 0) return;
  const int32_t cx = span.DrawColumn(centerX, random);
  const int32_t x2 = cx + size - random.Random(2 * size);
  const int32_t y2 = cy + size - random.Random(2 * size);
  const int32_t y1 = cy + size - random.Random(2 * size);
  const int32_t x1 = cx + size - random.Random(2 * size);
  InitLine(slot, x1, y1, x2, y2, life);
}

void LinePool::UpdateLine(TLine& line, HeatField& field, RandomGenerator& random) const {
  line.Life -= 1;
  if (line.Life == 0) line.Active = 0;  // still drawn this frame
  const int64_t spanX = int64_t{line.X2} - line.X1;
  const int64_t spanY = int64_t{line.Y2} - line.Y1;
  const int64_t n = std::llabs(spanX) + std::llabs(spanY) + 1;
  if (LineCannotLand(line, n, field)) return;
  float fx = (Extended(line.X1) + 0.5).ToFloat();
  float fy = (Extended(line.Y1) + 0.5).ToFloat();
  const float sx = StepAlong(spanX, n);
  const float sy = StepAlong(spanY, n);
  RandomGenerator local = random;
  // A sum of two floats rounded to extended and then to float equals the
  // float sum (64 >= 2 * 24 + 2 bits), so plain float addition is exact here.
  if (StaysNearItsSegment(line, n)) {
    // Every point lies within 2^13 of the origin: it truncates as an int32_t
    // with no range to check.
    for (int64_t i = 0; i < n; ++i) {
      field.PlotHot(static_cast<int32_t>(fx), static_cast<int32_t>(fy), local);
      fx = fx + sx;
      fy = fy + sy;
    }
  } else {
    for (int64_t i = 0; i < n; ++i) {
      field.PlotHot(TruncToInt32(fx), TruncToInt32(fy), local);
      fx = fx + sx;
      fy = fy + sy;
    }
  }
  random = local;
}

void LinePool::UpdateLines(HeatField& field, RandomGenerator& random) {
  for (auto& l : lines_) {
    if (l.Active) UpdateLine(l, field, random);
  }
}

}  // namespace torvelin
