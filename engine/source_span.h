#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/random.h"

namespace torvelin {

// The horizontal segment, centred on the sources' centre, that sparks are
// born and new lines start along. All in whole cells, as the centre is.
struct SourceSpan {
  int32_t cells = 0;     // columns it covers; 0 is the centre alone
  bool endless = false;  // it covers a field whose edges meet: it has no ends

  int32_t Left(int32_t centerX) const { return centerX - cells / 2; }

  // A column along the segment. The centre alone draws no random number, so
  // a zero width leaves every draw as it was.
  int32_t DrawColumn(int32_t centerX, RandomGenerator& random) const {
    return cells > 0 ? Left(centerX) + random.Random(cells) : centerX;
  }

  // The segment's column nearest to x: the point a line continuing from x
  // grows away from; x itself for an endless one, which is under every cell.
  int32_t NearestColumn(int32_t centerX, int32_t x) const {
    if (cells == 0) return centerX;
    if (endless) return x;
    return std::clamp(x, Left(centerX), Left(centerX) + cells - 1);
  }
};

}  // namespace torvelin
