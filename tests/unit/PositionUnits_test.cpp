// Owner positioning: the three hand-outs, first-city writes and marking.
// Where the implementation differs in form from the rules (position lists,
// the pass loop, the partial sort), a literal version drawing from a twin
// generator is the expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "boundary/LibraryRandom.h"
#include "ownership/PickList.h"
#include "ownership/PositionUnits.h"
#include "settlement_fixtures.h"
#include "literal/LiteralPositionUnits.h"

namespace tarnvale {
namespace {

using literal::LiteralPassByPass;

std::vector<UnitRecord> Records(int32_t n, std::vector<int32_t> presets = {}) {
    std::vector<UnitRecord> r(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        r[i] = UnitRecord{};
        r[i].owner = kNoOwner;
        r[i].x = 2 * i;
        r[i].size = 10 + i;
        r[i].entryId = 7;
    }
    for (int32_t i : presets) r[i].isFirstCity = 1;
    return r;
}

PlayerRecord Player(int32_t quota, uint8_t excluded = 0) {
    PlayerRecord p{};
    p.cityQuota = quota;
    p.excluded = excluded;
    return p;
}

PositionArgs Args(int32_t cities, int32_t players, bool flag, bool cluster) {
    PositionArgs a;
    a.cityCount = cities;
    a.playerCount = players;
    a.flagFirstCities = flag;
    a.clusterCities = cluster;
    a.width = 64;
    a.height = 32;
    return a;
}

std::vector<int32_t> Owners(const std::vector<UnitRecord>& r) {
    std::vector<int32_t> o;
    for (const UnitRecord& u : r) o.push_back(u.owner);
    return o;
}

bool IsFirstCityWrite(const UnitRecord& u, bool keptSize, int32_t index) {
    return u.entryId == kNoEntry && u.size == (keptSize ? 10 + index : 100);
}

TEST(PickList, TakesLikeErasingFromAnArray) {
    std::mt19937 gen(3);
    for (int round = 0; round < 200; ++round) {
        std::vector<int32_t> values(gen() % 40);
        for (int32_t& v : values) v = static_cast<int32_t>(gen() % 1000);
        std::vector<int32_t> array = values;
        PickList list(values);
        while (!array.empty()) {
            ASSERT_EQ(list.size(), static_cast<int32_t>(array.size()));
            const uint32_t k = gen() % array.size();
            ASSERT_EQ(list.TakeAt(k), array[k]);
            array.erase(array.begin() + k);
        }
        EXPECT_TRUE(list.empty());
    }
}

TEST(PositionUnits, PassByPassGivesOneCityPerPassUpToEachQuota) {
    // Quotas 3, 1, 2: pass 0 gives players 0, 1, 2; pass 1 players 0 and 2;
    // pass 2 player 0; pass 3 gives nothing. Picks are Random(20), redrawn
    // while the city drawn has an owner.
    std::vector<UnitRecord> r = Records(20);
    const std::vector<PlayerRecord> players = {Player(3), Player(1), Player(2)};
    RandomSource twin = fixture::SeedBoth(11);
    std::vector<const LandMass*> none;
    PositionUnits(LibraryRandom(), none, Args(20, 3, true, false), players.data(), r.data());

    std::vector<int32_t> want(20, kNoOwner);
    const int32_t passOrder[] = {0, 1, 2, 0, 2, 0};
    for (int k = 0; k < 6; ++k) {
        uint32_t pick;
        do pick = twin.Random(20);
        while (want[pick] != kNoOwner);
        want[pick] = passOrder[k];
        const bool first = k < 3;
        EXPECT_EQ(r[pick].isFirstCity, first ? 1 : 0);
        EXPECT_EQ(IsFirstCityWrite(r[pick], false, static_cast<int32_t>(pick)), first);
    }
    EXPECT_EQ(Owners(r), want);
    EXPECT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin));
}

TEST(PositionUnits, PassByPassMatchesTheRulesOnRandomCases) {
    // Covers total quotas above the city count (ending mid-pass), presets
    // (handed out first, keeping their size), excluded players, quotas <= 0.
    std::mt19937 gen(17);
    for (int round = 0; round < 300; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(gen() % 12);
        std::vector<PlayerRecord> players(gen() % 5);
        for (PlayerRecord& p : players) p = Player(static_cast<int32_t>(gen() % 6) - 1, gen() % 4 == 0);
        std::vector<int32_t> presets;
        for (int32_t i = 0; i < n; ++i) if (gen() % 4 == 0) presets.push_back(i);
        const bool flag = gen() & 1;
        std::vector<UnitRecord> got = Records(n, presets), want = got;
        RandomSource twin = fixture::SeedBoth(1000 + round);
        std::vector<const LandMass*> none;
        PositionUnits(LibraryRandom(), none, Args(n, static_cast<int32_t>(players.size()), flag, false), players.data(), got.data());
        LiteralPassByPass(twin, n, players, want, flag);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(got[i].owner, want[i].owner) << "round " << round << " city " << i;
            ASSERT_EQ(got[i].isFirstCity, want[i].isFirstCity) << "round " << round;
            ASSERT_EQ(got[i].size, want[i].size) << "round " << round;
            ASSERT_EQ(got[i].entryId, want[i].entryId) << "round " << round;
        }
        ASSERT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin)) << "round " << round;
    }
}

TEST(PositionUnits, PlayerByPlayerSharesAndPresets) {
    // Players: quota 0, excluded with quota 5, quota 3; six cities, city 4 a
    // preset. The first player drawn gets the preset, the other a free city;
    // quota 0 still gets its first city; the excluded player nothing.
    std::vector<UnitRecord> r = Records(6, {4});
    const std::vector<PlayerRecord> players = {Player(0), Player(5, 0x80), Player(3)};
    RandomSource twin = fixture::SeedBoth(23);
    std::vector<const LandMass*> none;
    PositionUnits(LibraryRandom(), none, Args(6, 3, false, true), players.data(), r.data());

    const int32_t firstPlayer = twin.Random(2) == 0 ? 0 : 2;
    std::vector<int32_t> count(3, 0), firsts(3, 0);
    EXPECT_EQ(r[4].owner, firstPlayer);
    for (int32_t i = 0; i < 6; ++i) {
        if (r[i].owner < 0) continue;
        ++count[r[i].owner];
        // Presets force the first-city flag on; first cities get size 100.
        const bool first = r[i].entryId == kNoEntry;
        firsts[r[i].owner] += first;
        EXPECT_EQ(r[i].isFirstCity, first ? 1 : 0) << i;
        EXPECT_EQ(r[i].size, first ? 100 : 10 + i) << i;
    }
    EXPECT_EQ(count, (std::vector<int32_t>{1, 0, 3}));
    EXPECT_EQ(firsts, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(r[4].entryId, kNoEntry);
    // Two player draws, two first cities, two further cities.
    EXPECT_EQ(fixture::WordsDrawn(), 6u);
}

LandMass Mass(uint16_t number, std::vector<CitySite> cities) {
    LandMass m;
    m.number = number;
    m.squareCount = static_cast<int32_t>(cities.size());
    m.cities = std::move(cities);
    return m;
}

TEST(PositionUnits, LandMassHandOut) {
    // Land masses 2, 3, 4 with cities 0-2, 3-5, 6-8; players quota 0,
    // excluded, quota 2. Player 0 still removes a land mass; player 2 takes
    // two cities of the one it draws from the other two.
    std::vector<UnitRecord> r = Records(9);
    auto sites = [&](int32_t from) {
        std::vector<CitySite> s;
        for (int32_t i = from; i < from + 3; ++i) s.push_back(CitySite{r[i].x, r[i].y, r[i].size, i});
        return s;
    };
    const LandMass a = Mass(2, sites(0)), b = Mass(3, sites(3)), c = Mass(4, sites(6));
    std::vector<const LandMass*> chosen = {&a, &b, &c};  // one per player record
    const std::vector<PlayerRecord> players = {Player(0), Player(4, 1), Player(2)};
    RandomSource twin = fixture::SeedBoth(31);
    PositionUnits(LibraryRandom(), chosen, Args(9, 3, false, false), players.data(), r.data());

    const uint32_t firstDraw = twin.Random(3);
    std::vector<const LandMass*> left = {&a, &b, &c};
    left.erase(left.begin() + firstDraw);
    const uint32_t secondDraw = twin.Random(2);
    const LandMass* second = left[secondDraw];
    left.erase(left.begin() + secondDraw);
    EXPECT_EQ(chosen, left);  // the drawn land masses left the list
    std::vector<int32_t> work;
    for (const CitySite& s : second->cities) work.push_back(s.cityIndex);
    std::vector<int32_t> want(9, kNoOwner);
    for (int k = 0; k < 2; ++k) {
        const uint32_t at = twin.Random(static_cast<uint32_t>(work.size()));
        want[work[at]] = 2;
        EXPECT_EQ(IsFirstCityWrite(r[work[at]], false, work[at]), k == 0);
        EXPECT_EQ(r[work[at]].isFirstCity, 0);  // not flagged
        work.erase(work.begin() + at);
    }
    EXPECT_EQ(Owners(r), want);
    EXPECT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin));
}

TEST(PositionUnits, ClusteredLandMassHandOutTakesTheNearest) {
    // Cities of one land mass at random squares (repeats allowed); the
    // expectation is the stable sort by distance from the drawn centre.
    std::mt19937 gen(41);
    for (int round = 0; round < 100; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(gen() % 10);
        std::vector<UnitRecord> r = Records(n);
        std::vector<CitySite> cs;
        for (int32_t i = 0; i < n; ++i) {
            cs.push_back(CitySite{static_cast<int32_t>(gen() % 8), static_cast<int32_t>(gen() % 8), r[i].size, i});
        }
        const LandMass m = Mass(2, cs);
        const int32_t quota = static_cast<int32_t>(gen() % (n + 1));
        PositionArgs a = Args(n, 1, true, true);
        a.width = 8;
        a.height = 8;
        a.wrapX = gen() & 1;
        a.wrapY = gen() & 1;
        std::vector<const LandMass*> chosen = {&m};
        const std::vector<PlayerRecord> players = {Player(quota)};
        RandomSource twin = fixture::SeedBoth(500 + round);
        PositionUnits(LibraryRandom(), chosen, a, players.data(), r.data());

        twin.Random(1);  // the land mass
        const CitySite centre = cs[twin.Random(static_cast<uint32_t>(n))];  // drawn even for quota 0
        std::vector<CitySite> sorted = cs;
        std::stable_sort(sorted.begin(), sorted.end(),
                         CityDistanceOrder{centre.x, centre.y, 8, 8, a.wrapX, a.wrapY});
        std::vector<int32_t> want(static_cast<size_t>(n), kNoOwner);
        for (int32_t k = 0; k < quota; ++k) want[sorted[k].cityIndex] = 0;
        ASSERT_EQ(Owners(r), want) << "round " << round;
        if (quota > 0) {
            EXPECT_EQ(r[sorted[0].cityIndex].isFirstCity, 1);
            EXPECT_TRUE(IsFirstCityWrite(r[sorted[0].cityIndex], false, sorted[0].cityIndex));
        }
        ASSERT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin));
    }
    // A land mass without cities (every quota 0): no centre is drawn.
    const LandMass empty = Mass(2, {});
    std::vector<const LandMass*> chosen = {&empty};
    const std::vector<PlayerRecord> players = {Player(0)};
    std::vector<UnitRecord> r = Records(2);
    fixture::SeedBoth(1);
    PositionUnits(LibraryRandom(), chosen, Args(2, 1, true, true), players.data(), r.data());
    EXPECT_EQ(fixture::WordsDrawn(), 1u);  // the land mass only
    EXPECT_EQ(Owners(r), (std::vector<int32_t>{kNoOwner, kNoOwner}));
}

TEST(PositionUnits, PresetsOverrideTheChosenLandMasses) {
    // Land masses were chosen, but city 3 is a preset: the pass-by-pass
    // hand-out runs with first cities flagged and the list stays as it was.
    std::vector<UnitRecord> r = Records(5, {3});
    const LandMass m = Mass(2, {CitySite{0, 0, 10, 0}});
    std::vector<const LandMass*> chosen = {&m};
    const std::vector<PlayerRecord> players = {Player(1)};
    fixture::SeedBoth(3);
    PositionUnits(LibraryRandom(), chosen, Args(5, 1, false, false), players.data(), r.data());
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(r[3].owner, 0);
    EXPECT_EQ(r[3].isFirstCity, 1);
    EXPECT_TRUE(IsFirstCityWrite(r[3], true, 3));  // presets keep their size
    EXPECT_EQ(fixture::WordsDrawn(), 1u);          // Random(1) over the preset set
}

TEST(PositionUnits, FirstCitiesWithoutTheFlag) {
    // No flag and no preset: isFirstCity is never written, in any hand-out,
    // yet first cities get size 100 and no entry.
    const LandMass m = Mass(2, {CitySite{0, 0, 10, 0}, CitySite{2, 0, 11, 1}, CitySite{4, 0, 12, 2}});
    for (int strategy = 0; strategy < 4; ++strategy) {
        std::vector<UnitRecord> r = Records(3);
        std::vector<const LandMass*> chosen;
        if (strategy >= 2) chosen = {&m};
        const std::vector<PlayerRecord> players = {Player(2)};
        fixture::SeedBoth(50 + strategy);
        PositionUnits(LibraryRandom(), chosen, Args(3, 1, false, strategy % 2 == 1), players.data(), r.data());
        int firsts = 0;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r[i].isFirstCity, 0);
            if (r[i].owner == 0 && IsFirstCityWrite(r[i], false, i)) ++firsts;
        }
        EXPECT_EQ(firsts, 1) << "strategy " << strategy;
    }
}

TEST(PositionUnits, MarkingCounts) {
    struct Case {
        int32_t markCount;
        bool drawn;  // the count is Random(10) + 1
    };
    const Case cases[] = {{3, false}, {10, false}, {0, true}, {11, true}, {-1, false}};
    for (const Case& c : cases) {
        std::vector<UnitRecord> r = Records(10);
        PositionArgs a = Args(10, 0, false, false);
        a.markCities = true;
        a.markCount = c.markCount;
        RandomSource twin = fixture::SeedBoth(60);
        std::vector<const LandMass*> none;
        PositionUnits(LibraryRandom(), none, a, nullptr, r.data());
        const int32_t want = c.markCount < 0 ? 0 : c.drawn ? static_cast<int32_t>(twin.Random(10)) + 1 : c.markCount;
        int32_t marked = 0;
        for (const UnitRecord& u : r) marked += u.marked;
        EXPECT_EQ(marked, want) << c.markCount;
        if (c.markCount < 0) {
            EXPECT_EQ(fixture::WordsDrawn(), 0u);
        }
    }
    // Marking off never touches the bytes.
    std::vector<UnitRecord> r = Records(4);
    r[1].marked = 9;
    std::vector<const LandMass*> none;
    PositionUnits(LibraryRandom(), none, Args(4, 0, false, false), nullptr, r.data());
    EXPECT_EQ(r[1].marked, 9);
    EXPECT_EQ(r[0].marked, 0);
}

}  // namespace
}  // namespace tarnvale
