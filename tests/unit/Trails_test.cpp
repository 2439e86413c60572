// Trails: their share, amount and second code, the squares that stop a trail
// and those it passes, and a trail that wraps from the first column to the
// last.
#include <gtest/gtest.h>

#include "boundary/LibraryRandom.h"
#include "nativehost/DrawnWords.h"
#include "support/TwinSeed.h"
#include "support/VectorRunner.h"
#include "terrain/Trails.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {
namespace {

TEST(Trails, TrailShareAmountAndSecondCode) {
    struct Row { int32_t t, u, p, land; float share; int32_t amount; };
    const Row rows[] = {
        {50, 50, 50, 3000, 8.125f, 243},
        {0, 0, 0, 3000, -2.5f, -75},
        {100, 0, 0, 3000, -2.5f, -75},
        {32, 0, 0, 1000, 0.7f, 6},  // 0.7 rounded to single precision is below 0.7: 6, not 7
    };
    for (const Row& r : rows) {
        const float share = TrailShare(r.t, r.u, r.p);
        EXPECT_EQ(share, r.share) << r.t << "/" << r.u << "/" << r.p;
        EXPECT_EQ(TrailAmount(r.land, share), r.amount) << r.t << "/" << r.u << "/" << r.p;
    }
    EXPECT_EQ(SecondCodeChance(50, 50), 15);
    EXPECT_EQ(SecondCodeChance(0, 0), 0);
    EXPECT_EQ(SecondCodeChance(50, 100), 26);
}

TEST(Trails, StopSquaresAndPassableSquares) {
    // Only squares that stop trails: every trail lays nothing, so the pass
    // makes its 20000 empty trails (two draws each) and changes nothing.
    {
        LibraryRandom().SeedAtFirstDraw(31);
        const TerrainCode stops[] = {code::kSea, code::kCoast, code::kTrail, code::kTrail2, code::kPeaks, code::kCold};
        MapHolder m(6, 5, code::kSea);
        for (int32_t x = 0; x < 6; ++x)
            for (int32_t y = 0; y < 5; ++y) m.grid()[x][y] = stops[(x + y) % 6];
        const std::vector<std::string> before = m.Rows();
        LayTrails(LibraryRandom(), m.View(false, false), 5, 50);
        EXPECT_EQ(m.Rows(), before);
        EXPECT_EQ(WordsDrawnSince(31, LibraryRandom()), 40000u);
    }
    // Only passable squares: exactly the amount is laid, over every kind.
    {
        LibraryRandom().SeedAtFirstDraw(32);
        const TerrainCode passable[] = {code::kLand, code::kHills, code::kMountains, code::kHot, code::kClump};
        MapHolder m(9, 7, code::kLand);
        for (int32_t x = 0; x < 9; ++x)
            for (int32_t y = 0; y < 7; ++y) m.grid()[x][y] = passable[(x * 7 + y) % 5];
        LayTrails(LibraryRandom(), m.View(true, true), 20, 50);
        EXPECT_EQ(m.Count(code::kTrail) + m.Count(code::kTrail2), 20);
    }
    // An amount of 0 or less draws nothing.
    LibraryRandom().SeedAtFirstDraw(33);
    MapHolder m(4, 4, code::kLand);
    LayTrails(LibraryRandom(), m.View(false, false), 0, 50);
    LayTrails(LibraryRandom(), m.View(false, false), -75, 50);
    EXPECT_EQ(WordsDrawnSince(33, LibraryRandom()), 0u);
}

TEST(Trails, TrailWrapsFromColumnZeroToTheLastColumn) {
    // A one-row map that wraps in x: a trail starting in column 0 that sets
    // off toward smaller x lays column 0, then column width - 1. Its draws:
    // x, y, code, axis (nonzero: along x), side (zero: -1).
    const int32_t w = 6;
    for (const bool wrapX : {true, false}) {
        testing::SeedWhere([&](RandomSource& r) {
            const uint32_t x = r.Random(w);
            r.Random(1);
            r.Random(100);
            const uint32_t alongX = r.Random(2);
            const uint32_t side = r.Random(2);
            return x == 0 && alongX != 0 && side == 0;
        });
        MapHolder m(w, 1, code::kLand);
        LayTrails(LibraryRandom(), m.View(wrapX, false), 2, 0);
        const std::string row = m.Rows()[0];
        if (wrapX) {
            EXPECT_EQ(row, "rCCCCr");
        } else {
            // The step off column 0 fails: the first trail ends there, and the
            // second square is laid by a later trail somewhere else.
            EXPECT_EQ(row[0], 'r');
            EXPECT_EQ(m.Count(code::kTrail), 2);
        }
    }
}

}  // namespace
}  // namespace tarnvale
