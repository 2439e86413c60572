// The terrain stages on small fixture maps, where a rule is easy to get wrong:
// the block orientation and wrapping of the filling, stamp rings and edges,
// band rows, trail stops and wrapping, clump bounds and the border.
//
// Where a test needs to know a draw, a twin generator seeded like the library
// predicts it, and the seed is searched for a case that shows the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "nativehost/DrawnWords.h"
#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"
#include "support/VectorRunner.h"
#include "terrain/Border.h"
#include "terrain/ClimateBands.h"
#include "terrain/Clumps.h"
#include "terrain/Elevation.h"
#include "terrain/LandMassGrowth.h"
#include "grid/Stepping.h"
#include "terrain/Trails.h"

namespace tarnvale {
namespace {


const Progress kSilent(nullptr);

MapView View(MapHolder& m, bool wrapX, bool wrapY) { return {m.grid(), m.width(), m.height(), wrapX, wrapY}; }

int32_t CountOf(const MapHolder& m, TerrainCode c) {
    int32_t n = 0;
    for (int32_t x = 0; x < m.width(); ++x)
        for (int32_t y = 0; y < m.height(); ++y) n += m.At(x, y) == c;
    return n;
}

// The first seed from 1 whose first draws, as `accept` reads them from a twin
// generator, show the case a test needs. The library's generator is then set
// to draw the same sequence.
uint32_t SeedWhere(const std::function<bool(RandomSource&)>& accept) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        RandomSource twin;
        twin.Seed(seed);
        if (accept(twin)) {
            LibraryRandom().SeedAtFirstDraw(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed shows the case";
    return 0;
}

TEST(TerrainFilling, BlockOrientationAndWrapAcrossEdges) {
    // Fragmentation 0 places every block square it tries, so a land mass of 5
    // squares is the first row (flip 0) or column (flip nonzero) of its first
    // block. Centres near the far edges show that the block and its coast wrap,
    // although the map itself does not.
    const int32_t w = 12, h = 10;
    struct Case { bool byColumn; const char* name; };
    for (const Case c : {Case{false, "row across x edge"}, Case{true, "column across y edge"}}) {
        int32_t cx = 0, cy = 0;
        SeedWhere([&](RandomSource& r) {
            cx = static_cast<int32_t>(r.Random(w));
            cy = static_cast<int32_t>(r.Random(h));
            const bool flip = r.Random(2) != 0;
            return flip == c.byColumn && (c.byColumn ? cy >= h - 3 : cx >= w - 3);
        });
        MapHolder m(w, h, code::kSea);
        const int32_t land = FillLandMasses(LibraryRandom(), ChooseForms(), View(m, false, false), {5}, 0, 1, kSilent);
        EXPECT_EQ(land, 5) << c.name;
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) {
                // Offsets of (x, y) from the centre, wrapped forward into 0 .. size - 1.
                const int32_t ox = (x - cx + w) % w, oy = (y - cy + h) % h;
                const bool inLine = c.byColumn ? (ox == 0 && oy < 5) : (oy == 0 && ox < 5);
                int32_t gap = 99;  // king distance to the line, wrapping both ways
                for (int32_t i = 0; i < 5; ++i) {
                    const int32_t lx = (cx + (c.byColumn ? 0 : i)) % w, ly = (cy + (c.byColumn ? i : 0)) % h;
                    gap = std::min(gap, SquareDistance(x, y, lx, ly, true, true, w, h));
                }
                const TerrainCode got = m.At(x, y);
                if (inLine) {
                    EXPECT_EQ(got, code::kLand) << c.name << " at " << x << "," << y;
                } else if (gap == 1) {
                    EXPECT_EQ(got, code::kCoast) << c.name << " at " << x << "," << y;
                } else if (gap == 2) {
                    EXPECT_TRUE(got == code::kCoast || got == code::kSea) << c.name << " at " << x << "," << y;
                } else {
                    EXPECT_EQ(got, code::kSea) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(TerrainFilling, TinyMapsStayOnTheMap) {
    // Blocks of 5 x 5 and coasts of 5 x 5 on maps 1 and 2 squares across wrap
    // onto the map many times over; the whole map becomes land.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 5}, {1, 7}, {3, 3}};
    for (const auto& size : sizes) {
        LibraryRandom().SeedAtFirstDraw(7);
        MapHolder m(size.first, size.second, code::kSea);
        const int32_t land = FillLandMasses(LibraryRandom(), ChooseForms(), View(m, false, false), {100, 0, 3}, 0, 1, kSilent);
        EXPECT_EQ(land, size.first * size.second);
        EXPECT_EQ(CountOf(m, code::kLand), land);
    }
}

TEST(TerrainElevation, StampRingsAndHandOver) {
    // Radii 0, 1, 2 around (5, 5): the centre takes K, the eight squares around
    // it M while M lasts (four here), then the next of the inner order with
    // some amount left (h, since the one K went to the centre); each outer
    // square is h or untouched by its coin.
    LibraryRandom().SeedAtFirstDraw(11);
    MapHolder m(11, 11, code::kLand);
    RaisedAmounts left{1, 4, 100};
    EXPECT_TRUE(StampRaisedArea(LibraryRandom(), View(m, false, false), 5, 5, {0, 1, 2}, left));
    EXPECT_EQ(m.At(5, 5), code::kPeaks);
    // Ring 1 in visiting order: dx outer, dy inner; the centre comes after (5, 4).
    const std::pair<int32_t, int32_t> inner[] = {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}, {6, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.At(inner[i].first, inner[i].second), i < 4 ? code::kMountains : code::kHills) << i;
    }
    int32_t outerHills = 0;
    for (int32_t x = 0; x < 11; ++x) {
        for (int32_t y = 0; y < 11; ++y) {
            const int32_t ring = std::max(std::abs(x - 5), std::abs(y - 5));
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

TEST(TerrainElevation, StampStopsAtTheEdgeOfAWrappingMap) {
    // Radii 2, 5, 7 in the corner of a map that wraps both ways: every square
    // within ring 5 on the map is K (the only amount), and nothing lands on
    // the far side, where the stamp would continue if it wrapped.
    LibraryRandom().SeedAtFirstDraw(12);
    MapHolder m(16, 16, code::kLand);
    RaisedAmounts left{1000, 0, 0};
    EXPECT_TRUE(StampRaisedArea(LibraryRandom(), View(m, true, true), 0, 0, {2, 5, 7}, left));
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
    EXPECT_FALSE(StampRaisedArea(LibraryRandom(), View(sea, false, false), 2, 2, {0, 1, 2}, some));
    EXPECT_EQ(some.Total(), 9);
}

TEST(TerrainElevation, RaisingReportsThousandthsAndEndsAfterMisses) {
    // A map of sea: every attempt misses, so exactly 1000 attempts, each with
    // a report of 0 and two draws.
    LibraryRandom().SeedAtFirstDraw(13);
    MapHolder sea(8, 8, code::kSea);
    testing::RecordedProgress().clear();
    RaiseLand(LibraryRandom(), View(sea, false, false), {1, 3, 5}, {0, 1, 2}, Progress(testing::RecordingReporter()));
    EXPECT_EQ(testing::RecordedProgress().size(), 1000u);
    EXPECT_EQ(WordsDrawnSince(13, LibraryRandom()), 2000u);
    // Land everywhere: the values climb in thousandths of the total and the
    // last one is made before the attempt that places the last square.
    LibraryRandom().SeedAtFirstDraw(14);
    MapHolder land(20, 20, code::kLand);
    testing::RecordedProgress().clear();
    RaiseLand(LibraryRandom(), View(land, false, false), {5, 15, 25}, {0, 1, 2}, Progress(testing::RecordingReporter()));
    const auto& log = testing::RecordedProgress();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().value, 0);
    for (size_t i = 1; i < log.size(); ++i) EXPECT_GE(log[i].value, log[i - 1].value);
    EXPECT_LT(log.back().value, 1000);
    EXPECT_EQ(CountOf(land, code::kPeaks), 5);
    EXPECT_EQ(CountOf(land, code::kMountains), 15);
    EXPECT_EQ(CountOf(land, code::kHills), 25);
}

TEST(TerrainBands, RowsOfTheColdAndHotBands) {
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
    LayClimateBands(LibraryRandom(), ChooseForms(), View(m, false, false), c);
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

TEST(TerrainBands, OverlappingBandsDrawOnlyForPlainSquares) {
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
    LayClimateBands(LibraryRandom(), ChooseForms(), View(m, false, false), c);
    EXPECT_EQ(CountOf(m, code::kCold), 160);
    EXPECT_EQ(WordsDrawnSince(22, LibraryRandom()), 160u);
}

TEST(TerrainTrails, StopSquaresAndPassableSquares) {
    // Only squares that stop trails: every trail lays nothing, so the pass
    // makes its 20000 empty trails (two draws each) and changes nothing.
    {
        LibraryRandom().SeedAtFirstDraw(31);
        const TerrainCode stops[] = {code::kSea, code::kCoast, code::kTrail, code::kTrail2, code::kPeaks, code::kCold};
        MapHolder m(6, 5, code::kSea);
        for (int32_t x = 0; x < 6; ++x)
            for (int32_t y = 0; y < 5; ++y) m.grid()[x][y] = stops[(x + y) % 6];
        const std::vector<std::string> before = m.Rows();
        LayTrails(LibraryRandom(), View(m, false, false), 5, 50);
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
        LayTrails(LibraryRandom(), View(m, true, true), 20, 50);
        EXPECT_EQ(CountOf(m, code::kTrail) + CountOf(m, code::kTrail2), 20);
    }
    // An amount of 0 or less draws nothing.
    LibraryRandom().SeedAtFirstDraw(33);
    MapHolder m(4, 4, code::kLand);
    LayTrails(LibraryRandom(), View(m, false, false), 0, 50);
    LayTrails(LibraryRandom(), View(m, false, false), -75, 50);
    EXPECT_EQ(WordsDrawnSince(33, LibraryRandom()), 0u);
}

TEST(TerrainTrails, TrailWrapsFromColumnZeroToTheLastColumn) {
    // A one-row map that wraps in x: a trail starting in column 0 that sets
    // off toward smaller x lays column 0, then column width - 1. Its draws:
    // x, y, code, axis (nonzero: along x), side (zero: -1).
    const int32_t w = 6;
    for (const bool wrapX : {true, false}) {
        SeedWhere([&](RandomSource& r) {
            const uint32_t x = r.Random(w);
            r.Random(1);
            r.Random(100);
            const uint32_t alongX = r.Random(2);
            const uint32_t side = r.Random(2);
            return x == 0 && alongX != 0 && side == 0;
        });
        MapHolder m(w, 1, code::kLand);
        LayTrails(LibraryRandom(), View(m, wrapX, false), 2, 0);
        const std::string row = m.Rows()[0];
        if (wrapX) {
            EXPECT_EQ(row, "rCCCCr");
        } else {
            // The step off column 0 fails: the first trail ends there, and the
            // second square is laid by a later trail somewhere else.
            EXPECT_EQ(row[0], 'r');
            EXPECT_EQ(CountOf(m, code::kTrail), 2);
        }
    }
}

TEST(TerrainClumps, AmountsAndTheFailureBound) {
    // A negative amount writes nothing: 20000 empty walks of two draws.
    LibraryRandom().SeedAtFirstDraw(41);
    MapHolder m(6, 6, code::kLand);
    GrowClumps(LibraryRandom(), View(m, false, false), -300);
    EXPECT_EQ(CountOf(m, code::kClump), 0);
    EXPECT_EQ(WordsDrawnSince(41, LibraryRandom()), 40000u);
    // Zero: no draw at all.
    LibraryRandom().SeedAtFirstDraw(42);
    GrowClumps(LibraryRandom(), View(m, false, false), 0);
    EXPECT_EQ(WordsDrawnSince(42, LibraryRandom()), 0u);
    // On plain land the amount is written exactly; more than the land holds
    // fills it and ends after the empty walks.
    LibraryRandom().SeedAtFirstDraw(43);
    GrowClumps(LibraryRandom(), View(m, true, false), 10);
    EXPECT_EQ(CountOf(m, code::kClump), 10);
    GrowClumps(LibraryRandom(), View(m, false, true), 100);
    EXPECT_EQ(CountOf(m, code::kClump), 36);
}

TEST(TerrainBorder, EdgesThatDoNotWrap) {
    struct Case { bool wrapX, wrapY; std::vector<std::string> rows; };
    const Case cases[] = {
        {false, false, {"EEEEE", "ECCCE", "ECCCE", "EEEEE"}},
        {true, false, {"EEEEE", "CCCCC", "CCCCC", "EEEEE"}},
        {false, true, {"ECCCE", "ECCCE", "ECCCE", "ECCCE"}},
        {true, true, {"CCCCC", "CCCCC", "CCCCC", "CCCCC"}},
    };
    for (const Case& c : cases) {
        MapHolder m(5, 4, code::kLand);
        MarkBorder(View(m, c.wrapX, c.wrapY));
        EXPECT_EQ(m.Rows(), c.rows) << c.wrapX << c.wrapY;
    }
    MapHolder one(1, 1, code::kSea);
    MarkBorder(View(one, false, true));
    EXPECT_EQ(one.Rows(), std::vector<std::string>{"E"});
}

}  // namespace
}  // namespace tarnvale
