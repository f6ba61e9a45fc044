// The ring's and the sparks' radii and angles from double estimates against
// the extended computation they stand in for: near float midpoints, outside
// the range the error bound covers, on random draws, and whole stages
// against the extended reference on random settings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/exact_trig.h"
#include "engine/float_convert.h"
#include "engine/ring.h"
#include "engine/sparks.h"

namespace torvelin {
namespace {

double Ulps(double v, int64_t n) {
  return v + static_cast<double>(n) * std::ldexp(1.0, std::ilogb(v) - 52);
}

TEST(DrawEstimate, MidpointsAndTheNormalRangeSendTheEstimateToTheExactPath) {
  const double midpoint = 1.0 + 0x1p-24;  // between 1 and 1 + 2^-23
  const double below = 0x1p-100 * (1.0 + 0x1p-24);
  struct Case {
    double estimate;
    bool clear;
  };
  const Case cases[] = {
      {midpoint, false},
      {Ulps(midpoint, 4), false},
      {Ulps(midpoint, -4), false},
      {Ulps(midpoint, 5), true},
      {Ulps(midpoint, -5), true},
      {Ulps(below, 3), false},
      {Ulps(below, -6), true},
      {-midpoint, false},
      {-Ulps(midpoint, 5), true},
      {1.0, true},                     // a float: as far from midpoints as can be
      {Ulps(2.0, -1), true},           // just below a binade
      {2.0 - 0x1p-24, false},          // the midpoint below 2, in the lower binade
      {0.0, false},                    // zero and underflow
      {0x1p-125, true},                // the lowest covered
      {Ulps(0x1p-125, -1), false},     // rounds near the float subnormals
      {std::ldexp(1.5, -140), false},  // a float subnormal
      {Ulps(0x1p127, -1), true},
      {0x1p127, false},  // near float overflow
      {std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClearOfFloatMidpoints(c.estimate), c.clear) << std::hexfloat << c.estimate;
  }
  int exactCalls = 0;
  const float exact = NearestFloatOfEstimate(midpoint, [&] {
    ++exactCalls;
    return 7.0f;
  });
  EXPECT_EQ(exact, 7.0f);
  EXPECT_EQ(exactCalls, 1);
  EXPECT_EQ(NearestFloatOfEstimate(Ulps(midpoint, 5), [] { return 7.0f; }), 1.0f + 0x1p-23f);
}

constexpr double kDoublePi = 0x1.921fb54442d18p+1;

// Every nonzero draw whose angle estimate lies within 4 ulps of a float
// midpoint, from a search of all 2^32 draws.
constexpr uint32_t kAngleDrawsNearMidpoints[] = {
    81706845u,   122377811u,  163413690u,  244755622u,  285791501u,  326827380u,  448475365u,
    489511244u,  530547123u,  571583002u,  612618881u,  653654760u,  896950730u,  937986609u,
    979022488u,  1020058367u, 1061094246u, 1102130125u, 1143166004u, 1184201883u, 1225237762u,
    1266273641u, 1307309520u, 1348345399u, 1793901460u, 1834937339u, 1875973218u, 1917009097u,
    1958044976u, 1999080855u, 2040116734u, 2081152613u, 2122188492u, 2163224371u, 2204260250u,
    2245296129u, 2286332008u, 2327367887u, 2368403766u, 2409439645u, 2450475524u, 2491511403u,
    2532547282u, 2573583161u, 2614619040u, 2655654919u, 2696690798u, 2788548777u, 2870620535u,
    2952692293u, 3034764051u, 3116835809u, 3198907567u, 3280979325u, 3363051083u, 3445122841u,
    3527194599u, 3587802920u, 3609266357u, 3669874678u, 3691338115u, 3751946436u, 3773409873u,
    3834018194u, 3855481631u, 3916089952u, 3937553389u, 3998161710u, 4019625147u, 4080233468u,
    4101696905u, 4162305226u, 4244376984u};
// Among them, the draws where rounding the estimate straight to float would
// give the wrong angle.
constexpr uint32_t kAngleDrawsTheEstimateGetsWrong[] = {2245296129u, 2327367887u, 2952692293u};

TEST(DrawEstimate, AngleOfDrawIsTheExtendedProductRounded) {
  for (const uint32_t draw : kAngleDrawsNearMidpoints) {
    EXPECT_FALSE(ClearOfFloatMidpoints(static_cast<double>(draw) * 0x1p-31 * kDoublePi)) << draw;
    EXPECT_EQ(AngleOfDraw(draw), ExactAngleOfDraw(draw)) << draw;
  }
  for (const uint32_t draw : kAngleDrawsTheEstimateGetsWrong) {
    EXPECT_NE(static_cast<float>(static_cast<double>(draw) * 0x1p-31 * kDoublePi),
              ExactAngleOfDraw(draw))
        << draw;
    EXPECT_EQ(AngleOfDraw(draw), ExactAngleOfDraw(draw)) << draw;
  }
  RandomGenerator g;
  g.RandSeed = 77;
  for (uint32_t draw : {0u, 1u, 2u, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(AngleOfDraw(draw), ExactAngleOfDraw(draw)) << draw;
  }
  for (int i = 0; i < 2'000'000; ++i) {
    const uint32_t draw = NextRealDraw(g);
    // The sparks' order of the same product: pi first, then doubled.
    const float sparkAngle =
        (Extended(draw).ScaledBy2ToThe(-32) * kExtendedPi).ScaledBy2ToThe(1).ToFloat();
    ASSERT_EQ(ExactAngleOfDraw(draw), sparkAngle) << draw;
    ASSERT_EQ(AngleOfDraw(draw), sparkAngle) << draw;
  }
}

TEST(DrawEstimate, FloatOfDrawRoundsTheDrawOnce) {
  // 2^24 + 1 and 2^24 + 3 units of 2^-32 lie exactly halfway between floats
  // (ties to even, down then up); all ones rounds up to 1.
  std::vector<uint32_t> draws = {0,           1,           0x1000001u,  0x1000003u,  0x2000002u,
                                 0x2000006u,  0x7FFFFFC0u, 0x7FFFFFC1u, 0x7FFFFFFFu, 0x80000080u,
                                 0x80000180u, 0xFFFFFF7Fu, 0xFFFFFF80u, 0xFFFFFFFFu};
  RandomGenerator g;
  g.RandSeed = 5;
  for (int i = 0; i < 1'000'000; ++i) draws.push_back(NextRealDraw(g));
  for (const uint32_t draw : draws) {
    ASSERT_EQ(FloatOfDraw(draw), Extended(draw).ScaledBy2ToThe(-32).ToFloat()) << draw;
  }
  EXPECT_EQ(FloatOfDraw(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(FloatOfDraw(0x1000001u), 0x1p-8f);
  EXPECT_EQ(FloatOfDraw(0x1000003u), 0x1p-8f + 0x1p-30f);
}

TEST(DrawEstimate, NearestIntegerTiesToEvenAcrossTheRange) {
  const double values[] = {0.0,
                           -0.0,
                           0.3,
                           -0.3,
                           0.5,
                           -0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.49999999999999994,
                           1e9 + 0.5,
                           1e9 + 1.5,
                           -1.999e9 - 0.25,
                           1.999e9 + 0.75,
                           123456.0001,
                           -7.999999999,
                           0x1p-1074};
  for (const double v : values) {
    EXPECT_EQ(NearestIntegerInRange(v), std::nearbyint(v)) << std::hexfloat << v;
  }
  RandomGenerator g;
  g.RandSeed = 3;
  for (int i = 0; i < 1'000'000; ++i) {
    const double v = (g.Random().ToDouble() - 0.5) * 3.9e9;
    ASSERT_EQ(NearestIntegerInRange(v), std::nearbyint(v)) << std::hexfloat << v;
  }
}

// Draws whose exact radius inner + draw 2^-32 width lies `offset` units of
// 2^(a - 32) from a float midpoint, for a width W 2^a with W odd: solves
// draw W = midpoint - inner (mod the float's unit) for every binade the
// radius can fall in, and keeps the draws that land in that binade.
std::vector<uint32_t> DrawsNearRadiusMidpoints(float inner, uint32_t oddWidth, int32_t widthPower,
                                               int64_t offset) {
  std::vector<uint32_t> draws;
  // Inverse of W modulo 2^64 by Newton's iteration.
  uint64_t inverse = oddWidth;
  for (int i = 0; i < 6; ++i) inverse *= 2 - uint64_t{oddWidth} * inverse;
  const int32_t unitPower = widthPower - 32;
  const auto innerUnits = static_cast<uint64_t>(std::ldexp(double(inner), -unitPower));
  // Binades where a unit is at most half a double ulp: from there on, the
  // exact radius lies within one ulp of the midpoint.
  for (int32_t binade = unitPower + 53; binade <= 40; ++binade) {
    const int32_t modulusBits = binade - 23 - unitPower;  // float unit in units
    if (modulusBits < 2 || modulusBits > 32) continue;
    const uint64_t mask = (uint64_t{1} << modulusBits) - 1;
    const uint64_t target =
        (uint64_t{1} << (modulusBits - 1)) + static_cast<uint64_t>(offset) - innerUnits;
    int found = 0;
    for (uint64_t draw = (target * inverse) & mask; draw < (uint64_t{1} << 32) && found < 8;
         draw += mask + 1) {
      // Near enough to tell the binade: midpoints lie far inside one.
      const double radius = std::ldexp(double(draw) * oddWidth, unitPower) + inner;
      if (std::ilogb(radius) > binade) break;
      if (std::ilogb(radius) == binade) {
        draws.push_back(static_cast<uint32_t>(draw));
        ++found;
      }
    }
  }
  return draws;
}

// |exact - nearest midpoint| in extended arithmetic, which holds these sums
// exactly.
Extended DistanceToMidpoint(const BandRadius& band, float inner, float outer, uint32_t draw) {
  const Extended exact = Extended(draw).ScaledBy2ToThe(-32) * (Extended(outer) - inner) + inner;
  const float nearest = band.Exact(draw);
  Extended best = Extended(1.0);
  for (const float toward : {0.0f, std::numeric_limits<float>::infinity()}) {
    const Extended midpoint =
        (Extended(nearest) + Extended(std::nextafter(nearest, toward))).ScaledBy2ToThe(-1);
    Extended distance = exact - midpoint;
    if (distance.IsNegative()) distance = -distance;
    if (!(distance - best).IsNegative()) continue;
    best = distance;
  }
  return best;
}

TEST(DrawEstimate, RingRadiiNearMidpointsTakeTheExactPath) {
  struct Case {
    float inner;
    uint32_t oddWidth;
    int32_t widthPower;
  };
  // Widths W 2^a with outer = inner + W 2^a still a float.
  std::vector<Case> cases = {
      {0.0f, 0xC00001u, -21},   // width 6.0000005
      {0.25f, 0xC00001u, -21},  //
      {0.0f, 0xF1A2B3u, -18},   // about 60
      {0.0f, 0x800001u, -23},   // just above 1
      {0.0f, 0xFFFFFFu, -22},   // just below 4
  };
  RandomGenerator g;
  g.RandSeed = 31;
  for (int i = 0; i < 40; ++i) {
    const auto oddWidth = static_cast<uint32_t>(g.Random(1 << 23)) | 0x800001u;
    cases.push_back({0.0f, oddWidth, -30 + g.Random(16)});
  }
  int checked = 0;
  int wrongByCast = 0;  // where rounding the estimate straight to float fails
  for (const auto& c : cases) {
    const float width = std::ldexp(float(c.oddWidth), c.widthPower);
    const float outer = c.inner + width;
    ASSERT_EQ(double(outer) - double(c.inner), double(width));
    const BandRadius band(c.inner, outer);
    ASSERT_TRUE(band.Estimated());
    for (int64_t offset = -2; offset <= 2; ++offset) {
      const Extended unit = Extended(1).ScaledBy2ToThe(c.widthPower - 32);
      for (const uint32_t draw :
           DrawsNearRadiusMidpoints(c.inner, c.oddWidth, c.widthPower, offset)) {
        ASSERT_EQ(DistanceToMidpoint(band, c.inner, outer, draw),
                  unit * Extended(offset < 0 ? -offset : offset))
            << draw;
        EXPECT_FALSE(ClearOfFloatMidpoints(band.Estimate(draw))) << draw;
        EXPECT_EQ(band(draw), band.Exact(draw)) << c.inner << " " << outer << " " << draw;
        if (static_cast<float>(band.Estimate(draw)) != band.Exact(draw)) ++wrongByCast;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 200);
  EXPECT_GT(wrongByCast, 0);
}

TEST(DrawEstimate, RingRadiiMatchTheExtendedSumEverywhere) {
  struct Case {
    float inner, outer;
    bool estimated;
  };
  const Case cases[] = {
      {10, 15, true},
      {0, 60, true},
      {137.2f, 142.4f, true},
      {5, 5, true},                             // no width
      {0, 0, true},                             // radius 0: underflow, exact
      {0, std::ldexp(1.0f, -140), true},        // below the float normals
      {5, 4.9f, false},                         // negative width: cancellation
      {std::ldexp(1.0f, -45), 1000, false},     // width of 55 bits: not a double
      {std::ldexp(1.0f, -30), 1000, true},      // 40 bits
      {1e-30f, 1000, true},                     // rounds to 1000 in both formats
      {std::ldexp(1.0f, 100), 0x1p126f, true},  // radii near float overflow
  };
  RandomGenerator g;
  g.RandSeed = 99;
  for (const auto& c : cases) {
    const BandRadius band(c.inner, c.outer);
    EXPECT_EQ(band.Estimated(), c.estimated) << c.inner << " " << c.outer;
    for (uint32_t draw : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
      EXPECT_EQ(band(draw), band.Exact(draw)) << c.inner << " " << c.outer << " " << draw;
    }
    for (int i = 0; i < 200'000; ++i) {
      const uint32_t draw = NextRealDraw(g);
      ASSERT_EQ(band(draw), band.Exact(draw)) << c.inner << " " << c.outer << " " << draw;
    }
  }
  // Radii as a ring moves them: fifths accumulated in float.
  for (int i = 0; i < 2000; ++i) {
    const float inner = (Extended(g.Random(2000)) / 5).ToFloat();
    const float outer = inner + (Extended(g.Random(400)) / 5).ToFloat();
    const BandRadius band(inner, outer);
    for (int k = 0; k < 200; ++k) {
      const uint32_t draw = NextRealDraw(g);
      ASSERT_EQ(band(draw), band.Exact(draw)) << inner << " " << outer << " " << draw;
    }
  }
}

// The stages as they were written, in extended precision throughout.
void ReferenceDrawRing(Ring& ring, HeatField& field, int32_t cx, int32_t cy,
                       const RingSettings& settings, RandomGenerator& random) {
  const float ri = ring.InnerRadius < 0 ? 0.0f : ring.InnerRadius;
  const float ro = ring.OuterRadius < 0 ? 0.0f : ring.OuterRadius;
  const int32_t count = ring.PointCount(settings.density);
  const Extended width = Extended(ro) - ri;
  for (int32_t i = 0; i < count; ++i) {
    const float r = (random.Random() * width + ri).ToFloat();
    const float angle = (random.Random().ScaledBy2ToThe(1) * kExtendedPi).ToFloat();
    const int32_t x = cx + RoundToInt32(Cos(angle) * r);
    const int32_t y = cy + RoundToInt32(Sin(angle) * r);
    field.PlotHot(x, y, random);
  }
  ring.InnerRadius = (ring.InnerRadius + Extended(settings.innerSpeed) / 5).ToFloat();
  ring.OuterRadius = (ring.OuterRadius + Extended(settings.outerSpeed) / 5).ToFloat();
}

void ReferenceDrawParticle(const TParticle& p, HeatField& field, RandomGenerator& random) {
  for (int32_t k = 0; k <= p.Density; ++k) {
    const float angle = (random.Random() * kExtendedPi).ScaledBy2ToThe(1).ToFloat();
    const float f = random.Random().ToFloat();
    const int32_t px = TruncToInt32(Cos(angle) * p.Radius * f + p.X);
    const int32_t py = TruncToInt32(Sin(angle) * p.Radius * f + p.Y);
    field.PlotHot(px, py, random);
  }
}

TEST(DrawEstimate, RingMatchesTheExtendedReferenceOnRandomSettings) {
  RandomGenerator settingsDraws;
  settingsDraws.RandSeed = 20261214;
  for (int trial = 0; trial < 16; ++trial) {
    const int32_t width = 16 + settingsDraws.Random(300);
    const int32_t height = 16 + settingsDraws.Random(300);
    HeatField fast(width, height);
    fast.SetWrapsAcross(settingsDraws.Random(2) == 1);
    HeatField reference = fast;
    Ring ring;
    ring.Reset(settingsDraws.Random(121) - 60, settingsDraws.Random(121) - 60);
    Ring referenceRing = ring;
    const RingSettings settings{settingsDraws.Random(21) - 10, settingsDraws.Random(21) - 10,
                                1 + settingsDraws.Random(100)};
    const int32_t cx = settingsDraws.Random(width + 40) - 20;
    const int32_t cy = settingsDraws.Random(height + 40) - 20;
    RandomGenerator g, h;
    g.RandSeed = h.RandSeed = static_cast<uint32_t>(settingsDraws.Random(1 << 30));
    for (int frame = 0; frame < 30; ++frame) {
      ring.DrawRing(fast, cx, cy, settings, g);
      ReferenceDrawRing(referenceRing, reference, cx, cy, settings, h);
      ASSERT_EQ(g.RandSeed, h.RandSeed) << trial << " " << frame;
      ASSERT_EQ(ring.InnerRadius, referenceRing.InnerRadius);
      ASSERT_EQ(ring.OuterRadius, referenceRing.OuterRadius);
      ASSERT_TRUE(fast == reference) << trial << " " << frame;
    }
  }
}

TEST(DrawEstimate, SparksMatchTheExtendedReferenceOnRandomSettings) {
  RandomGenerator settingsDraws;
  settingsDraws.RandSeed = 1214;
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t width = 16 + settingsDraws.Random(300);
    const int32_t height = 16 + settingsDraws.Random(300);
    HeatField fast(width, height);
    fast.SetWrapsAcross(settingsDraws.Random(2) == 1);
    HeatField reference = fast;
    SparkPool pool;
    pool.InitParticle(0, settingsDraws.Random(width + 40) - 20,
                      settingsDraws.Random(height + 40) - 20, 0, 0, settingsDraws.Random(60) - 2,
                      -3, settingsDraws.Random(40), 0, 1);
    const TParticle& p = pool.Particles()[0];
    RandomGenerator g, h;
    g.RandSeed = h.RandSeed = static_cast<uint32_t>(settingsDraws.Random(1 << 30)) * 3u;
    pool.DrawParticle(p, fast, g);
    ReferenceDrawParticle(p, reference, h);
    ASSERT_EQ(g.RandSeed, h.RandSeed) << trial;
    ASSERT_TRUE(fast == reference) << trial;
  }
}

}  // namespace
}  // namespace torvelin
