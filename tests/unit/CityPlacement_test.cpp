// City placement: its formulas, the sea walk and spacing on drawn maps, and
// whole placements checked draw by draw against a twin generator.
#include <gtest/gtest.h>

#include <random>

#include "boundary/LibraryRandom.h"
#include "vocabulary/MapLocation.h"
#include "settlement/CityPlacement.h"
#include "settlement_fixtures.h"
#include "support/VectorRunner.h"
#include "literal/LiteralCityPlacement.h"

namespace tarnvale {
namespace {

using literal::LiteralSeaWalk;
using literal::ExpectedCity;

using testing::RecordedProgress;
using testing::RecordingReporter;

TEST(PlacementFormulas, BudgetSpreadSizeProgress) {
    struct Budget {
        int32_t width, height, budget;
    };
    // The expected budgets fit 5 * (width * height / 625) + 1 in whole division: 24 x 18 is 432
    // squares and gives 1, 25 x 25 gives 6, 100 x 100 gives 5 * 16 + 1 = 81. A map under 625
    // squares therefore still has a budget of 1.
    for (const Budget& b : {Budget{24, 18, 1}, Budget{25, 25, 6}, Budget{100, 100, 81}, Budget{4096, 4096, 134216},
                            Budget{1, 1, 1}}) {
        EXPECT_EQ(SeaWalkBudget(b.width, b.height), b.budget) << b.width << "x" << b.height;
    }
    struct Size {
        int32_t citySize, spreadPercent;
        uint32_t draw;
        int64_t spread;
        int32_t size;
    };
    // The size is citySize - spread + draw, held between 1 and INT32_MAX, and the draw is ignored
    // when the spread is 0. For 50 and 20% the highest draw gives 40 + 19 = 59. The last row
    // reaches 0 + 4294967294 before the upper limit cuts it, so the sum must not be made in int32.
    const Size sizes[] = {
        {50, 20, 0, 10, 40},    // citySize 50, spread 20%: 40 ..
        {50, 20, 19, 10, 59},   // .. 59, never 60
        {0, 0, 0, 0, 1},        // a size of 0 becomes 1
        {5, 300, 0, 15, 1},     // below 0 becomes 1
        {7, 10, 123, 0, 7},     // spread 0: no offset
        {-9, 50, 0, -4, 1},     // negative sizes and spreads stay within int32
        {INT32_MAX, 100, 0xFFFFFFFEu, INT32_MAX, INT32_MAX},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(SizeSpread(s.citySize, s.spreadPercent), s.spread) << s.citySize << " " << s.spreadPercent;
        EXPECT_EQ(CitySize(s.citySize, s.spread, s.draw), s.size) << s.citySize << " " << s.draw;
    }
    EXPECT_EQ(PlacementProgress(0, 7), 0);
    EXPECT_EQ(PlacementProgress(3, 7), 428);
    EXPECT_EQ(PlacementProgress(INT32_MAX - 1, INT32_MAX), 999);  // no overflow of placed x 1000
}

TEST(SeaWalk, StopsOnFirstLandCrossesBordersFreeAndWraps) {
    // 25 x 25 (budget 6), open sea except the rows drawn here.
    MapHolder map(25, 25, 'S');
    const char* row3 = "SSSESsECSSSSSSSSSSSSSSSSS";  // from (2,3) east: E free, S, s, E, then land at (7,3)
    for (int32_t x = 0; x < 25; ++x) map.Set(x, 3, row3[x]);
    map.Set(1, 5, 'h');
    // Borders cost nothing, so these rows stretch the budget of 6 over several laps. From (4, 14)
    // it is spent on x = 10, 15, 20, 4, 10 and 15; from (4, 16) on 9 and 4 three times, which ends
    // on the starting square.
    for (int32_t x = 0; x < 25; ++x) {
        map.Set(x, 12, x == 4 ? 'S' : 'E');                          // 1 water square a lap
        map.Set(x, 14, x == 4 || x == 10 || x == 15 || x == 20 ? 's' : 'E');  // 4 a lap
        map.Set(x, 16, x == 4 || x == 9 ? 'S' : 'E');                // 2 a lap
    }  // from (22,5) east: 2 water squares, round the edge, (0,5) water, land at (1,5)
    const MapView v = map.View(false, false);
    struct Case {
        const char* what;
        SquareRecord from;
        int offset;
        SquareRecord stop;
    };
    // Offset 5 adds one to x, offset 2 adds one to both x and y. From (24, 24) the diagonal spends
    // its budget on (0, 0), (1, 1), (2, 2), (4, 4), (5, 5) and (6, 6).
    const Case cases[] = {
        {"first land along the offset", {2, 3}, 5, {7, 3}},
        {"round the map although it does not wrap", {22, 5}, 5, {1, 5}},
        {"budget out: stops on the sixth water square", {2, 9}, 5, {8, 9}},
        {"diagonal offsets wrap both axes", {24, 24}, 2, {6, 6}},  // (3,3) is a border square
        {"only water counts: a row of borders is crossed round and round", {4, 12}, 5, {4, 12}},
        {"the second lap ends on its second water square", {4, 14}, 5, {15, 14}},
        {"three laps of two water squares", {4, 16}, 5, {4, 16}},
    };
    for (const Case& c : cases) {
        const SquareRecord s = SeaWalk(v, c.from, c.offset);
        EXPECT_EQ(s.x, c.stop.x) << c.what;
        EXPECT_EQ(s.y, c.stop.y) << c.what;
    }
}

TEST(SeaWalk, SameAsWalkingSquareBySquareOnRandomMaps) {
    std::mt19937 gen(6);
    for (int round = 0; round < 400; ++round) {
        // Big enough for budgets of several laps, mostly water and borders.
        const int32_t w = 1 + static_cast<int32_t>(gen() % 60), h = 1 + static_cast<int32_t>(gen() % 60);
        MapHolder map(w, h, 'S');
        const char codes[] = {'S', 's', 'E', 'E', 'S', 'C'};
        const int landOdds = 1 + static_cast<int>(gen() % 200);
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) {
                map.Set(x, y, gen() % landOdds == 0 ? 'C' : codes[gen() % 5]);
            }
        }
        const SquareRecord from{static_cast<int32_t>(gen() % w), static_cast<int32_t>(gen() % h)};
        // Done after the fill, which could have put land or a border on the starting square; the
        // walks compared here begin on water.
        map.Set(from.x, from.y, 's');
        // Gives 0 to 3 or 5 to 8. Offset 4 is no move, and a walk with it would never leave its
        // square.
        const int offset = static_cast<int>(gen() % 8 < 4 ? gen() % 4 : 5 + gen() % 4);
        const SquareRecord got = SeaWalk(map.View(), from, offset);
        const SquareRecord want = LiteralSeaWalk(map.View(), from, offset);
        ASSERT_TRUE(got.x == want.x && got.y == want.y) << "round " << round;
    }
}

TEST(CitySquares, BlockTestWrapsBothAxesAndMatchesComparingEveryCity) {
    CitySquares c(6, 5);
    c.Mark(0, 2);
    EXPECT_TRUE(c.AnyAround(5, 2));   // column width - 1 neighbours column 0, map wrap or not
    EXPECT_TRUE(c.AnyAround(5, 1));
    EXPECT_FALSE(c.AnyAround(5, 4));
    EXPECT_FALSE(c.AnyAround(4, 2));
    c.Mark(3, 0);
    EXPECT_TRUE(c.AnyAround(2, 4));   // row height - 1 neighbours row 0
    EXPECT_TRUE(c.Has(3, 0));
    EXPECT_FALSE(c.Has(3, 4));

    std::mt19937 gen(8);
    for (int round = 0; round < 200; ++round) {
        // Sides of 1 and 2 matter here: the wrapped block then meets the same square more than
        // once, and AnyAround must still agree with the plain comparison.
        const int32_t w = 1 + static_cast<int32_t>(gen() % 7), h = 1 + static_cast<int32_t>(gen() % 7);
        CitySquares squares(w, h);
        std::vector<SquareRecord> placed;
        for (int k = 0; k < 4; ++k) {
            placed.push_back({static_cast<int32_t>(gen() % w), static_cast<int32_t>(gen() % h)});
            squares.Mark(placed.back().x, placed.back().y);
        }
        const int32_t x = static_cast<int32_t>(gen() % w), y = static_cast<int32_t>(gen() % h);
        bool literal = false;
        for (int i = 0; i < kBlockOffsets; ++i) {
            const SquareRecord n = StepInBlock({x, y}, i, w, h);
            for (const SquareRecord& p : placed) literal = literal || (p.x == n.x && p.y == n.y);
        }
        EXPECT_EQ(squares.AnyAround(x, y), literal) << w << "x" << h;
    }
}

TEST(DrawRandomSquare, BorderLinesAndTinyMaps) {
    struct Case {
        int32_t width, height;
        bool wrapX, wrapY;
    };
    for (const Case& c : {Case{5, 4, false, false}, Case{5, 4, true, true}, Case{2, 1, false, false},
                          Case{1, 3, false, true}, Case{1, 1, true, false}}) {
        MapHolder map(c.width, c.height, 'S');
        fixture::SeedBoth(77);
        for (int i = 0; i < 200; ++i) {
            const SquareRecord s = DrawRandomSquare(LibraryRandom(), map.View(c.wrapX, c.wrapY));
            // An axis that does not wrap leaves out its first and last line, but only from 3
            // squares up: width 5 gives 1 to 3, while a width of 1 or 2 has no inner line, so its
            // whole range is allowed.
            ASSERT_GE(s.x, c.wrapX || c.width < 3 ? 0 : 1);
            ASSERT_LE(s.x, c.wrapX || c.width < 3 ? c.width - 1 : c.width - 2);
            ASSERT_GE(s.y, c.wrapY || c.height < 3 ? 0 : 1);
            ASSERT_LE(s.y, c.wrapY || c.height < 3 ? c.height - 1 : c.height - 2);
        }
        // One draw per coordinate, also where it is clamped, except Random(0)
        // on an axis of 2 squares that does not wrap.
        const uint64_t perSquare = (c.wrapX || c.width != 2) + (c.wrapY || c.height != 2);
        EXPECT_EQ(fixture::WordsDrawn(), 200u * perSquare);
    }
}

// Compares the owner, type, position, size and entry with the expected record. The marks, hostId
// and the reserved fields are checked against fixed values instead, so a placed city must carry
// those whatever want holds.
void ExpectSameRecord(const UnitRecord& got, const UnitRecord& want) {
    EXPECT_EQ(got.owner, want.owner);
    EXPECT_EQ(got.unitTypeId, want.unitTypeId);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.marked, 0);
    EXPECT_EQ(got.isFirstCity, 0);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.entryId, want.entryId);
    EXPECT_EQ(got.reservedA, -1);
    EXPECT_EQ(got.hostId, -1);
    EXPECT_EQ(got.reservedB, 3);
}

// Type 22 has no entries, so its cities must end with kNoEntry whatever the entry chance is.
const std::vector<CityType> kTypes = {{21, {5, 6, 7}}, {22, {}}, {23, {9}}};

TEST(PlaceCities, DrawByDrawOnLandAndOnWater) {
    // On land the drawn square is the city's; on water (budget 1 here) a
    // direction is drawn, 4 abandons the attempt, any other moves one square.
    for (const char fill : {'C', 's'}) {
        MapHolder map(7, 6, fill);
        PlacementArgs a;
        a.cityCount = 1;
        a.citySize = 50;
        a.citySizeSpread = 20;
        a.entryChance = 60;
        // The fill code is also the seed, so the two rounds start from different seeds; the twin
        // starts in the library generator's state and replays its draws below.
        RandomSource twin = fixture::SeedBoth(fill);
        std::vector<UnitRecord> records;
        CitySquares squares(7, 6);
        RecordedProgress().clear();
        const int32_t placed = PlaceCities(LibraryRandom(), map.View(false, false), a, kTypes, Progress(RecordingReporter()),
                                           records, squares);
        ASSERT_EQ(placed, 1);
        ASSERT_EQ(records.size(), 1u);
        int attempts = 0;
        SquareRecord at{};
        for (;;) {
            ++attempts;
            // Braces evaluate left to right, so x is drawn before y, the order the placement must
            // keep too. Without wrapping, a width of 7 and a height of 6 leave x 1 to 5 and y 1 to
            // 4.
            at = {1 + static_cast<int32_t>(twin.Random(5)), 1 + static_cast<int32_t>(twin.Random(4))};
            if (fill == 'C') break;
            const int d = static_cast<int>(twin.Random(9));
            if (d == kNoMove) continue;
            // The budget of 1 ends the walk after one step, which may reach the edge lines that
            // the draw itself leaves out.
            at = StepInBlock(at, d, 7, 6);
            break;
        }
        // ExpectedCity continues on the twin for the rest of the city's draws, so it has to run
        // after the loop and before the word counts are compared.
        ExpectSameRecord(records[0], ExpectedCity(twin, at, kTypes, a));
        EXPECT_TRUE(squares.Has(at.x, at.y));
        EXPECT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin));
        EXPECT_EQ(RecordedProgress().size(), static_cast<size_t>(attempts));  // one value per attempt
    }
}

TEST(PlaceCities, CrowdedMapEndsAfter10000Failures) {
    // On 3 x 3 squares every square touches the first city: every later
    // attempt fails. Progress: 0 once, then 1 * 1000 / 4 on each failure.
    MapHolder map(3, 3, 'C');
    PlacementArgs a;
    a.cityCount = 4;
    std::vector<UnitRecord> records;
    CitySquares squares(3, 3);
    fixture::SeedBoth(4);
    RecordedProgress().clear();
    // Placing fewer cities than asked for is a normal result, told by the return value. The 10001
    // progress values are one successful attempt and the 10000 failures that end the run.
    EXPECT_EQ(PlaceCities(LibraryRandom(), map.View(true, true), a, kTypes, Progress(RecordingReporter()), records, squares), 1);
    ASSERT_EQ(RecordedProgress().size(), 10001u);
    EXPECT_EQ(RecordedProgress()[0].value, 0);
    EXPECT_EQ(RecordedProgress()[10000].value, 250);
}

TEST(PlaceCities, SpacingEntriesAndSizes) {
    struct Case {
        int32_t entryChance, citySize, spread;
        int32_t minSize, maxSize;
        bool allEntries, noEntries;
    };
    // At a chance of 0 or 1 no city gets an entry; at 101 every city whose type has entries gets
    // one. The size limits follow from the spread: 50 less 10 is 40, and the highest draw of 19
    // makes 59.
    const Case cases[] = {
        {0, 50, 20, 40, 59, false, true},
        {1, 50, 20, 40, 59, false, true},
        {101, 0, 0, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        MapHolder map(40, 30, 'C');
        for (int32_t x = 0; x < 40; ++x) map.Set(x, 10, 'S');  // water to walk off
        PlacementArgs a;
        a.cityCount = 120;
        a.citySize = c.citySize;
        a.citySizeSpread = c.spread;
        a.entryChance = c.entryChance;
        std::vector<UnitRecord> records;
        CitySquares squares(40, 30);
        fixture::SeedBoth(static_cast<uint32_t>(c.entryChance));
        // The view wraps y only, yet the spacing check below wraps both axes, since CitySquares
        // treats column 39 as next to column 0 on any map.
        const int32_t placed = PlaceCities(LibraryRandom(), map.View(false, true), a, kTypes, Progress(nullptr), records, squares);
        // Crowding may stop the run short of 120, so the loops go up to placed; this lower bound
        // keeps them from passing on a nearly empty result.
        ASSERT_GT(placed, 50);
        for (int32_t i = 0; i < placed; ++i) {
            const UnitRecord& r = records[i];
            EXPECT_GE(r.size, c.minSize);
            EXPECT_LE(r.size, c.maxSize);
            const bool hasEntries = r.unitTypeId != 22;
            if (!hasEntries || c.noEntries) {
                EXPECT_EQ(r.entryId, kNoEntry);
            }
            if (hasEntries && c.allEntries) {
                EXPECT_NE(r.entryId, kNoEntry);
            }
            for (int32_t j = 0; j < i; ++j) {
                // Never on the same or a neighbouring square, counted round both edges.
                ASSERT_GT(SquareDistance(r.x, r.y, records[j].x, records[j].y, true, true, 40, 30), 1) << i << " " << j;
            }
        }
    }
}

}  // namespace
}  // namespace tarnvale
