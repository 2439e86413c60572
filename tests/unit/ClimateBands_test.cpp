// The cold and hot bands: the climate values and band limits of the settings,
// the rows of each band on fixture maps, and overlapping bands; and the bands
// against their rule as written (literal/LiteralClimateBands.h: each band row
// in order, each row from column 0, one draw per plain-land square) on random
// maps of mixed codes with many plain squares: the same map and the same words
// drawn. The climate values are drawn freely, so that bands overlap each
// other, run off the map and have sizes of 0 or less, beside the values the
// settings give.
#include <gtest/gtest.h>

#include <random>

#include "boundary/LibraryRandom.h"
#include "nativehost/DrawnWords.h"
#include "vocabulary/Processor.h"
#include "vocabulary/RandomSource.h"
#include "support/VectorRunner.h"
#include "terrain/ClimateBands.h"
#include "literal/LiteralClimateBands.h"

namespace tarnvale {
namespace {

using literal::LiteralBands;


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

TEST(ClimateBands, MatchesTheLiteralRuleOnRandomMaps) {
    // Every form of the bands this processor can run: the bit rows square by
    // square, by bit deposit with the tests made eight at a time, and the
    // plain rule.
    const ProcessorFeatures here = Processor();
    for (const bool deposit : {false, true}) {
        if (deposit && !(here.fastBitDeposit && here.avx2)) continue;
        SCOPED_TRACE(deposit ? "by bit deposit" : "square by square");
        const ProcessorLimit limit({deposit, deposit, deposit});
        CheckRandomMaps(ChooseForms());
    }
    SCOPED_TRACE("the plain rule");
    CheckRandomMaps(PlainForms());
}

TEST(ClimateBands, ClimateValues) {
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

TEST(ClimateBands, BandLimits) {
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

TEST(ClimateBands, RowsOfTheColdAndHotBands) {
    // Temperature 50, wetness 0, height 100: cold bands of 2 rows at each end,
    // a hot band on rows 25 .. 74 (25 before the middle row 50, 24 after),
    // certain heat on rows 39 .. 61 where the limit is 100 or more.
    const int32_t w = 64, h = 100;
    const ClimateValues c = ClimateValuesFor(50, 0, h);
    ASSERT_EQ(c.coldDepth, 2);
    ASSERT_EQ(c.hotReach, 25);
    LibraryRandom().SeedAtFirstDraw(21);
    MapHolder m(w, h, code::kLand);
    m.grid()[3][0] = code::kSea;  // not plain land: never changed
    LayClimateBands(LibraryRandom(), ChooseForms(), m.View(false, false), c);
    auto rowCount = [&](int32_t y, TerrainCode code) {
        int32_t n = 0;
        for (int32_t x = 0; x < w; ++x) n += m.At(x, y) == code;
        return n;
    };
    for (int32_t y = 0; y < h; ++y) {
        const bool cold = y < 2 || y >= h - 2;
        const bool hot = y >= 25 && y <= 74;
        const std::string at = "row " + std::to_string(y);
        if (cold) {
            EXPECT_GT(rowCount(y, code::kCold), 0) << at;
            EXPECT_EQ(rowCount(y, code::kHot), 0) << at;
        } else if (hot) {
            EXPECT_GT(rowCount(y, code::kHot), 0) << at;
            EXPECT_EQ(rowCount(y, code::kCold), 0) << at;
            if (y >= 39 && y <= 61) {
                EXPECT_EQ(rowCount(y, code::kHot), w) << at;
            }
        } else {
            EXPECT_EQ(rowCount(y, code::kLand), w) << at;
        }
    }
    EXPECT_EQ(m.At(3, 0), code::kSea);
}

TEST(ClimateBands, OverlappingBandsDrawOnlyForPlainSquares) {
    // Cold bands of 21 rows on a map of 40 share rows 19 and 20, and a hot
    // band of reach 20 covers every row; limits of 1000 change every plain
    // square. The second cold band finds its last two rows already cold and
    // the hot band finds no plain land: 21 + 19 rows of draws, no more.
    ClimateValues c{};
    c.coldDepth = 21;
    c.hotReach = 20;
    c.coldBase = c.hotBase = 1000;
    LibraryRandom().SeedAtFirstDraw(22);
    MapHolder m(4, 40, code::kLand);
    LayClimateBands(LibraryRandom(), ChooseForms(), m.View(false, false), c);
    EXPECT_EQ(m.Count(code::kCold), 160);
    EXPECT_EQ(WordsDrawnSince(22, LibraryRandom()), 160u);
}

}  // namespace
}  // namespace tarnvale
