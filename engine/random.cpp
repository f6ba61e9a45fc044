/*
 * Seeds the generator from the clock, so calls within one millisecond start the same sequence.
 */
#include "engine/random.h"

#include <chrono>

namespace torvelin {

int32_t MillisecondsSinceUtcMidnight() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto sinceMidnight = now - floor<days>(now);
  // At most 86,399,999, so it fits.
  return static_cast<int32_t>(sinceMidnight.count());
}

void RandomGenerator::Randomize() {
  RandSeed = static_cast<uint32_t>(MillisecondsSinceUtcMidnight());
}

}  // namespace torvelin
