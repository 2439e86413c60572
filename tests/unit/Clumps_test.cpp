// Clumps: the wetness weight and clump amount, the amounts and the bound on
// fruitless walks; and the clumps against their rule as written
// (literal/LiteralClumps.h: one draw at a time, steps by the one stepping
// rule) on random maps of mixed codes with many plain squares, every wrapping
// and amounts from negative to more than the land: the same map and the same
// words drawn.
#include <gtest/gtest.h>

#include <random>

#include "boundary/LibraryRandom.h"
#include "nativehost/DrawnWords.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"
#include "support/VectorRunner.h"
#include "terrain/Clumps.h"
#include "literal/LiteralClumps.h"

namespace tarnvale {
namespace {

using literal::LiteralClumps;


TEST(Clumps, MatchesTheLiteralRuleOnRandomMaps) {
    static const uint16_t kOthers[] = {'S', 's', 'h', 'M', 'K', 'N', 'D', 'f', 'r'};
    std::mt19937 pick(77u);
    for (int round = 0; round < 200; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(pick() % 150);
        const int32_t h = 1 + static_cast<int32_t>(pick() % 150);
        const bool wrapX = pick() % 2 != 0, wrapY = pick() % 2 != 0;
        const uint32_t landShare = 30 + pick() % 71;  // per cent of plain land
        // Mostly within the land, some beyond it (the pass then runs out of
        // plain land), a few of 0 or less (nothing written).
        const int32_t area = w * h;
        const uint32_t kind = pick() % 10;
        const int32_t amount = kind == 0   ? -static_cast<int32_t>(pick() % 50)
                               : kind == 1 ? 2 * area
                                           : static_cast<int32_t>(pick() % static_cast<uint32_t>(area + 1));
        const uint32_t seed = static_cast<uint32_t>(pick());
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " wrap " << wrapX << wrapY << " amount " << amount
                                          << " seed " << seed);
        MapHolder expect(w, h), got(w, h);
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) {
                const uint16_t c = pick() % 100 < landShare ? 'C' : kOthers[pick() % 9];
                expect.grid()[x][y] = c;
                got.grid()[x][y] = c;
            }
        }

        RandomSource twin;
        twin.SeedAtFirstDraw(seed);
        LiteralClumps(expect, wrapX, wrapY, amount, twin);

        LibraryRandom().SeedAtFirstDraw(seed);
        GrowClumps(LibraryRandom(), MapView{got.grid(), w, h, wrapX, wrapY}, amount);

        ASSERT_EQ(got.Rows(), expect.Rows());
        ASSERT_EQ(WordsDrawnSince(seed, LibraryRandom()), WordsDrawnSince(seed, twin));
        ASSERT_EQ(LibraryRandom().NextWord(), twin.NextWord());
    }
}

TEST(Clumps, WetnessWeightAndClumpAmount) {
    struct Weight { int32_t u, g; };
    const Weight weights[] = {{0, 0}, {10, 1}, {25, 6}, {50, 17}, {64, 25}, {75, 32}, {90, 42}, {100, 50}};
    for (const Weight& w : weights) EXPECT_EQ(WetnessWeight(w.u), w.g) << w.u;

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

TEST(Clumps, AmountsAndTheFailureBound) {
    // A negative amount writes nothing: 20000 empty walks of two draws.
    LibraryRandom().SeedAtFirstDraw(41);
    MapHolder m(6, 6, code::kLand);
    GrowClumps(LibraryRandom(), m.View(false, false), -300);
    EXPECT_EQ(m.Count(code::kClump), 0);
    EXPECT_EQ(WordsDrawnSince(41, LibraryRandom()), 40000u);
    // Zero: no draw at all.
    LibraryRandom().SeedAtFirstDraw(42);
    GrowClumps(LibraryRandom(), m.View(false, false), 0);
    EXPECT_EQ(WordsDrawnSince(42, LibraryRandom()), 0u);
    // On plain land the amount is written exactly; more than the land holds
    // fills it and ends after the empty walks.
    LibraryRandom().SeedAtFirstDraw(43);
    GrowClumps(LibraryRandom(), m.View(true, false), 10);
    EXPECT_EQ(m.Count(code::kClump), 10);
    GrowClumps(LibraryRandom(), m.View(false, true), 100);
    EXPECT_EQ(m.Count(code::kClump), 36);
}

}  // namespace
}  // namespace tarnvale
