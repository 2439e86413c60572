// The one rule of wrapping, stepping and distance, and the filling's fast
// step held to it.
#include <gtest/gtest.h>

#include "vocabulary/MapLocation.h"
#include "grid/Stepping.h"

namespace tarnvale {
namespace {

TEST(MapLocation, DistanceStepAndPack) {
    const int32_t w = 10, h = 12;
    EXPECT_EQ(Distance({0, 0}, {9, 0}, true, false, w, h), 1);
    EXPECT_EQ(Distance({0, 0}, {9, 0}, false, false, w, h), 9);
    EXPECT_EQ(Distance({2, 2}, {5, 9}, false, false, w, h), 7);
    EXPECT_EQ(Distance({0xFFFF, 3}, {0xFFFF, 3}, false, false, w, h), 0x7FFFFFFF);
    EXPECT_EQ(Distance({1, 0xFFFF}, {1, 0xFFFF}, false, false, w, h), 0);
    EXPECT_EQ(PackLocation({3, 5}), 0x00030005u);
    EXPECT_EQ(DirectionDx(8), 0);
    EXPECT_EQ(DirectionDy(8), 0);

    MapLocation l{0, 4};
    EXPECT_FALSE(StepLocation(l, -1, 0, w, h, false, false));
    EXPECT_EQ(l.x, 0);
    EXPECT_TRUE(StepLocation(l, -1, 0, w, h, true, false));
    EXPECT_EQ(l.x, 9);
    MapLocation c{9, 11};
    EXPECT_FALSE(StepLocation(c, 1, 1, w, h, true, false));
    EXPECT_EQ(c.x, 9);
    EXPECT_EQ(c.y, 11);
}

TEST(MapLocation, WrapCoordinateBringsAnyOffsetBackOrFails) {
    struct Case { int64_t n; int32_t size; bool wraps; bool onMap; int64_t expect; };
    const Case cases[] = {
        {3, 10, false, true, 3},       {-1, 10, true, true, 9},     {10, 10, true, true, 0},
        {-1, 10, false, false, -1},    {10, 10, false, false, 10},  {-25, 10, true, true, 5},
        {37, 10, true, true, 7},       {-1, 1, true, true, 0},      {5, 1, true, true, 0},
        {0, 0, true, false, 0},        {-(int64_t{1} << 40), 7, true, true, 5},
    };
    for (const Case& c : cases) {
        int64_t n = c.n;
        EXPECT_EQ(WrapCoordinate(n, c.size, c.wraps), c.onMap) << c.n << " on " << c.size;
        EXPECT_EQ(n, c.expect) << c.n << " on " << c.size;
    }
    // A step that fails on one axis leaves both coordinates alone.
    int32_t x = 0, y = 11;
    EXPECT_FALSE(StepSquare(x, y, -1, +1, 10, 12, true, false));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 11);
    EXPECT_TRUE(StepSquare(x, y, -1, -1, 10, 12, true, false));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 10);
    // Squares beyond 16-bit coordinates keep their distance.
    EXPECT_EQ(SquareDistance(0, 5, 99999, 5, true, false, 100000, 10), 1);
    EXPECT_EQ(SquareDistance(0, 5, 99999, 5, false, false, 100000, 10), 99999);
}

TEST(MapLocation, FillingStepEqualsTheRule) {
    // The filling's unsigned step against WrappedCoordinate for every axis
    // size up to well past its small-map limit, every square, and every
    // offset it takes: -4..4 always, up to 6 from 9 squares across.
    for (int32_t size = 1; size <= 24; ++size) {
        for (int32_t c = 0; c < size; ++c) {
            for (int32_t d = -4; d <= (size >= 9 ? 6 : 4); ++d) {
                ASSERT_EQ(WrapStep(c, d, size), WrappedCoordinate(int64_t{c} + d, size))
                    << c << " + " << d << " on " << size;
            }
        }
    }
    const int32_t big = INT32_MAX;
    EXPECT_EQ(WrapStep(big - 1, 4, big), WrappedCoordinate(int64_t{big} + 3, big));
    EXPECT_EQ(WrapStep(2, -4, big), WrappedCoordinate(-2, big));
}

}  // namespace
}  // namespace tarnvale
