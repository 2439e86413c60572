// Land-mass refinement: the spread grid, the centre, the order, and the
// all-or-nothing choice with its draws.
#include <gtest/gtest.h>

#include "boundary/LibraryRandom.h"
#include "ownership/RefineLandMasses.h"
#include "settlement_fixtures.h"

namespace tarnvale {
namespace {

TEST(SpreadGrid, CellsSideRowAndFlagTable) {
    struct Case {
        int32_t width, height, players;
        int64_t cells;
        int32_t side, perRow;
        int64_t flags;
    };
    const Case cases[] = {
        {100, 60, 5, 6, 31, 3, 7},    // cell area 1000; the last cell number is 3 + 1 * 3
        {100, 50, 4, 4, 35, 2, 5},    // cell numbers reach M: 99 / 35 + (49 / 35) * 2 = 4
        {2, 2, 5, 6, 1, 2, 6},        // fewer squares than cells: side 1
        {67108863, 2, 2, 2, 8192, 8191, 8192},  // sqrt(8192^2 - 1) rounds up to 8192 in single precision
        {7, 1, 1, 2, 1, 7, 7},        // one player: M is 2
    };
    for (const Case& c : cases) {
        const SpreadGrid g = MakeSpreadGrid(c.width, c.height, c.players);
        EXPECT_EQ(g.cells, c.cells) << c.width << "x" << c.height;
        EXPECT_EQ(g.cellSide, c.side) << c.width << "x" << c.height;
        EXPECT_EQ(g.cellsPerRow, c.perRow) << c.width << "x" << c.height;
        EXPECT_EQ(g.flagCount, c.flags) << c.width << "x" << c.height;
        EXPECT_LT(g.Cell(c.width - 1, c.height - 1), g.flagCount);
    }
    // The partial column at the right edge takes the first cell of the next row.
    EXPECT_EQ(MakeSpreadGrid(100, 60, 5).Cell(95, 0), 3);
    EXPECT_EQ(MakeSpreadGrid(100, 60, 5).Cell(31, 31), 4);
}

TEST(RefinementCentre, ByWrapping) {
    EXPECT_EQ(RefinementCentre(101, 61, false, false).x, 50);
    EXPECT_EQ(RefinementCentre(101, 61, false, false).y, 30);
    EXPECT_EQ(RefinementCentre(101, 61, true, true).x, 50);
    EXPECT_EQ(RefinementCentre(101, 61, true, true).y, 30);
    EXPECT_EQ(RefinementCentre(101, 61, true, false).x, 0);
    EXPECT_EQ(RefinementCentre(101, 61, true, false).y, 30);
    EXPECT_EQ(RefinementCentre(101, 61, false, true).x, 50);
    EXPECT_EQ(RefinementCentre(101, 61, false, true).y, 0);
}

// Land masses numbered from 2, each with cities at the given squares.
LandMassTable Masses(const std::vector<std::vector<CitySite>>& cities) {
    LandMassTable t;
    for (const auto& c : cities) {
        LandMass& m = t.Add();
        m.squareCount = 1;
        m.cities = c;
    }
    return t;
}

std::vector<CitySite> Cities(int32_t count, int32_t x, int32_t y, int32_t size = 10) {
    std::vector<CitySite> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(CitySite{x + i, y, size, i});
    return v;
}

std::vector<PlayerRecord> Quotas(const std::vector<int32_t>& quotas, uint8_t excludedIndex = 0xFF) {
    std::vector<PlayerRecord> p(quotas.size());
    for (size_t i = 0; i < quotas.size(); ++i) {
        p[i] = PlayerRecord{};
        p[i].cityQuota = quotas[i];
        p[i].excluded = (i == excludedIndex) ? 1 : 0;
    }
    return p;
}

std::vector<int> Numbers(const std::vector<const LandMass*>& chosen) {
    std::vector<int> n;
    for (const LandMass* m : chosen) n.push_back(m->number);
    return n;
}

TEST(LandMassOrder, KeysAndTies) {
    const LandMassOrder order{100, 60, true, false, RefinementCentre(100, 60, true, false)};
    // Wrapping only in x: the centre is (0, 30), so column 99 is one square away.
    LandMass edge;
    edge.cities = {CitySite{99, 30, 5, 0}, CitySite{1, 31, 7, 1}};
    const LandMassOrder::Key k = order.KeyOf(edge);
    EXPECT_EQ(k.cityCount, 2);
    EXPECT_EQ(k.distanceSum, 2);
    EXPECT_EQ(k.sizeSum, 12);
    using K = LandMassOrder::Key;
    EXPECT_TRUE(LandMassOrder::Before(K{1, 50, 50}, K{2, 0, 0}));   // fewer cities first
    EXPECT_TRUE(LandMassOrder::Before(K{2, 3, 50}, K{2, 4, 0}));    // then the nearer
    EXPECT_TRUE(LandMassOrder::Before(K{2, 3, 10}, K{2, 3, 11}));   // then the smaller
    EXPECT_FALSE(LandMassOrder::Before(K{2, 3, 10}, K{2, 3, 10}));  // equal: stable order decides
    // Sums beyond 32 bits are ordered by their true values.
    EXPECT_TRUE(LandMassOrder::Before(K{2, 3, int64_t{INT32_MAX} + 1}, K{2, 3, int64_t{INT32_MAX} + 2}));
}

TEST(RefineLandMasses, AllOrNothing) {
    struct Case {
        const char* what;
        std::vector<int32_t> quotas;
        uint8_t excluded;
        std::vector<int32_t> cityCounts;  // of land masses 2, 3, ...
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"no players", {}, 0xFF, {3, 3}, {}},
        {"quotas 2, 0, 5: only land masses with 5 cities count; two is too few", {2, 0, 5}, 0xFF,
         {5, 4, 9, 2}, {}},
        {"the excluded player's quota still counts", {2, 0, 5}, 1, {5, 4, 9, 6}, {2, 4, 5}},
        {"exactly one eligible land mass per player: all of them", {3, 3}, 0xFF, {3, 2, 3}, {2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<CitySite>> cities;
        for (int32_t n : c.cityCounts) cities.push_back(Cities(n, 1, 1));  // all in one cell
        const LandMassTable table = Masses(cities);
        const std::vector<PlayerRecord> players = Quotas(c.quotas, c.excluded);
        fixture::SeedBoth(7);
        std::vector<const LandMass*> chosen;
        RefineLandMasses(LibraryRandom(), chosen, table, static_cast<int32_t>(players.size()), players.data(), 100, 60, false, false);
        EXPECT_EQ(Numbers(chosen), c.expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_EQ(fixture::WordsDrawn(), 0u) << c.what;
        }
    }
}

TEST(RefineLandMasses, SpreadPassByCellThenFillPass) {
    // Land masses 2, 3, 4 with 3, 2 and 4 cities sort as 3, 2, 4. With 2
    // players on 100 x 60 the cells are 54 squares wide.
    struct Case {
        const char* what;
        std::vector<std::vector<CitySite>> cities;
    };
    const std::vector<Case> cases = {
        {"every city in one cell", {Cities(3, 1, 1), Cities(2, 5, 5), Cities(4, 9, 9)}},
        {"each land mass in a cell of its own", {Cities(3, 1, 1), Cities(2, 60, 1), Cities(4, 1, 58)}},
    };
    for (const Case& c : cases) {
        const LandMassTable table = Masses(c.cities);
        const std::vector<PlayerRecord> players = Quotas({1, 2});
        RandomSource twin = fixture::SeedBoth(99);
        std::vector<const LandMass*> chosen;
        RefineLandMasses(LibraryRandom(), chosen, table, 2, players.data(), 100, 60, false, false);

        // The rules, step by step, on the sorted list [3, 2, 4].
        const int sortedNumbers[3] = {3, 2, 4};
        const SpreadGrid grid = MakeSpreadGrid(100, 60, 2);
        const int64_t start = twin.Random(3);
        std::vector<int64_t> order = {start};
        for (int64_t k = 1; k < 3; ++k) {
            if (start - k >= 0) order.push_back(start - k);
            if (start + k < 3) order.push_back(start + k);
        }
        std::vector<bool> cellTaken(static_cast<size_t>(grid.flagCount)), picked(3);
        int count = 0;
        for (int64_t i : order) {
            if (count == 2) break;
            const std::vector<CitySite>& cs = table.Find(static_cast<uint16_t>(sortedNumbers[i]))->cities;
            const CitySite& city = cs[twin.Random(static_cast<uint32_t>(cs.size()))];
            if (!cellTaken[grid.Cell(city.x, city.y)]) {
                cellTaken[grid.Cell(city.x, city.y)] = true;
                picked[i] = true;
                ++count;
            }
        }
        for (int64_t i : order) {
            if (count == 2) break;
            if (!picked[i]) { picked[i] = true; ++count; }
        }
        std::vector<int> want;
        for (int n = 2; n <= 4; ++n) {
            for (int i = 0; i < 3; ++i) if (picked[i] && sortedNumbers[i] == n) want.push_back(n);
        }
        EXPECT_EQ(Numbers(chosen), want) << c.what;
        EXPECT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin)) << c.what;
    }
}

TEST(RefineLandMasses, LandMassesWithoutCitiesDrawNothingInTheSpreadPass) {
    // Every quota is 0, so the empty land masses 2 and 4 are eligible; the
    // spread pass draws a city only of land mass 3 and the fill pass adds one
    // empty land mass.
    const LandMassTable table = Masses({{}, Cities(2, 1, 1), {}});
    const std::vector<PlayerRecord> players = Quotas({0, 0});
    RandomSource twin = fixture::SeedBoth(5);
    std::vector<const LandMass*> chosen;
    RefineLandMasses(LibraryRandom(), chosen, table, 2, players.data(), 100, 60, false, false);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(fixture::WordsDrawn(), 2u);  // the start and one city
    // Sorted [2, 4, 3]: the start decides which empty one the fill pass adds.
    const uint32_t start = twin.Random(3);
    const std::vector<int> want = start == 0 ? std::vector<int>{2, 3} : std::vector<int>{3, 4};
    EXPECT_EQ(Numbers(chosen), want);
}

}  // namespace
}  // namespace tarnvale
