// A host that calls the library again from inside a report: a MakeMap (and
// in places a MakeUnitsAndMines) on a map of its own from a report in each
// stage of MakeMap and of MakeUnitsAndMines, and a SetDatabases from the
// settlement operation's reports. Through the world builder, on every form of the stages this
// processor can run, the outer and the nested results, every report and the
// host's map at every report of the outer operation are those of the plain
// rules run with the nested call's draws taken at that point.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/DatabaseReferences.h"
#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "boundary/WorldBuild.h"
#include "nativehost/DrawnWords.h"
#include "nativehost/MapHolder.h"
#include "nativehost/NativeDatabases.h"
#include "settlement/MakeUnitsAndMines.h"
#include "terrain/MakeMap.h"
#include "vocabulary/Processor.h"

namespace tarnvale {
namespace {


// What the host saw: every report (outer and nested, in order) and, at each
// report of the outer operation, its map.
struct Seen {
    std::vector<std::string> reports;
    std::vector<std::vector<std::string>> outerMaps;
};

// The host's side of the callbacks. The outer operation's table nests once,
// at the chosen report; a nested operation's table only records.
struct Host {
    Seen seen;
    const MapHolder* outerMap = nullptr;
    std::string trigger;  // the stage or step text after which to nest
    int valueIndex = -1;  // nest at that text's report (-1) or at the n-th value after it
    int valuesSince = -1; // values since the trigger was reported; -1 before it
    bool nested = false;
    bool inside = false;  // a nested operation is running
    std::function<void()> nest;
};
Host* gHost = nullptr;

void Note(const std::string& report, const char* text) {
    Host& h = *gHost;
    h.seen.reports.push_back(h.inside ? "nested " + report : report);
    if (h.inside) return;
    if (h.outerMap) h.seen.outerMaps.push_back(h.outerMap->Rows());
    if (h.nested) return;
    bool now = false;
    if (text && h.trigger == text) {
        h.valuesSince = 0;
        now = h.valueIndex < 0;
    } else if (!text && h.valuesSince >= 0) {
        now = h.valuesSince++ == h.valueIndex;
    }
    if (!now) return;
    h.nested = true;
    h.inside = true;
    h.nest();
    h.inside = false;
}
void TARNVALE_CALL OnTitle(const char* t) { Note(std::string("title ") + t, t); }
void TARNVALE_CALL OnStage(const char* t) { Note(std::string("stage ") + t, t); }
void TARNVALE_CALL OnStep(const char* t) { Note(std::string("step ") + t, t); }
void TARNVALE_CALL OnValue(int32_t v) { Note("value " + std::to_string(v), nullptr); }
const ProgressReporter kTable{OnTitle, OnStage, OnStep, OnValue};

MakeMapArgs OuterMapArgs() {
    MakeMapArgs a;
    a.width = 48;
    a.height = 40;
    a.wrapX = 1;
    a.waterPercent = 45;
    a.randomFragmentation = 1;  // the settings are drawn, so their draws move too
    a.randomTemperature = 1;
    a.wetness = 80;
    a.elevation = 95;
    a.randomResources = 1;
    a.makeResources = 1;
    return a;
}

MakeMapArgs NestedMapArgs() {
    MakeMapArgs a;
    a.width = 20;
    a.height = 14;
    a.wrapY = 1;
    a.waterPercent = 30;
    a.fragmentation = 70;
    a.temperature = 50;
    a.wetness = 50;
    a.elevation = 100;
    a.makeResources = 1;
    return a;
}

UnitsArgs OuterUnitsArgs(const MapHolder& map) {
    UnitsArgs a;
    a.width = map.width();
    a.height = map.height();
    a.wrapX = 1;
    a.cityCount = 40;
    a.citySize = 8;
    a.citySizeSpread = 25;
    a.entryChance = 50;
    a.playerCount = 4;
    a.flagFirstCities = 1;
    a.markCities = 1;
    a.makeCtfSpawns = 1;
    a.ctfSpawnCount = 6;
    a.makeKothRegion = 1;
    a.kothSquareCount = 8;
    return a;
}

const std::vector<PlayerRecord>& Players() {
    static const std::vector<PlayerRecord> players = [] {
        std::vector<PlayerRecord> p(4, PlayerRecord{});
        for (PlayerRecord& r : p) r.cityQuota = 5;
        p[2].excluded = 1;
        return p;
    }();
    return players;
}

// Two rule sets that place different cities and classify the map otherwise.
struct Databases {
    NativeUnitDatabase units;
    NativeTerrainDatabase terrain;
};
Databases MakeDatabases(bool second) {
    Databases d;
    d.units.unitTypes = second ? std::vector<NativeUnitType>{{40, 1, {}}, {41, 1, {7}}, {42, 1, {}}}
                               : std::vector<NativeUnitType>{{30, 1, {1, 2}}, {31, 1, {}}};
    for (uint16_t c : kRequiredTerrainCodes) {
        const bool water = c == 'S' || c == 's' || (second && c == 'N');
        d.terrain.terrainTypes.push_back({c, water ? 0 : 2});
    }
    return d;
}
FixedRules RulesOf(const Databases& types, const Databases& terrain) {
    const NativeDatabaseReader& r = NativeDatabaseReader::Instance();
    return FixedRules(r.ReadCityTypes(&types.units), r.ReadTerrain(&terrain.terrain));
}

constexpr uint32_t kSeed = 20261219u;

// The land the settlement runs on: a map made once with the plain rules.
const MapHolder& SettledLand() {
    static const std::unique_ptr<MapHolder> land = [] {
        auto m = std::make_unique<MapHolder>(40, 32, 0);
        MakeMapArgs a = NestedMapArgs();
        a.width = m->width();
        a.height = m->height();
        a.waterPercent = 40;
        std::vector<ResourceRecord> none;
        RandomSource own;
        own.SeedAtFirstDraw(7u);
        MakeMapOperation(NativeContext(own, nullptr, FixedRules(), PlainForms()), m->grid(), a, none);
        return m;
    }();
    return *land;
}

// The results of one run.
struct Outcome {
    Seen seen;
    std::vector<std::string> outerMap, nestedMap;
    std::vector<ResourceRecord> resources;
    std::vector<UnitRecord> units;
    std::vector<SquareRecord> ctfSpawns, kothRegion;
    uint64_t words = 0;
};

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void ExpectSame(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.seen.reports, want.seen.reports);
    EXPECT_TRUE(got.seen.outerMaps == want.seen.outerMaps) << "the host's map at a report differs";
    EXPECT_EQ(got.outerMap, want.outerMap);
    EXPECT_EQ(got.nestedMap, want.nestedMap);
    EXPECT_TRUE(SameBytes(got.resources, want.resources));
    EXPECT_TRUE(SameBytes(got.units, want.units));
    EXPECT_TRUE(SameBytes(got.ctfSpawns, want.ctfSpawns));
    EXPECT_TRUE(SameBytes(got.kothRegion, want.kothRegion));
    EXPECT_EQ(got.words, want.words);
}

enum class Outer { kMakeMap, kUnits };

// One run with a MakeMap (or a MakeUnitsAndMines) nested at the chosen
// report: through a world builder (the forms this processor uses), or by the
// plain rules.
Outcome RunNested(Outer outer, const std::string& trigger, int valueIndex, Outer nested, bool plain) {
    const Databases db = MakeDatabases(false);
    InstallDatabaseReader(&NativeDatabaseReader::Instance());
    WorldBuild world;
    world.SetDatabases(&db.units, &db.terrain);
    ResultLists lists;  // the plain run's lists

    MapHolder outerMap = outer == Outer::kMakeMap ? MapHolder(48, 40, 0) : MapHolder(SettledLand());
    MapHolder nestedMap = nested == Outer::kMakeMap ? MapHolder(20, 14, 0) : MapHolder(SettledLand());
    Host host;
    host.outerMap = &outerMap;
    host.trigger = trigger;
    host.valueIndex = valueIndex;
    const auto units = [&](MapHolder& map) {
        const UnitsArgs a = OuterUnitsArgs(map);
        if (plain) {
            MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), &kTable, RulesOf(db, db), PlainForms()),
                                       map.grid(), a, Players().data(), SettlementListsOf(lists));
        } else {
            world.MakeUnitsAndMines(map.grid(), a.width, a.height, a.wrapY, a.wrapX, a.cityCount, a.citySize,
                                    a.citySizeSpread, a.entryChance, a.clusterCities, a.playerCount,
                                    Players().data(), 0, a.flagFirstCities, a.markCities, a.markCount,
                                    a.makeCtfSpawns, a.ctfSpawnCount, a.makeKothRegion, a.kothSquareCount, &kTable);
        }
    };
    host.nest = [&] {
        if (nested == Outer::kUnits) {
            units(nestedMap);
        } else if (plain) {
            MakeMapOperation(NativeContext(LibraryRandom(), &kTable, FixedRules(), PlainForms()), nestedMap.grid(),
                             NestedMapArgs(), lists.resources.mutableRecords());
        } else {
            world.MakeMap(nestedMap.grid(), NestedMapArgs(), &kTable);
        }
    };
    gHost = &host;
    LibraryRandom().SeedAtFirstDraw(kSeed);
    if (outer == Outer::kMakeMap) {
        if (plain) {
            MakeMapOperation(NativeContext(LibraryRandom(), &kTable, FixedRules(), PlainForms()), outerMap.grid(),
                             OuterMapArgs(), lists.resources.mutableRecords());
        } else {
            world.MakeMap(outerMap.grid(), OuterMapArgs(), &kTable);
        }
    } else {
        units(outerMap);
    }
    gHost = nullptr;
    EXPECT_TRUE(host.nested) << "no report " << trigger << " / " << valueIndex;

    const ResultLists& made = plain ? lists : world.lists();
    Outcome o;
    o.seen = host.seen;
    o.outerMap = outerMap.Rows();
    o.nestedMap = nestedMap.Rows();
    o.resources = made.resources.records();
    o.units = made.units.records();
    o.ctfSpawns = made.ctfSpawns.records();
    o.kothRegion = made.kothRegion.records();
    o.words = WordsDrawnSince(kSeed, LibraryRandom());
    return o;
}

// The reports to nest at: each stage's step report, and a value inside the
// stages that report their progress.
// A settlement nested in a settlement or in the filling appends its cities
// to the lists before the outer one does.
struct NestAt {
    Outer outer;
    const char* text;
    int valueIndex;
    Outer nested;
};
const NestAt kNestAt[] = {
    {Outer::kMakeMap, "Making A Map With the World Builder", -1, Outer::kMakeMap},
    {Outer::kMakeMap, "Building Land Masses", 3, Outer::kMakeMap},
    {Outer::kMakeMap, "Filling Land Masses", 0, Outer::kMakeMap},
    {Outer::kMakeMap, "Filling Land Masses", 4, Outer::kMakeMap},
    {Outer::kMakeMap, "Filling Land Masses", 2, Outer::kUnits},
    {Outer::kMakeMap, "Elevated Terrain", 2, Outer::kMakeMap},
    {Outer::kMakeMap, "Hot and Cold Terrain", -1, Outer::kMakeMap},
    {Outer::kMakeMap, "Resources....", -1, Outer::kMakeMap},
    {Outer::kUnits, "Placing Units and Mines", -1, Outer::kMakeMap},
    {Outer::kUnits, "Determining City Types", 5, Outer::kMakeMap},
    {Outer::kUnits, "Determining City Types", 9, Outer::kUnits},
    {Outer::kUnits, "Defining Land Masses", -1, Outer::kMakeMap},
    {Outer::kUnits, "Refining Land Masses", -1, Outer::kMakeMap},
    {Outer::kUnits, "Positioning Units", -1, Outer::kMakeMap},
    {Outer::kUnits, "Clean Up", 0, Outer::kMakeMap},
};

// The forms this processor can run, each limited to by LimitProcessor.
struct FormLimit {
    const char* name;
    ProcessorFeatures allowed;
};
const FormLimit kFormLimits[] = {
    {"NoDepositNoAvx2", {false, false, false}},
    {"Avx2", {false, false, true}},
    {"DepositNarrow", {true, true, false}},
    {"DepositWide", {true, true, true}},
};

TEST(Reentry, NestedOperationFromEveryStageGivesThePlainResults) {
    const ProcessorFeatures here = Processor();
    for (const NestAt& at : kNestAt) {
        SCOPED_TRACE(::testing::Message() << "nested at " << at.text << " / " << at.valueIndex
                                          << (at.nested == Outer::kUnits ? ", a settlement" : ", a map"));
        const Outcome want = RunNested(at.outer, at.text, at.valueIndex, at.nested, true);
        for (const FormLimit& form : kFormLimits) {
            if ((form.allowed.fastBitDeposit && !here.fastBitDeposit) || (form.allowed.avx2 && !here.avx2)) continue;
            SCOPED_TRACE(form.name);
            const ProcessorLimit limit(form.allowed);
            ExpectSame(RunNested(at.outer, at.text, at.valueIndex, at.nested, false), want);
        }
    }
}

// A SetDatabases from a report of MakeUnitsAndMines: the city types are read
// after the four opening reports, the terrain when the land masses are
// defined, so the new databases count from the report on.
TEST(Reentry, SetDatabasesFromAReportCountsFromThere) {
    const Databases first = MakeDatabases(false);
    const Databases second = MakeDatabases(true);
    struct Case {
        const char* text;
        bool newTypes, newTerrain;
    };
    for (const Case& c : {Case{"Placing Units and Mines", true, true}, Case{"Determining City Types", false, true},
                          Case{"Refining Land Masses", false, false}}) {
        SCOPED_TRACE(c.text);
        MapHolder want = MapHolder(SettledLand());
        ResultLists wantLists;
        LibraryRandom().SeedAtFirstDraw(kSeed);
        MakeUnitsAndMinesOperation(
            NativeContext(LibraryRandom(), nullptr, RulesOf(c.newTypes ? second : first, c.newTerrain ? second : first)),
            want.grid(), OuterUnitsArgs(want), Players().data(), SettlementListsOf(wantLists));

        InstallDatabaseReader(&NativeDatabaseReader::Instance());
        WorldBuild world;
        world.SetDatabases(&first.units, &first.terrain);
        MapHolder map = MapHolder(SettledLand());
        Host host;
        host.trigger = c.text;
        host.nest = [&] { EXPECT_EQ(world.SetDatabases(&second.units, &second.terrain), 0); };
        gHost = &host;
        LibraryRandom().SeedAtFirstDraw(kSeed);
        const UnitsArgs a = OuterUnitsArgs(map);
        world.MakeUnitsAndMines(map.grid(), a.width, a.height, a.wrapY, a.wrapX, a.cityCount, a.citySize,
                                a.citySizeSpread, a.entryChance, a.clusterCities, a.playerCount, Players().data(), 0,
                                a.flagFirstCities, a.markCities, a.markCount, a.makeCtfSpawns, a.ctfSpawnCount,
                                a.makeKothRegion, a.kothSquareCount, &kTable);
        gHost = nullptr;
        ASSERT_TRUE(host.nested);
        ASSERT_GT(wantLists.units.Count(), 20);
        EXPECT_TRUE(SameBytes(world.lists().units.records(), wantLists.units.records()));
        EXPECT_TRUE(SameBytes(world.lists().ctfSpawns.records(), wantLists.ctfSpawns.records()));
        EXPECT_TRUE(SameBytes(world.lists().kothRegion.records(), wantLists.kothRegion.records()));
    }
}

}  // namespace
}  // namespace tarnvale
