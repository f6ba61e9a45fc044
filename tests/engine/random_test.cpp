/*
 * Pins the generator to exact states and results, since the effect's sources depend on its
 * sequence. A draw first advances the state to state * 134775813 + 1 modulo 2^32, then derives its
 * value from the new state.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace torvelin {
namespace {

TEST(RandomGenerator, AdvancesByTheMultiplierFromZero) {
  RandomGenerator g;
  g.Advance();
  EXPECT_EQ(g.RandSeed, 1u);
  g.Advance();
  EXPECT_EQ(g.RandSeed, 134775814u);
}

TEST(RandomGenerator, IntegerDrawIsHighWordOfProduct) {
  struct Case {
    uint32_t state;
    int32_t n;
    int32_t expected;
    uint32_t nextState;
  };
  // For n = -1 the high word of 3698175007 * 0xFFFFFFFF is 3698175006, which reads as -596792290
  // when signed.
  const Case cases[] = {
      {0, 2, 0, 1},                              // 1 * 2 >> 32
      {0, 1, 0, 1},                              // Random(1) is 0 and still advances
      {0, 0, 0, 1},                              // Random(0) likewise
      {1, 100, 3, 134775814},                    // 13477581400 >> 32
      {134775814, 1000, 861, 3698175007u},       // 3698175007000 >> 32
      {134775814, -1, -596792290, 3698175007u},  // n taken as 0xFFFFFFFF: outside 0..n-1
      {0xFFFFFFFFu, 9, 8, 4160191484u},
  };
  for (const auto& c : cases) {
    RandomGenerator g;
    g.RandSeed = c.state;
    EXPECT_EQ(g.Random(c.n), c.expected) << "state " << c.state << ", n " << c.n;
    EXPECT_EQ(g.RandSeed, c.nextState);
  }
}

TEST(RandomGenerator, RealDrawIsStateTimesTwoToMinus32) {
  RandomGenerator g;
  g.RandSeed = 0xFFFFFFFEu;  // next state 0xFFFFFFFE * m + 1
  // Unsigned arithmetic wraps modulo 2^32 just as the generator does, giving 4025415671.
  const uint32_t next = 0xFFFFFFFEu * 134775813u + 1u;
  EXPECT_EQ(g.Random(), Extended(next) / 4294967296);
  // A double holds all 32 bits of the state, so even the largest draw, 1 - 2^-32, stays below one.
  EXPECT_LT(g.Random().ToDouble(), 1.0);
}

TEST(RandomGenerator, RandomizeGivesMillisecondsSinceUtcMidnight) {
  RandomGenerator g;
  g.Randomize();
  const auto value = static_cast<int32_t>(g.RandSeed);
  EXPECT_GE(value, 0);
  EXPECT_LT(value, 24 * 60 * 60 * 1000);
}

}  // namespace
}  // namespace torvelin
