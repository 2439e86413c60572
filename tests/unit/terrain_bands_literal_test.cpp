// The cold and hot bands against a literal rendering of their rule (each band
// row in order, each row from column 0, one draw per plain-land square read
// straight from the host's columns), on random maps of mixed codes with many
// plain squares: the same map and the same words drawn. The climate values
// are drawn freely, so that bands overlap each other, run off the map and
// have sizes of 0 or less, beside the values the settings give.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nativehost/DrawnWords.h"
#include "vocabulary/Processor.h"
#include "vocabulary/RandomSource.h"
#include "support/VectorRunner.h"
#include "terrain/ClimateBands.h"

namespace tarnvale {
namespace {


// The rule as written, on a twin generator.
void LiteralBands(MapHolder& map, const ClimateValues& c, RandomSource& rng) {
    TerrainGrid grid = map.grid();
    const int64_t w = map.width(), h = map.height();
    auto row = [&](int64_t y, int64_t distance, int32_t size, int32_t base, int32_t ramp, uint16_t into) {
        if (y < 0 || y >= h) return;
        const double d = static_cast<double>(distance), s = size;
        const int32_t limit = base - static_cast<int32_t>((d * d) / (s * s) * ramp);
        for (int64_t x = 0; x < w; ++x) {
            if (grid[x][y] != 'C') continue;
            if (static_cast<int32_t>(rng.Random(100)) < limit) grid[x][y] = into;
        }
    };
    for (int64_t y = 0; y < c.coldDepth; ++y) row(y, y, c.coldDepth, c.coldBase, c.coldRamp, 'N');
    for (int64_t y = h - 1; y >= h - c.coldDepth; --y) row(y, h - 1 - y, c.coldDepth, c.coldBase, c.coldRamp, 'N');
    const int64_t mid = h / 2;
    for (int64_t y = mid - c.hotReach; y <= mid + c.hotReach - 1; ++y) {
        row(y, y - mid, c.hotReach, c.hotBase, c.hotRamp, 'D');
    }
}

// Codes with plain land most common, and every code the bands must leave.
MapHolder RandomMap(std::mt19937& pick, int32_t w, int32_t h) {
    static const uint16_t kOthers[] = {'S', 's', 'h', 'M', 'K', 'N', 'D', 'f', 'E'};
    const uint32_t landShare = 40 + pick() % 61;  // per cent of plain land
    MapHolder m(w, h, 'S');
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) {
            m.grid()[x][y] = pick() % 100 < landShare ? 'C' : kOthers[pick() % 9];
        }
    }
    return m;
}

ClimateValues RandomClimate(std::mt19937& pick, int32_t h) {
    if (pick() % 3 == 0) {
        return ClimateValuesFor(static_cast<int32_t>(pick() % 101), static_cast<int32_t>(pick() % 101), h);
    }
    auto upTo = [&](int32_t n) { return static_cast<int32_t>(pick() % static_cast<uint32_t>(n + 1)); };
    ClimateValues c;
    c.coldDepth = upTo(h + 4) - 2;  // -2 .. h + 2: from no band to bands past the far edge
    c.hotReach = upTo(h + 4) - 2;
    if (pick() % 8 == 0) {  // far beyond the map: only the rows on it draw
        c.coldDepth = h + upTo(100000);
        c.hotReach = h + upTo(100000);
    }
    c.coldRamp = upTo(130);
    c.hotRamp = upTo(130);
    c.coldBase = upTo(190) - 20;  // every square changes from 100, none below 1
    c.hotBase = upTo(190) - 20;
    return c;
}

// The bands on 600 random maps against the literal rule.
void CheckRandomMaps(const ProcessorForms& forms) {
    std::mt19937 pick(2024u);
    for (int round = 0; round < 600; ++round) {
        // Mostly small maps of every width around the 64-square words; some
        // tall ones, whose bands take several passes of 256 rows.
        const bool tall = round % 10 == 9;
        const int32_t w = 1 + static_cast<int32_t>(pick() % (tall ? 70 : 150));
        const int32_t h = tall ? 250 + static_cast<int32_t>(pick() % 500) : 1 + static_cast<int32_t>(pick() % 150);
        const ClimateValues c = RandomClimate(pick, h);
        const uint32_t seed = static_cast<uint32_t>(pick());
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " depth " << c.coldDepth << " reach " << c.hotReach
                                          << " bases " << c.coldBase << "/" << c.hotBase << " ramps " << c.coldRamp
                                          << "/" << c.hotRamp << " seed " << seed);
        MapHolder expect = RandomMap(pick, w, h);
        MapHolder got = expect;  // a copy holds codes of its own

        RandomSource twin;
        twin.SeedAtFirstDraw(seed);
        LiteralBands(expect, c, twin);

        LibraryRandom().SeedAtFirstDraw(seed);
        LayClimateBands(LibraryRandom(), forms, MapView{got.grid(), w, h, false, false}, c);

        ASSERT_EQ(got.Rows(), expect.Rows());
        ASSERT_EQ(WordsDrawnSince(seed, LibraryRandom()), WordsDrawnSince(seed, twin));
        ASSERT_EQ(LibraryRandom().NextWord(), twin.NextWord());
    }
}

TEST(TerrainBandsLiteral, MatchesTheLiteralRuleOnRandomMaps) {
    // Every form of the bands this processor can run: the plain rule, the bit
    // rows square by square, and by bit deposit with the tests made eight at
    // a time.
    {
        SCOPED_TRACE("plain rule");
        CheckRandomMaps(PlainForms());
    }
    const ProcessorFeatures here = Processor();
    for (const bool deposit : {false, true}) {
        if (deposit && !(here.fastBitDeposit && here.avx2)) continue;
        SCOPED_TRACE(deposit ? "by bit deposit" : "square by square");
        const ProcessorLimit limit({deposit, deposit, deposit});
        CheckRandomMaps(ChooseForms());
    }
}

}  // namespace
}  // namespace tarnvale
