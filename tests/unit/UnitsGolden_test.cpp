// Golden results of the settlement operations: for fixed seeds, a map made
// by MakeMap, then MakeUnitsAndMines and, in most cases, AssignOwnersToCities
// on cities taken from the units just made (some of them presets, some off
// the map). A digest fixes everything the two calls produce, so that work on
// speed cannot change a result unnoticed; beside it every case is checked
// against the rules that can be checked without replaying the draws.
//
// The digest is FNV-1a 64 over, in this order: every UnitRecord of the units
// list (40 bytes, padding as zero), every kothRegion and ctfSpawns record
// (x, y), the host city array after AssignOwnersToCities (32 bytes each), and
// the progress callbacks of both calls (kind, 0, text, 0, value in 4 bytes).
//
// Set TARNVALE_GOLDEN_SHOW=1 to print each case's cities with its digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"
#include "boundary/ResultLists.h"
#include "support/CaseNames.h"
#include "settlement/AssignOwnersToCities.h"
#include "settlement/MakeUnitsAndMines.h"
#include "support/Digest.h"
#include "support/NamedArgs.h"
#include "support/VectorRunner.h"
#include "terrain/MakeMap.h"

namespace tarnvale {
namespace {

using testing::Fnv1a64;
using testing::MapArgs;
using testing::UnitsFor;
using testing::ProgressEvent;

struct Quota {
    int32_t cityQuota;
    uint8_t excluded;
};

// How the host cities of AssignOwnersToCities are taken from the units.
struct AssignPlan {
    bool run;
    uint32_t clusterCities, flagFirstCities;
    int32_t presetEvery;  // every n-th city asks to be a first city (0: none)
    bool offMapCity;      // the last city is moved off the map
};

struct GoldenCase {
    const char* name;
    uint32_t seed;
    MakeMapArgs map;  // the map the cities are placed on
    UnitsArgs units;
    std::vector<Quota> players;
    AssignPlan assign;
    uint64_t digest;
};

// The maps of these cases: temperature, wetness and resource level at 50,
// no resources.
MapArgs SettledMap(int32_t width, int32_t height) {
    return MapArgs(width, height).Temperature(50).Wetness(50).ResourceLevel(50);
}

const std::vector<GoldenCase> kCases = {
    {"landmass-40x30-none", 201, SettledMap(40, 30).Water(55).Fragmentation(40).Elevation(40),
     UnitsFor(40, 30).Cities(30, 60, 25, 50).FlagFirstCities(), {{3, 0}, {2, 0}}, {true, 0, 1, 0, false},
     0x5891B15FD5C2931Cull},
    {"clustered-48x32-wrapx", 202, SettledMap(48, 32).Water(70).Fragmentation(60).Elevation(60).WrapX(),
     UnitsFor(48, 32).WrapX().Cities(60, 30, 50, 101).ClusterCities().MarkCities(4).CtfSpawns(5).KothRegion(12),
     {{2, 0}, {3, 0}, {2, 0}}, {true, 1, 1, 0, false},
     0x7E968E2E0676C1EEull},
    {"pass-by-pass-36x44-wrapy", 203, SettledMap(36, 44).Water(50).Fragmentation(80).Elevation(50).WrapY(),
     UnitsFor(36, 44).WrapY().Cities(20, 45, 10, 30).FlagFirstCities().MarkCities(0).CtfSpawns(3).KothRegion(8),
     {{6, 0}, {6, 0}, {0, 0}, {-1, 0}, {9, 1}},
     {true, 0, 0, 4, false}, 0xA9DDFCE4B71F0F31ull},
    {"player-by-player-50x30-wrapxy", 204,
     SettledMap(50, 30).Water(40).Fragmentation(60).Elevation(30).WrapX().WrapY(),
     UnitsFor(50, 30).WrapX().WrapY().Cities(25, 50, 100, 70).ClusterCities().FlagFirstCities().MarkCities(30)
         .CtfSpawns(6).KothRegion(50),
     {{12, 0}, {1, 0}, {0, 0}, {5, 0x80}},
     {true, 1, 1, 3, true}, 0x8324CB7E61A3C31Bull},
    {"many-128x96-wrapx", 205, SettledMap(128, 96).Water(50).Fragmentation(50).Elevation(50).WrapX(),
     UnitsFor(128, 96).WrapX().Cities(220, 70, 30, 60).FlagFirstCities().MarkCities(25).CtfSpawns(20).KothRegion(30),
     {{5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}},
     {true, 1, 0, 0, true}, 0xCF870F230612274Full},
    {"crowded-12x10-none", 206, SettledMap(12, 10).Water(30).Fragmentation(50).Elevation(50),
     UnitsFor(12, 10).Cities(60, 20, 0, 0).FlagFirstCities().MarkCities(200).CtfSpawns(4).KothRegion(24),
     {{20, 0}, {20, 0}}, {false, 0, 0, 0, false},
     0xCD754E8C84A03A06ull},
    {"tiny-3x3-none", 207, SettledMap(3, 3).Water(20).Fragmentation(50).Elevation(50),
     UnitsFor(3, 3).Cities(3, 10, 50, 50).FlagFirstCities().CtfSpawns(2).KothRegion(5),
     {{1, 0}}, {true, 0, 1, 1, false}, 0x94F43DD68B3F318Cull},
};

std::vector<PlayerRecord> Players(const std::vector<Quota>& quotas) {
    std::vector<PlayerRecord> p(quotas.size());
    for (size_t i = 0; i < quotas.size(); ++i) {
        std::memset(&p[i], 0xC3, sizeof p[i]);
        p[i].excluded = quotas[i].excluded;
        p[i].cityQuota = quotas[i].cityQuota;
    }
    return p;
}

const std::vector<CityType> kTypes = {{40, {3, 4, 5}}, {41, {}}, {42, {9}}};

TerrainTable Terrain() {
    TerrainTable t;
    const std::pair<char, int32_t> categories[] = {{'S', 0}, {'s', 1}, {'C', 2}, {'h', 3}, {'M', 4}, {'K', 5},
                                                   {'N', 6}, {'D', 7}, {'f', 8}, {'r', 9}, {'P', 2}};
    for (const auto& [code, category] : categories) t.Add(static_cast<uint16_t>(code), category);
    return t;
}

struct GoldenRun {
    ResultLists lists;
    std::vector<CityRecord> hostBefore, hostAfter;
    std::vector<ProgressEvent> unitsProgress, assignProgress;
    MapHolder map{1, 1};
};

GoldenRun RunCase(const GoldenCase& c, bool withReporter) {
    GoldenRun r;
    LibraryRandom().SeedAtFirstDraw(c.seed);
    r.map = MapHolder(c.map.width, c.map.height, 0);
    MakeMapOperation(NativeContext(LibraryRandom(), nullptr), r.map.grid(), c.map, r.lists.resources.mutableRecords());

    const ProgressReporter* reporter = withReporter ? testing::RecordingReporter() : nullptr;
    const std::vector<PlayerRecord> players = Players(c.players);
    UnitsArgs u = c.units;
    u.playerCount = static_cast<int32_t>(players.size());
    testing::RecordedProgress().clear();
    MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), reporter, FixedRules(kTypes, Terrain())), r.map.grid(), u, players.data(), SettlementListsOf(r.lists));
    r.unitsProgress = testing::RecordedProgress();

    if (!c.assign.run) return r;
    const std::vector<UnitRecord>& units = r.lists.units.records();
    for (size_t i = 0; i < units.size(); ++i) {
        CityRecord h;
        std::memset(&h, 0x77, sizeof h);
        h.hostId = 5000 + static_cast<int32_t>(i);
        h.unitTypeId = units[i].unitTypeId;
        h.x = units[i].x;
        h.y = units[i].y;
        h.owner = units[i].owner;
        h.isFirstCity = c.assign.presetEvery && i % static_cast<size_t>(c.assign.presetEvery) == 1;
        h.marked = units[i].marked;
        h.size = units[i].size;
        h.entryId = units[i].entryId;
        r.hostBefore.push_back(h);
    }
    if (c.assign.offMapCity && !r.hostBefore.empty()) r.hostBefore.back().x = c.map.width + 3;
    r.hostAfter = r.hostBefore;
    AssignArgs a;
    a.width = c.map.width;
    a.height = c.map.height;
    a.wrapY = c.map.wrapY;
    a.wrapX = c.map.wrapX;
    a.cityCount = static_cast<int32_t>(r.hostAfter.size());
    a.clusterCities = c.assign.clusterCities;
    a.flagFirstCities = c.assign.flagFirstCities;
    a.playerCount = u.playerCount;
    testing::RecordedProgress().clear();
    AssignOwnersToCitiesOperation(NativeContext(LibraryRandom(), reporter, FixedRules({}, Terrain())), r.map.grid(), a, r.hostAfter.data(), players.data());
    r.assignProgress = testing::RecordedProgress();
    return r;
}

uint64_t Digest(const GoldenRun& r) {
    Fnv1a64 h;
    for (UnitRecord u : r.lists.units.records()) {
        std::memset(u.padding, 0, sizeof u.padding);
        h.Bytes(&u, sizeof u);
    }
    for (const SquareRecord& s : r.lists.kothRegion.records()) h.Bytes(&s, sizeof s);
    for (const SquareRecord& s : r.lists.ctfSpawns.records()) h.Bytes(&s, sizeof s);
    for (const CityRecord& c : r.hostAfter) h.Bytes(&c, sizeof c);
    for (const std::vector<ProgressEvent>* log : {&r.unitsProgress, &r.assignProgress}) {
        for (const ProgressEvent& e : *log) {
            h.Text(e.kind);
            h.Text(e.text);
            h.U32(static_cast<uint32_t>(e.value));
        }
    }
    return h.value();
}

// The rules a result can be checked against without replaying its draws.
void CheckAgainstTheRules(const GoldenCase& c, const GoldenRun& r) {
    const std::vector<UnitRecord>& units = r.lists.units.records();
    const int64_t spread = (int64_t{c.units.citySize} * c.units.citySizeSpread) / 100;
    ASSERT_LE(units.size(), static_cast<size_t>(c.units.cityCount));
    std::vector<int32_t> owned(c.players.size(), 0), firsts(c.players.size(), 0);
    int32_t marked = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitRecord& u = units[i];
        ASSERT_TRUE(u.x >= 0 && u.x < c.map.width && u.y >= 0 && u.y < c.map.height);
        EXPECT_EQ(u.reservedA, -1);
        EXPECT_EQ(u.hostId, -1);
        EXPECT_EQ(u.reservedB, 3);
        const bool first = u.owner >= 0 && u.entryId == kNoEntry && u.size == 100;
        if (!first) {
            EXPECT_GE(u.size, std::max<int64_t>(1, c.units.citySize - spread));
            EXPECT_LE(u.size, std::max<int64_t>(1, c.units.citySize + spread - (spread ? 1 : 0)));
        }
        if (u.owner >= 0) {
            ASSERT_LT(static_cast<size_t>(u.owner), c.players.size());
            EXPECT_EQ(c.players[u.owner].excluded, 0);
            ++owned[u.owner];
            firsts[u.owner] += first;
        }
        EXPECT_EQ(u.isFirstCity, first && c.units.flagFirstCities ? 1 : 0);
        marked += u.marked;
        for (size_t j = 0; j < i; ++j) {
            // Counted round both edges, as city placement wraps whatever the map does.
            EXPECT_GT(SquareDistance(u.x, u.y, units[j].x, units[j].y, true, true, c.map.width, c.map.height), 1)
                << i << " " << j;
        }
    }
    for (size_t p = 0; p < c.players.size(); ++p) {
        // Every hand-out gives at most the quota, except the player-by-player
        // first city that a quota of 0 or less still gets; one first city each.
        EXPECT_LE(owned[p], std::max(c.players[p].cityQuota, c.units.clusterCities ? 1 : 0)) << p;
        EXPECT_EQ(firsts[p], owned[p] ? 1 : 0) << p;
    }
    if (c.units.markCities && c.units.markCount > 0 && c.units.markCount <= static_cast<int32_t>(units.size())) {
        EXPECT_EQ(marked, c.units.markCount);
    }
    if (!c.units.markCities) {
        EXPECT_EQ(marked, 0);
    }
    // All the spawns asked for, unless every square a draw can reach holds
    // a city (then the redraws give up and there are none).
    bool roomForSpawns = false;
    const int32_t x0 = c.map.wrapX ? 0 : 1, x1 = c.map.wrapX ? c.map.width - 1 : c.map.width - 2;
    const int32_t y0 = c.map.wrapY ? 0 : 1, y1 = c.map.wrapY ? c.map.height - 1 : c.map.height - 2;
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            bool city = false;
            for (const UnitRecord& u : units) city = city || (u.x == x && u.y == y);
            roomForSpawns = roomForSpawns || !city;
        }
    }
    EXPECT_EQ(r.lists.ctfSpawns.Count(), c.units.makeCtfSpawns && roomForSpawns ? c.units.ctfSpawnCount : 0);
    for (const SquareRecord& s : r.lists.ctfSpawns.records()) {
        for (const UnitRecord& u : units) EXPECT_FALSE(s.x == u.x && s.y == u.y);
    }
    EXPECT_EQ(r.lists.kothRegion.Count(), c.units.makeKothRegion ? c.units.kothSquareCount + 1 : 0);
    for (const SquareRecord& s : r.lists.kothRegion.records()) {
        EXPECT_TRUE(s.x >= 0 && s.x < c.map.width && s.y >= 0 && s.y < c.map.height);
    }
    // AssignOwnersToCities writes owner, isFirstCity, size and entryId only.
    for (size_t i = 0; i < r.hostAfter.size(); ++i) {
        CityRecord same = r.hostAfter[i];
        same.owner = r.hostBefore[i].owner;
        same.isFirstCity = r.hostBefore[i].isFirstCity;
        same.size = r.hostBefore[i].size;
        same.entryId = r.hostBefore[i].entryId;
        EXPECT_EQ(std::memcmp(&same, &r.hostBefore[i], sizeof same), 0) << i;
        if (r.hostAfter[i].owner >= 0) {
            EXPECT_EQ(c.players[r.hostAfter[i].owner].excluded, 0);
        }
    }
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class UnitsGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(UnitsGolden, DigestIsUnchanged) {
    const GoldenCase& c = GetParam();
    const GoldenRun run = RunCase(c, true);
    const uint64_t digest = Digest(run);
    if (std::getenv("TARNVALE_GOLDEN_SHOW")) {
        std::printf("%s: 0x%016llXull, %d units, %d koth, %d ctf, %zu host cities\n", c.name,
                    static_cast<unsigned long long>(digest), run.lists.units.Count(), run.lists.kothRegion.Count(),
                    run.lists.ctfSpawns.Count(), run.hostAfter.size());
        std::vector<std::string> rows = run.map.Rows();
        for (const UnitRecord& u : run.lists.units.records()) {
            rows[u.y][u.x] = u.owner < 0 ? '*' : static_cast<char>('0' + u.owner);
        }
        for (const std::string& row : rows) std::printf("  %s\n", row.c_str());
        for (const UnitRecord& u : run.lists.units.records()) {
            std::printf("  unit (%d,%d) type %d owner %d first %d marked %d size %d entry %d\n", u.x, u.y,
                        u.unitTypeId, u.owner, u.isFirstCity, u.marked, u.size, u.entryId);
        }
        for (const CityRecord& h : run.hostAfter) {
            std::printf("  host %d (%d,%d) owner %d first %d size %d entry %d\n", h.hostId, h.x, h.y, h.owner,
                        h.isFirstCity, h.size, h.entryId);
        }
    }
    CheckAgainstTheRules(c, run);
    EXPECT_EQ(digest, c.digest) << c.name;

    // Without a reporter: the same lists and host cities, no callback.
    const GoldenRun silent = RunCase(c, false);
    EXPECT_TRUE(silent.unitsProgress.empty() && silent.assignProgress.empty());
    GoldenRun withoutLogs = RunCase(c, true);
    withoutLogs.unitsProgress.clear();
    withoutLogs.assignProgress.clear();
    EXPECT_EQ(Digest(silent), Digest(withoutLogs));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitsGolden, ::testing::ValuesIn(kCases),
                         testing::CaseTestName<GoldenCase>);

}  // namespace
}  // namespace tarnvale
