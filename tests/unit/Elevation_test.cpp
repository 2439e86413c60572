// Raised land: the amounts and stamp radii of each elevation, stamp rings
// and their hand-over between levels, the edges of a wrapping map, and the
// stage's reports and its end after fruitless stamps.
#include <gtest/gtest.h>

#include "boundary/LibraryRandom.h"
#include "vocabulary/MapLocation.h"
#include "nativehost/DrawnWords.h"
#include "support/VectorRunner.h"
#include "terrain/Elevation.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {
namespace {

TEST(Elevation, RaisedAmountsAndStampRadii) {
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

TEST(Elevation, StampRingsAndHandOver) {
    // Radii 0, 1, 2 around (5, 5): the centre takes K, the eight squares around
    // it M while M lasts (four here), then the next of the inner order with
    // some amount left (h, since the one K went to the centre); each outer
    // square is h or untouched by its coin.
    LibraryRandom().SeedAtFirstDraw(11);
    MapHolder m(11, 11, code::kLand);
    RaisedAmounts left{1, 4, 100};
    EXPECT_TRUE(StampRaisedArea(LibraryRandom(), m.View(false, false), 5, 5, {0, 1, 2}, left));
    EXPECT_EQ(m.At(5, 5), code::kPeaks);
    // Ring 1 in visiting order: dx outer, dy inner; the centre comes after (5, 4).
    const std::pair<int32_t, int32_t> inner[] = {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}, {6, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.At(inner[i].first, inner[i].second), i < 4 ? code::kMountains : code::kHills) << i;
    }
    int32_t outerHills = 0;
    for (int32_t x = 0; x < 11; ++x) {
        for (int32_t y = 0; y < 11; ++y) {
            const int32_t ring = SquareDistance(x, y, 5, 5, false, false, 11, 11);
            if (ring == 2) {
                EXPECT_TRUE(m.At(x, y) == code::kHills || m.At(x, y) == code::kLand);
                outerHills += m.At(x, y) == code::kHills;
            } else if (ring > 2) {
                EXPECT_EQ(m.At(x, y), code::kLand);
            }
        }
    }
    EXPECT_GT(outerHills, 0);
    EXPECT_EQ(left.peaks, 0);
    EXPECT_EQ(left.mountains, 0);
    EXPECT_EQ(left.hills, 100 - 4 - outerHills);
}

TEST(Elevation, StampStopsAtTheEdgeOfAWrappingMap) {
    // Radii 2, 5, 7 in the corner of a map that wraps both ways: every square
    // within ring 5 on the map is K (the only amount), and nothing lands on
    // the far side, where the stamp would continue if it wrapped.
    LibraryRandom().SeedAtFirstDraw(12);
    MapHolder m(16, 16, code::kLand);
    RaisedAmounts left{1000, 0, 0};
    EXPECT_TRUE(StampRaisedArea(LibraryRandom(), m.View(true, true), 0, 0, {2, 5, 7}, left));
    for (int32_t x = 0; x < 16; ++x) {
        for (int32_t y = 0; y < 16; ++y) {
            const int32_t ring = std::max(x, y);
            if (ring <= 5) {
                EXPECT_EQ(m.At(x, y), code::kPeaks) << x << "," << y;
            } else if (ring > 7) {
                EXPECT_EQ(m.At(x, y), code::kLand) << x << "," << y;
            }
        }
    }
    // Over no plain land a stamp writes nothing and spends no amount.
    MapHolder sea(5, 5, code::kSea);
    RaisedAmounts some{3, 3, 3};
    EXPECT_FALSE(StampRaisedArea(LibraryRandom(), sea.View(false, false), 2, 2, {0, 1, 2}, some));
    EXPECT_EQ(some.Total(), 9);
}

TEST(Elevation, RaisingReportsThousandthsAndEndsAfterMisses) {
    // A map of sea: every attempt misses, so exactly 1000 attempts, each with
    // a report of 0 and two draws.
    LibraryRandom().SeedAtFirstDraw(13);
    MapHolder sea(8, 8, code::kSea);
    testing::RecordedProgress().clear();
    RaiseLand(LibraryRandom(), sea.View(false, false), {1, 3, 5}, {0, 1, 2}, Progress(testing::RecordingReporter()));
    EXPECT_EQ(testing::RecordedProgress().size(), 1000u);
    EXPECT_EQ(WordsDrawnSince(13, LibraryRandom()), 2000u);
    // Land everywhere: the values climb in thousandths of the total and the
    // last one is made before the attempt that places the last square.
    LibraryRandom().SeedAtFirstDraw(14);
    MapHolder land(20, 20, code::kLand);
    testing::RecordedProgress().clear();
    RaiseLand(LibraryRandom(), land.View(false, false), {5, 15, 25}, {0, 1, 2}, Progress(testing::RecordingReporter()));
    const auto& log = testing::RecordedProgress();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().value, 0);
    for (size_t i = 1; i < log.size(); ++i) EXPECT_GE(log[i].value, log[i - 1].value);
    EXPECT_LT(log.back().value, 1000);
    EXPECT_EQ(land.Count(code::kPeaks), 5);
    EXPECT_EQ(land.Count(code::kMountains), 15);
    EXPECT_EQ(land.Count(code::kHills), 25);
}

}  // namespace
}  // namespace tarnvale
