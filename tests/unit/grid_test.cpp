/*
 * Checks the random generator against known reference words and the location helpers against
 * hand-worked answers on a 10 x 12 map.
 */
#include <gtest/gtest.h>

#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {
namespace {

TEST(RandomSource, ReferenceSequenceAcrossRegeneration) {
    RandomSource r;
    r.Seed(5489u);
    EXPECT_EQ(r.NextWord(), 3499211612u);
    RandomSource s;
    s.Seed(5489u);
    // Random takes one word modulo the range: 3499211612 % 1000 is 612.
    EXPECT_EQ(s.Random(1000), 612u);
    // The reference generator's 10000th word for seed 5489.
    RandomSource t;
    t.Seed(5489u);
    uint32_t w = 0;
    for (int i = 0; i < 10000; ++i) w = t.NextWord();
    EXPECT_EQ(w, 4123659995u);
}

TEST(RandomSource, ZeroRangeNeitherSeedsNorDraws) {
    RandomSource r;
    r.SeedAtFirstDraw(5489u);
    EXPECT_EQ(r.Random(0), 0u);
    EXPECT_FALSE(r.seeded());
    EXPECT_EQ(r.Random(1), 0u);  // consumes 3499211612
    EXPECT_TRUE(r.seeded());
    // A range of 1 can only give 0 but still uses up a word, so the reference skips one to stay
    // level.
    RandomSource ref;
    ref.Seed(5489u);
    ref.NextWord();
    EXPECT_EQ(r.NextWord(), ref.NextWord());
    RandomSource big;
    big.SeedAtFirstDraw(5489u);
    // The range has its top bit set, so the remainder must be unsigned: 1351727964.
    EXPECT_EQ(big.Random(0x80000000u), 3499211612u % 0x80000000u);
}

TEST(MapLocation, DistanceStepAndPack) {
    const int32_t w = 10, h = 12;
    EXPECT_EQ(Distance({0, 0}, {9, 0}, true, false, w, h), 1);
    EXPECT_EQ(Distance({0, 0}, {9, 0}, false, false, w, h), 9);
    EXPECT_EQ(Distance({2, 2}, {5, 9}, false, false, w, h), 7);
    // A column of 0xFFFF puts even equal locations at the largest distance; a row of 0xFFFF does
    // not.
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
    // Column 10 could wrap to 0, but row 12 is off the map, so neither coordinate may change.
    EXPECT_FALSE(StepLocation(c, 1, 1, w, h, true, false));
    EXPECT_EQ(c.x, 9);
    EXPECT_EQ(c.y, 11);
}

}  // namespace
}  // namespace tarnvale
