// The units-and-mines operation end to end on small drawn maps: progress
// sequences, early returns, accumulation through the world builder, the
// lists it appends to, and a large map handed out by land mass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "boundary/WorldBuild.h"
#include "nativehost/NativeDatabases.h"
#include "ownership/DefineLandMasses.h"
#include "ownership/PositionUnits.h"
#include "terrain/MakeMap.h"
#include "settlement/MakeUnitsAndMines.h"
#include "settlement/SettlementSteps.h"
#include "settlement_fixtures.h"
#include "support/VectorRunner.h"

namespace tarnvale {
namespace {

using testing::ProgressEvent;
using testing::RecordedProgress;
using testing::RecordingReporter;
using fixture::ExpectStepsOfTable;
using fixture::LandMap;
using fixture::Players;
using fixture::Text;
using fixture::Value;

// Runs the units-and-mines operation on a small fixture map and on a generated one, then checks
// the result lists, the recorded progress and the number of random words drawn. Three tests call
// the operation directly with arguments from Units, while the fourth goes through WorldBuild with
// the settings passed by position. The generator and the progress log are shared by the tests, so
// each run seeds first, and the log is cleared before a run whose events are read.
const std::vector<CityType> kTypes = {{30, {1, 2}}, {31, {}}};

// Wrapping, clustering, first-city flags, spawns and the king-of-the-hill region are not set here;
// a test switches on what it needs after the call.
UnitsArgs Units(int32_t width, int32_t height, int32_t cityCount, int32_t playerCount) {
    UnitsArgs a;
    a.width = width;
    a.height = height;
    a.cityCount = cityCount;
    a.citySize = 40;
    a.citySizeSpread = 10;
    a.entryChance = 50;
    a.playerCount = playerCount;
    return a;
}

TEST(MakeUnitsAndMines, EarlyReturns) {
    struct Case {
        const char* what;
        int32_t width, height, cityCount;
        bool cityTypes;
        // Zero means the return came before any report: bad dimensions are refused silently, while
        // a missing city count or type list is found only after the title and first stage are out.
        size_t reports;  // 4: the opening reports only
    };
    // The same small map is passed in every case, so a bad size has to be rejected before the grid
    // is walked with it. 70000 x 70000 is 4,900,000,000 squares, above the int32 limit of
    // 2,147,483,647, although each side fits on its own.
    const Case cases[] = {
        {"cityCount 0", 20, 12, 0, true, 4},
        {"cityCount below 0", 20, 12, -3, true, 4},
        {"no city types", 20, 12, 5, false, 4},
        {"width 0", 0, 12, 5, true, 0},
        {"height below 0", 20, -1, 5, true, 0},
        {"area beyond int32", 70000, 70000, 5, true, 0},
    };
    MapHolder map = LandMap();
    for (const Case& c : cases) {
        ResultLists lists;
        UnitsArgs a = Units(c.width, c.height, c.cityCount, 1);
        // Spawns and region are requested so that the empty lists below prove the return skips
        // those steps as well as the cities.
        a.makeCtfSpawns = a.makeKothRegion = 1;
        a.ctfSpawnCount = 4;
        const std::vector<PlayerRecord> players = Players({1});
        // Seeding again for each case makes the zero-words check apply to this case alone.
        fixture::SeedBoth(1);
        RecordedProgress().clear();
        MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), RecordingReporter(), FixedRules(c.cityTypes ? kTypes : std::vector<CityType>{}, fixture::Terrain())), map.grid(), a, players.data(), SettlementListsOf(lists));
        EXPECT_EQ(RecordedProgress().size(), c.reports) << c.what;
        if (c.reports == 4) {
            EXPECT_EQ(RecordedProgress()[0], Text("title", "Placing Units and Mines")) << c.what;
        }
        EXPECT_EQ(lists.units.Count() + lists.ctfSpawns.Count() + lists.kothRegion.Count(), 0) << c.what;
        EXPECT_EQ(fixture::WordsDrawn(), 0u) << c.what;
    }
}

TEST(MakeUnitsAndMines, ProgressAndLists) {
    MapHolder map = LandMap();
    ResultLists lists;
    UnitsArgs a = Units(20, 12, 6, 2);
    // A flag value other than 1 still counts as set: the three spawns are expected below.
    a.makeCtfSpawns = 0x101;
    a.ctfSpawnCount = 3;
    a.makeKothRegion = 1;
    a.kothSquareCount = 4;
    const std::vector<PlayerRecord> players = Players({2, 2});
    fixture::SeedBoth(2);
    RecordedProgress().clear();
    MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), RecordingReporter(), FixedRules(kTypes, fixture::Terrain())), map.grid(), a, players.data(), SettlementListsOf(lists));

    const std::vector<ProgressEvent>& log = RecordedProgress();
    const std::vector<ProgressEvent> head = {Text("title", "Placing Units and Mines"), Text("stage", ""), Value(0),
                                             Text("step", ""), Text("stage", "Placing Cities"), Value(0),
                                             Text("step", "Determining City Types")};
    // The three owner steps report thirds of 1000 rounded to nearest, so the second third is 667
    // and not 666.
    const std::vector<ProgressEvent> tail = {
        Text("stage", "Assigning Owners"), Value(0),   Text("step", "Defining Land Masses"),
        Text("stage", "Assigning Owners"), Value(333), Text("step", "Refining Land Masses"),
        Text("stage", "Assigning Owners"), Value(667), Text("step", "Positioning Units"),
        Text("stage", "Clean Up"),         Value(1000), Text("step", "")};
    // Six cities need at least six attempts, hence 7 + 12 + 6 = 25 events; failed attempts add
    // more. It must be an ASSERT, because the iterator arithmetic below would leave a shorter log.
    ASSERT_GE(log.size(), head.size() + tail.size() + 6);
    EXPECT_EQ(std::vector<ProgressEvent>(log.begin(), log.begin() + head.size()), head);
    EXPECT_EQ(std::vector<ProgressEvent>(log.end() - tail.size(), log.end()), tail);
    // In between, one value per placement attempt, rising to 5 * 1000 / 6.
    for (size_t i = head.size(); i < log.size() - tail.size(); ++i) EXPECT_EQ(log[i].kind, "value");
    // The last placement value counts the five cities already done, 5000 / 6 = 833, so 1000
    // appears only at clean-up.
    EXPECT_EQ(log[log.size() - tail.size() - 1].value, 833);
    ExpectStepsOfTable(log, units_report::kSteps);

    ASSERT_EQ(lists.units.Count(), 6);
    EXPECT_EQ(lists.ctfSpawns.Count(), 3);
    // The region holds one square more than kothSquareCount: 4 gives 5.
    EXPECT_EQ(lists.kothRegion.Count(), 5);
    EXPECT_EQ(lists.roads.Count() + lists.mines.Count(), 0);
    int owned = 0;
    for (const UnitRecord& u : lists.units.records()) {
        owned += u.owner >= 0;
        EXPECT_TRUE(u.unitTypeId == 30 || u.unitTypeId == 31);
        EXPECT_EQ(u.reservedA, -1);
        EXPECT_EQ(u.hostId, -1);
        EXPECT_EQ(u.reservedB, 3);
        for (const SquareRecord& s : lists.ctfSpawns.records()) EXPECT_FALSE(s.x == u.x && s.y == u.y);
    }
    // Quotas of 2 and 2 hand out four of the six cities; the other two keep a negative owner.
    EXPECT_EQ(owned, 4);
}

TEST(MakeUnitsAndMines, ThroughTheWorldBuilderCallsAccumulate) {
    // Two calls on one instance; the thirteenth argument and a spawn flag
    // with count 0 change nothing, not even the draws.
    NativeUnitDatabase units;
    units.unitTypes = {{7, 0, {}}, {30, 1, {1, 2}}, {31, 255, {}}};
    NativeTerrainDatabase terrain;
    for (uint16_t c : kRequiredTerrainCodes) terrain.terrainTypes.push_back({c, c == 'S' || c == 's' ? 0 : 2});
    MapHolder map = LandMap();
    const std::vector<PlayerRecord> players = Players({1});

    // Each run builds a fresh world and seeds once, before both calls, so the second call
    // continues the random sequence of the first. Runs therefore differ only through the two
    // parameters.
    auto run = [&](uint32_t arg13, uint32_t ctfFlag) {
        InstallDatabaseReader(&NativeDatabaseReader::Instance());
        WorldBuild world;
        EXPECT_EQ(world.SetDatabases(&units, &terrain), 0);
        fixture::SeedBoth(3);
        for (int call = 0; call < 2; ++call) {
            world.MakeUnitsAndMines(map.grid(), 20, 12, 0, 1, 5, 40, 10, 50, 0, 1, players.data(), arg13, 1, 0, 0,
                                    ctfFlag, 0, 1, 2, nullptr);
        }
        // FetchUnits receives a bare pointer, so the buffer must be sized from NumberOfUnits
        // first.
        std::vector<UnitRecord> fetched(static_cast<size_t>(world.NumberOfUnits()));
        world.FetchUnits(fetched.data());
        // Both calls together: a count of 2 gives 3 squares a call, the same one extra as in the
        // test above.
        EXPECT_EQ(world.NumberOfKothRegionSquares(), 6);
        EXPECT_EQ(world.NumberOfCTFSpawns() + world.NumberOfRoads() + world.NumberOfMines(), 0);
        return std::make_pair(fetched, fixture::WordsDrawn());
    };
    const auto plain = run(0, 0);
    // Two calls of five cities each; a builder that cleared its list between calls would return 5.
    ASSERT_EQ(plain.first.size(), 10u);
    for (const auto& other : {run(0xDEADBEEF, 0), run(0, 0x101)}) {
        ASSERT_EQ(other.first.size(), plain.first.size());
        // Comparing raw bytes covers every field of the records, reserved ones included. The size
        // check before it keeps the read within both buffers.
        EXPECT_EQ(std::memcmp(other.first.data(), plain.first.data(), plain.first.size() * sizeof(UnitRecord)), 0);
        EXPECT_EQ(other.second, plain.second);
    }
}

TEST(MakeUnitsAndMines, LargeMapClusteredByLandMass) {
    // A 512 x 512 map, 12000 cities, 6 players of 150 cities: each player's
    // cities stand on one land mass of its own and are the 150 nearest to
    // its first city there (ties in ascending index).
    LibraryRandom().SeedAtFirstDraw(77);
    MapHolder map(512, 512);
    MakeMapArgs m;
    m.width = m.height = 512;
    m.wrapX = 1;
    m.waterPercent = 55;
    m.temperature = m.fragmentation = m.wetness = m.elevation = 50;
    std::vector<tarnvale::ResourceRecord> resources;
    // Map making and city placement draw from one seeded sequence, so the map must be made first
    // and any change in its draws also moves the cities.
    MakeMapOperation(NativeContext(LibraryRandom(), nullptr), map.grid(), m, resources);

    TerrainTable terrain;
    for (uint16_t c : kRequiredTerrainCodes) terrain.Add(c, c == 'S' ? 0 : c == 's' ? 1 : c == 'K' ? 5 : 2);
    ResultLists lists;
    UnitsArgs a = Units(512, 512, 12000, 6);
    a.wrapX = 1;
    a.clusterCities = 1;
    a.flagFirstCities = 1;
    const std::vector<PlayerRecord> players = Players({150, 150, 150, 150, 150, 150});
    MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), nullptr, FixedRules(kTypes, terrain)), map.grid(), a, players.data(), SettlementListsOf(lists));
    const std::vector<UnitRecord>& units = lists.units.records();
    ASSERT_EQ(units.size(), 12000u);

    // Each site carries its index in the unit list, which lets the sorted sites be compared with
    // unit indices later.
    std::vector<CitySite> sites;
    for (size_t i = 0; i < units.size(); ++i) {
        sites.push_back(CitySite{units[i].x, units[i].y, units[i].size, static_cast<int32_t>(i)});
    }
    LandMassTable masses;
    LandMassGrid grid(512, 512);
    // The land masses are worked out again from the finished map. Terrain table and wrapping (x
    // only) must match those given to the operation, or masses could join or split differently.
    DefineLandMasses(masses, grid, sites, MapView{map.grid(), 512, 512, true, false}, terrain);
    std::map<int32_t, uint16_t> massOf;  // player -> land mass
    for (int32_t p = 0; p < 6; ++p) {
        int32_t first = -1;
        std::vector<int32_t> mine;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i].owner != p) continue;
            mine.push_back(static_cast<int32_t>(i));
            if (units[i].isFirstCity) first = static_cast<int32_t>(i);
        }
        ASSERT_EQ(mine.size(), 150u) << p;
        // Without a flagged first city, first stays -1 and would index outside the list below.
        ASSERT_GE(first, 0) << p;
        const uint16_t number = grid.At(units[first].x, units[first].y);
        for (const auto& [other, n] : massOf) EXPECT_NE(n, number) << p << " shares with " << other;
        massOf[p] = number;
        // A copy, since sorting by distance from this player's first city must not reorder the
        // table.
        std::vector<CitySite> there = masses.Find(number)->cities;
        const CityDistanceOrder order{units[first].x, units[first].y, 512, 512, true, false};
        // Stability decides who gets in at the cut: if the 150th and 151st cities are equally far,
        // the one listed earlier is taken.
        std::stable_sort(there.begin(), there.end(), order);
        std::vector<int32_t> nearest;
        for (size_t k = 0; k < 150; ++k) nearest.push_back(there[k].cityIndex);
        // The scan above collected the player's cities in ascending index, so the nearest ones are
        // put back in that order before comparing.
        std::sort(nearest.begin(), nearest.end());
        EXPECT_EQ(mine, nearest) << p;
    }
}

}  // namespace
}  // namespace tarnvale
