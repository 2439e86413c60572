// The clumps against a literal rendering of their rule (one Random call at a
// time, the start square read straight from the host's columns, steps
// wrapped by modulo), on random maps of mixed codes with many plain squares,
// every wrapping and amounts from negative to more than the land: the same
// map and the same words drawn.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nativehost/DrawnWords.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"
#include "support/VectorRunner.h"
#include "terrain/Clumps.h"

namespace tarnvale {
namespace {


// The rule as written, on a twin generator.
void LiteralClumps(MapHolder& map, bool wrapX, bool wrapY, int32_t amount, RandomSource& rng) {
    TerrainGrid grid = map.grid();
    const int32_t w = map.width(), h = map.height();
    int32_t failures = 0;
    while (amount != 0 && failures < 20000) {
        int32_t x = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(w)));
        int32_t y = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(h)));
        bool wrote = false;
        while (grid[x][y] == 'C' && amount > 0) {
            grid[x][y] = 'f';
            --amount;
            wrote = true;
            const int32_t d = static_cast<int32_t>(rng.Random(8));
            if (!StepSquare(x, y, DirectionDx(d), DirectionDy(d), w, h, wrapX, wrapY)) break;
        }
        if (!wrote) ++failures;
    }
}

TEST(TerrainClumpsLiteral, MatchesTheLiteralRuleOnRandomMaps) {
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

}  // namespace
}  // namespace tarnvale
