// Capture-the-flag spawns and the king-of-the-hill region.
#include <gtest/gtest.h>

#include <random>

#include "boundary/LibraryRandom.h"
#include "vocabulary/MapLocation.h"
#include "settlement/SpecialSquares.h"
#include "settlement_fixtures.h"
#include "literal/LiteralSpecialSquares.h"

namespace tarnvale {
namespace {

using literal::LiteralRegion;

using Squares = std::vector<std::pair<int32_t, int32_t>>;

// Order and repeats are kept, since the tests compare both; gtest can compare and print pairs.
Squares Pairs(const std::vector<SquareRecord>& v) {
    Squares out;
    for (const SquareRecord& s : v) out.emplace_back(s.x, s.y);
    return out;
}

Squares Region(int32_t w, int32_t h, bool wrapX, bool wrapY, int32_t cx, int32_t cy, int32_t count) {
    std::vector<SquareRecord> v;
    AppendKothRegion(w, h, wrapX, wrapY, cx, cy, count, v);
    return Pairs(v);
}

TEST(KothRegion, OrderOfTheRecords) {
    struct Case {
        const char* what;
        int32_t w, h;
        bool wrapX, wrapY;
        int32_t cx, cy, count;
        Squares expected;
    };
    // A count of n, unless negative, gives n + 1 records: the centre comes first and is met again
    // in each block around it. In the last case the 3 x 3 block takes columns 0, 1, 2, which wrap
    // to 0, 1, 0, with three records each. With the centre that makes 10, and the 11th opens the 5
    // x 5 block at column -1, which is column 1.
    const std::vector<Case> cases = {
        {"count 0: the centre alone", 11, 11, false, false, 5, 5, 0, {{5, 5}}},
        {"count 8: the centre, then the 3 x 3 block by columns, cut after 9 records", 11, 11, false, false, 5, 5, 8,
         {{5, 5}, {4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}, {6, 4}, {6, 5}}},
        {"wrapping: column -1 is the last column", 6, 5, true, false, 0, 2, 3, {{0, 2}, {5, 1}, {5, 2}, {5, 3}}},
        {"no wrapping: squares off the map are skipped, not counted", 6, 5, false, false, 0, 4, 4,
         {{0, 4}, {0, 3}, {0, 4}, {1, 3}, {1, 4}}},
        {"below 0: nothing", 6, 5, true, true, 2, 2, -1, {}},
        {"a pass wider than a wrapping map is taken modulo its size", 2, 1, true, true, 1, 0, 10,
         {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Region(c.w, c.h, c.wrapX, c.wrapY, c.cx, c.cy, c.count), c.expected) << c.what;
    }
}

TEST(KothRegion, SameAsVisitingEveryOffset) {
    // Includes the centre in column 1 of a map that does not wrap, count 24.
    EXPECT_EQ(Region(9, 9, false, false, 1, 4, 24), LiteralRegion(9, 9, false, false, 1, 4, 24));
    // The fixed seed gives the same 300 maps on every run. They have at most 36 squares, so the
    // larger counts, up to 119, need blocks wider than the map.
    std::mt19937 gen(12);
    for (int round = 0; round < 300; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(gen() % 6), h = 1 + static_cast<int32_t>(gen() % 6);
        const bool wrapX = gen() & 1, wrapY = gen() & 1;
        const int32_t cx = static_cast<int32_t>(gen() % w), cy = static_cast<int32_t>(gen() % h);
        const int32_t count = static_cast<int32_t>(gen() % 120);
        ASSERT_EQ(Region(w, h, wrapX, wrapY, cx, cy, count), LiteralRegion(w, h, wrapX, wrapY, cx, cy, count))
            << w << "x" << h << " " << wrapX << wrapY << " (" << cx << "," << cy << ") " << count;
    }
}

// Each block finds just 9 squares on this map, so 2000000 records take 222223 blocks, the last
// over 444000 squares wide. Visiting every offset would not finish in a usable time; no time is
// measured here.
TEST(KothRegion, HugeCountOnATinyMapStaysLinear) {
    std::vector<SquareRecord> v;
    AppendKothRegion(3, 3, false, false, 1, 1, 2000000, v);
    ASSERT_EQ(v.size(), 2000001u);
    for (const SquareRecord& s : v) {
        ASSERT_TRUE(s.x >= 0 && s.x < 3 && s.y >= 0 && s.y < 3);
    }
}

TEST(KothRegion, CentreIsDrawnEvenForANegativeCount) {
    MapHolder map(8, 6, 'C');
    std::vector<SquareRecord> v;
    RandomSource twin = fixture::SeedBoth(5);
    MakeKothRegion(LibraryRandom(), map.View(false, true), -1, v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(fixture::WordsDrawn(), 2u);
    MakeKothRegion(LibraryRandom(), map.View(false, true), 0, v);
    // Skips the two draws of the first call, which used them up though it made no record.
    twin.Random(6);
    twin.Random(6);
    // x does not wrap, so the border columns are left out: 8 - 2 = 6 values, from 1. y wraps, so
    // all 6 rows can be drawn. x is drawn before y.
    const int32_t cx = 1 + static_cast<int32_t>(twin.Random(6)), cy = static_cast<int32_t>(twin.Random(6));
    EXPECT_EQ(Pairs(v), (Squares{{cx, cy}}));
}

TEST(CtfSpawns, OffTheCitySquaresAndBounded) {
    MapHolder map(6, 5, 'S');
    CitySquares cities(6, 5);
    for (int32_t x = 1; x < 5; ++x) cities.Mark(x, 2);  // the middle row is all cities but its borders
    std::vector<SquareRecord> spawns;
    fixture::SeedBoth(9);
    // The draw can reach 12 squares, 4 of them cities, so 40 spawns must repeat some of the 8
    // left.
    MakeCtfSpawns(LibraryRandom(), map.View(false, false), 40, cities, spawns);
    ASSERT_EQ(spawns.size(), 40u);
    for (const SquareRecord& s : spawns) {
        EXPECT_FALSE(cities.Has(s.x, s.y));
        EXPECT_TRUE(s.x >= 1 && s.x <= 4 && s.y >= 1 && s.y <= 3);  // water and repeats allowed
    }

    // Every square the draw can reach holds a city: 10000 draws in a row
    // land on it, then the spawns stop.
    MapHolder small(3, 3, 'C');
    CitySquares middle(3, 3);
    middle.Mark(1, 1);
    spawns.clear();
    fixture::SeedBoth(9);
    MakeCtfSpawns(LibraryRandom(), small.View(false, false), 3, middle, spawns);
    EXPECT_TRUE(spawns.empty());
    // Each draw takes two words, x and y. The first spawn uses up the limit and the other two are
    // not tried, or the count would be three times this.
    EXPECT_EQ(fixture::WordsDrawn(), 2u * kSpawnRedrawLimit);
}

}  // namespace
}  // namespace tarnvale
