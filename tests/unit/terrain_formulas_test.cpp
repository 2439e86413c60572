// The map maker's formulas against worked examples, one table row each,
// including the cases decided by rounding and the 64-bit products of very
// large maps.
#include <gtest/gtest.h>

#include "terrain/ClimateBands.h"
#include "terrain/Clumps.h"
#include "terrain/Elevation.h"
#include "terrain/LandMassGrowth.h"
#include "terrain/Resources.h"
#include "terrain/Trails.h"

namespace tarnvale {
namespace {

// The budget is the area times the percentage, divided by 100 and cut down. The largest area here
// still fits 32 bits, so only the product needs 64.
TEST(TerrainFormulas, LandBudgetAndProgressInterval) {
    struct Row { int32_t width, height, landPercent, budget; };
    const Row rows[] = {
        {100, 100, 30, 3000},
        {100, 100, 0, 0},
        {24, 16, 60, 230},            // 384 x 60 / 100 = 230.4
        {65536, 32767, 30, 644225433}, // area x 30 overflows 32 bits
        {65536, 32767, 100, 2147418112},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LandBudget(r.width, r.height, r.landPercent), r.budget) << r.width << "x" << r.height;
    }
    struct Interval { int32_t budget, interval; };
    // One report step per whole thousand of budget, but at least 1: the filling takes remainders
    // by the interval, and 0 would divide by zero.
    const Interval intervals[] = {{0, 1}, {999, 1}, {1999, 1}, {2000, 2}, {3000, 3}, {2147418112, 2147418}};
    for (const Interval& i : intervals) EXPECT_EQ(ProgressInterval(i.budget), i.interval) << i.budget;
}

// Fragmentation 0 gives 3 masses whatever the area, so the apportioning has a mass to draw. The
// count rises much faster than the fragmentation: 10000 squares give 278 at 50 but 3165 at 100. It
// may exceed the number of squares, as the 1 x 1 map with 4 masses shows.
TEST(TerrainFormulas, LandMassCount) {
    struct Row { int32_t width, height, fragmentation, count; };
    const Row rows[] = {
        {100, 100, 0, 3},   {100, 100, 10, 26},  {100, 100, 50, 278}, {100, 100, 100, 3165},
        {64, 48, 37, 68},   {200, 120, 73, 1402}, {40, 40, 25, 24},   {10, 10, 50, 11},
        {1, 1, 100, 4},     {1, 1, 0, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LandMassCount(r.width, r.height, r.fragmentation), r.count)
            << r.width << "x" << r.height << " at " << r.fragmentation;
    }
}

// The divisions of the elevation are cut down before the land is multiplied in. For peaks at
// elevation 50, 50 / 9 is 5 and 5 x 3000 / 200 is 75; multiplying first would give 83.
TEST(TerrainFormulas, RaisedAmountsAndStampRadii) {
    struct Row { int32_t elevation, land, peaks, mountains, hills; };
    const Row rows[] = {
        {0, 3000, 0, 0, 0},
        {50, 3000, 75, 240, 405},
        {100, 3000, 165, 495, 825},
        {8, 3000, 0, 30, 60},                              // 8 / 9 is 0: no K at all
        {100, 2000000000, 110000000, 330000000, 550000000}, // products beyond 32 bits
    };
    for (const Row& r : rows) {
        const RaisedAmounts a = RaisedLandAmounts(r.elevation, r.land);
        EXPECT_EQ(a.peaks, r.peaks) << r.elevation;
        EXPECT_EQ(a.mountains, r.mountains) << r.elevation;
        EXPECT_EQ(a.hills, r.hills) << r.elevation;
    }
    struct Radii { int32_t elevation, core, inner, outer; };
    // Neighbouring elevations such as 59 and 60 pin the exact thresholds. The radii do not move
    // together: from 89 to 90 only the inner one grows.
    const Radii radii[] = {
        {0, 0, 1, 2},  {50, 0, 1, 2}, {59, 0, 1, 2}, {60, 0, 2, 3}, {69, 0, 2, 3}, {70, 0, 3, 4},
        {80, 1, 3, 5}, {89, 1, 3, 5}, {90, 1, 4, 5}, {99, 1, 4, 5}, {100, 2, 5, 7},
    };
    for (const Radii& r : radii) {
        const StampRadii s = StampRadiiFor(r.elevation);
        EXPECT_EQ(s.core, r.core) << r.elevation;
        EXPECT_EQ(s.inner, r.inner) << r.elevation;
        EXPECT_EQ(s.outer, r.outer) << r.elevation;
    }
}

// The two bases add up to 180 in each row, so what one band gains the other loses. A base of 100
// or more changes every plain square on the band's first row, since draws run from 0 to 99. A
// reach of 0 means no hot band, while 50 on height 100 covers the whole map. A cold depth of 52
// there makes the two cold bands overlap on rows 48 to 51.
TEST(TerrainFormulas, ClimateValues) {
    struct Row { int32_t t, u, height, hotReach, coldDepth, coldRamp, hotRamp, coldBase, hotBase; };
    const Row rows[] = {
        {50, 50, 100, 12, 15, 80, 80, 90, 90},
        {0, 0, 120, 0, 3, 105, 80, 115, 65},
        {100, 0, 100, 50, 2, 80, 105, 15, 165},
        {0, 100, 100, 0, 52, 105, 80, 165, 15},
        {58, 0, 100, 28, 2, 80, 84, 57, 123},  // 28.999.. in double: 28, not 29
        {1, 0, 1, 0, 0, 104, 80, 114, 66},     // a one-row map has no band
    };
    for (const Row& r : rows) {
        const ClimateValues c = ClimateValuesFor(r.t, r.u, r.height);
        EXPECT_EQ(c.hotReach, r.hotReach) << r.t << "/" << r.u;
        EXPECT_EQ(c.coldDepth, r.coldDepth) << r.t << "/" << r.u;
        EXPECT_EQ(c.coldRamp, r.coldRamp) << r.t << "/" << r.u;
        EXPECT_EQ(c.hotRamp, r.hotRamp) << r.t << "/" << r.u;
        EXPECT_EQ(c.coldBase, r.coldBase) << r.t << "/" << r.u;
        EXPECT_EQ(c.hotBase, r.hotBase) << r.t << "/" << r.u;
    }
}

// The limit is the base less ramp x distance² / size², and the drop is cut down before it is
// subtracted. At distance 2 of 15 the drop is 80 x 4 / 225 = 1.42, cut to 1, so the limit is 89;
// cutting the difference instead would give 88. Squaring removes the sign, so hot rows above the
// middle can pass negative distances. A limit of 0 or less changes nothing.
TEST(TerrainFormulas, BandLimits) {
    struct Row { int32_t base, ramp, distance, size, limit; };
    const Row rows[] = {
        // temperature 50, wetness 50, height 100: cold rows 0..4 and 14, hot rows 50 and 38
        {90, 80, 0, 15, 90}, {90, 80, 1, 15, 90}, {90, 80, 2, 15, 89}, {90, 80, 3, 15, 87},
        {90, 80, 4, 15, 85}, {90, 80, 14, 15, 21}, {90, 80, 0, 12, 90}, {90, 80, -12, 12, 10},
        // temperature 0, wetness 0, height 120: rows 0, 1, 2
        {115, 105, 0, 3, 115}, {115, 105, 1, 3, 104}, {115, 105, 2, 3, 69},
        // temperature 100, wetness 0, height 100: cold rows 0 and 1
        {15, 80, 0, 2, 15}, {15, 80, 1, 2, -5},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(BandLimit(r.base, r.ramp, r.distance, r.size), r.limit) << r.distance << "/" << r.size;
    }
}

TEST(TerrainFormulas, WetnessWeightAndClumpAmount) {
    struct Weight { int32_t u, g; };
    // The weights fit u x sqrt(u) / 20, cut down: for 64, 64 x 8 / 20 = 25.6 gives 25.
    const Weight weights[] = {{0, 0}, {10, 1}, {25, 6}, {50, 17}, {64, 25}, {75, 32}, {90, 42}, {100, 50}};
    for (const Weight& w : weights) EXPECT_EQ(WetnessWeight(w.u), w.g) << w.u;

    // Negative amounts must come through as they are, not as 0. The clump rule stops at once on 0,
    // but on a negative amount it keeps drawing start squares until its failures run out, so
    // clamping would shift every later draw.
    struct Row { int32_t t, u, land, amount; };
    const Row rows[] = {
        {50, 50, 3000, 810},
        {50, 100, 3000, 2100},
        {0, 0, 3000, -300},
        {100, 0, 3000, -300},
        {50, 100, 2000000000, 1400000000},  // product beyond 32 bits
    };
    for (const Row& r : rows) EXPECT_EQ(ClumpAmount(r.t, r.u, r.land), r.amount) << r.t << "/" << r.u;
}

// The share is a percentage of the land: 8.125% of 3000 is 243.75, cut to 243. Negative shares
// give negative amounts.
TEST(TerrainFormulas, TrailShareAmountAndSecondCode) {
    struct Row { int32_t t, u, p, land; float share; int32_t amount; };
    const Row rows[] = {
        {50, 50, 50, 3000, 8.125f, 243},
        {0, 0, 0, 3000, -2.5f, -75},
        {100, 0, 0, 3000, -2.5f, -75},
        {32, 0, 0, 1000, 0.7f, 6},  // 0.7 rounded to single precision is below 0.7: 6, not 7
    };
    for (const Row& r : rows) {
        const float share = TrailShare(r.t, r.u, r.p);
        // Exact comparison is intended: the share must be the same single-precision value, because
        // its rounding decides the amount below. Multiplying 0.7f by 1000 in single precision
        // would round up to 700 and give 7 instead of 6.
        EXPECT_EQ(share, r.share) << r.t << "/" << r.u << "/" << r.p;
        EXPECT_EQ(TrailAmount(r.land, share), r.amount) << r.t << "/" << r.u << "/" << r.p;
    }
    EXPECT_EQ(SecondCodeChance(50, 50), 15);
    EXPECT_EQ(SecondCodeChance(0, 0), 0);
    EXPECT_EQ(SecondCodeChance(50, 100), 26);
}

// Level 100 stands for one resource per 50 squares, and lower levels scale that down before the
// cut. For 24 x 16, 384 / 50 is 7.68, and half of it, 3.84, gives 3. Whole-number arithmetic would
// turn the 28 of the third row into 29.
TEST(TerrainFormulas, ResourceCount) {
    struct Row { int32_t width, height, level, count; };
    const Row rows[] = {
        {100, 100, 50, 100},
        {100, 100, 100, 200},
        {100, 50, 29, 28},  // 100 x 0.29 is just below 29 in double precision
        {100, 100, 0, 0},
        {24, 16, 50, 3},    // 7.68 x 0.5
        {7, 7, 100, 0},     // under one resource
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ResourceCount(r.width, r.height, r.level), r.count) << r.width << "x" << r.height;
    }
}

}  // namespace
}  // namespace tarnvale
