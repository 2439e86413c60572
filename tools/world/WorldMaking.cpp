/*
 * Makes a World by running the world builder's operations on a map buffer held here, and can later
 * reassign the owners of its cities. Both entry points follow one order: give a new builder its
 * databases, seed the random source, set a capture on the observer, announce the operation, run
 * it, end the run and clear the capture. The capture reads local objects by reference, so it must
 * be gone before those objects are. Bad rules surface as InputError before the random source is
 * seeded.
 */
#include "boundary/LibraryRandom.h"
#include "tools/world/WorldMaking.h"

#include <iterator>
#include <memory>

#include "tools/world/ToolError.h"
#include "nativehost/MapHolder.h"
#include "nativehost/NativeDatabases.h"
#include "boundary/WorldBuild.h"
#include "settlement/SettlementSteps.h"
#include "terrain/MakeMapSteps.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::tool {

namespace {

// Record i belongs to player i, and the operations get the array as a bare pointer and count, so
// the order must stay that of the specs. Fields other than the two copied keep their
// PlayerRecord{} values.
std::vector<PlayerRecord> PlayerRecords(const std::vector<PlayerSpec>& players) {
    std::vector<PlayerRecord> records(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        records[i] = PlayerRecord{};
        records[i].excluded = players[i].excluded;
        records[i].cityQuota = players[i].cityQuota;
    }
    return records;
}

// The databases the host would pass, kept alive for the whole run.
struct Databases {
    NativeUnitDatabase units;
    NativeTerrainDatabase terrain;
};

// Fills the caller's db in place and hands the builder pointers to its members, so db has to stay
// put while the builder's operations run. Of the answers SetDatabases can give,
// kMissingTerrainCode is the one turned into an exception.
void SetDatabasesOrFail(WorldBuild& world, Databases& db, const Rules& rules) {
    db.units = rules.UnitDatabase();
    db.terrain = rules.TerrainDatabase();
    InstallDatabaseReader(&NativeDatabaseReader::Instance());  // the reader of the two objects above
    if (world.SetDatabases(&db.units, &db.terrain) == kMissingTerrainCode)
        throw InputError(MissingTerrainMessage(rules));
}

uint32_t Flag(bool on) { return on ? 1u : 0u; }

// An unresolved setting becomes nullopt, which keeps it distinct from a setting resolved to 0.
std::optional<int32_t> ValueOf(const tarnvale::ResolvedSetting& s) {
    return s.resolved ? std::optional<int32_t>(s.value) : std::nullopt;
}

// What MakeMap says it used, as the world file records it.
ResolvedSettings Resolved(const tarnvale::ResolvedSettings& r) {
    ResolvedSettings out;
    out.landPercent = ValueOf(r.landPercent);
    out.fragmentation = ValueOf(r.fragmentation);
    out.elevation = ValueOf(r.elevation);
    out.temperature = ValueOf(r.temperature);
    out.wetness = ValueOf(r.wetness);
    out.resourceLevel = ValueOf(r.resourceLevel);
    return out;
}

}  // namespace

// Runs the terrain code check on a bare table of codes and categories, with no builder and no
// databases, so rules can be refused before a run starts. The message is the one
// SetDatabasesOrFail gives.
void CheckRules(const Rules& rules) {
    TerrainTable terrain;
    for (const TerrainRule& t : rules.terrain) terrain.Add(t.code, t.category);
    if (CheckRequiredTerrainCodes(terrain) == kMissingTerrainCode) throw InputError(MissingTerrainMessage(rules));
}

World Generate(const GenerateRequest& q, const Rules& rules, RunObserver& observer) {
    auto builder = std::make_unique<WorldBuild>();
    Databases db;
    SetDatabasesOrFail(*builder, db, rules);
    // Seeded once for both operations. Nothing here seeds again before MakeUnitsAndMines, so
    // placing that call ahead of MakeMap would change the results for the same seed.
    LibraryRandom().SeedAtFirstDraw(q.seed);

    World world;
    world.width = q.width;
    world.height = q.height;
    world.wrapX = q.wrapX;
    world.wrapY = q.wrapY;
    world.seed = q.seed;
    world.makeMap = q.map;
    world.settle = q.settle;
    world.players = q.players;
    world.rules = rules;

    MapHolder map(q.width, q.height, 'S');
    std::vector<PlayerRecord> players = PlayerRecords(q.players);
    // The capture looks at the map and the builder's lists at the moment it is called, so it shows
    // an operation's work as far as it has got. It fills in the map, the result lists and the
    // players; seed, settings and rules keep their defaults in the shot.
    observer.SetCapture([&]() {
        World shot;
        shot.width = q.width;
        shot.height = q.height;
        shot.wrapX = q.wrapX;
        shot.wrapY = q.wrapY;
        shot.codes = map.RowMajor();
        const ResultLists& lists = builder->lists();
        shot.resources = lists.resources.records();
        shot.units = lists.units.records();
        shot.ctfSpawns = lists.ctfSpawns.records();
        shot.kothRegion = lists.kothRegion.records();
        shot.players = q.players;
        return shot;
    });

    const MapSettings& m = q.map;
    // The number of steps depends on whether resources are made, so it is worked out from the same
    // flag that goes into args.makeResources below.
    observer.BeginOperation(makemap_report::StepCount(m.makeResources));
    MakeMapArgs args;
    args.width = q.width;
    args.height = q.height;
    args.wrapY = Flag(q.wrapY);
    args.wrapX = Flag(q.wrapX);
    // Each setting travels as a random flag and a value, and the value is passed even when the
    // flag is set. What was really used comes back from MakeMap and is stored in world.resolved.
    args.randomLand = Flag(m.waterPercent.random);
    args.waterPercent = m.waterPercent.value;
    args.randomTemperature = Flag(m.temperature.random);
    args.temperature = m.temperature.value;
    args.randomFragmentation = Flag(m.fragmentation.random);
    args.fragmentation = m.fragmentation.value;
    args.randomWetness = Flag(m.wetness.random);
    args.wetness = m.wetness.value;
    args.randomElevation = Flag(m.elevation.random);
    args.elevation = m.elevation.value;
    args.randomResources = Flag(m.resourceLevel.random);
    args.resourceLevel = m.resourceLevel.value;
    args.makeResources = Flag(m.makeResources);
    world.resolved = Resolved(builder->MakeMap(map.grid(), args, observer.Reporter()));

    const SettleSettings& s = q.settle;
    observer.BeginOperation(static_cast<int>(std::size(units_report::kSteps)));
    // The arguments are positional, with wrapY ahead of wrapX. Both are plain uint32_t flags, so
    // the compiler would accept them swapped.
    builder->MakeUnitsAndMines(map.grid(), q.width, q.height, Flag(q.wrapY), Flag(q.wrapX), s.cityCount, s.citySize,
                               s.citySizeSpread, s.entryChance, Flag(s.clusterCities),
                               static_cast<int32_t>(players.size()), players.data(), 0, Flag(s.flagFirstCities),
                               Flag(s.markCities), s.markCount, Flag(s.makeCtfSpawns), s.ctfSpawnCount,
                               Flag(s.makeKothRegion), s.kothSquareCount, observer.Reporter());
    observer.EndRun();
    observer.SetCapture(nullptr);

    world.codes = map.RowMajor();
    const ResultLists& lists = builder->lists();
    world.resources = lists.resources.records();
    // Through the fetch, as a host reads them.
    world.units.assign(static_cast<size_t>(builder->NumberOfUnits()), UnitRecord{});
    // FetchUnits receives a pointer and no length, so the vector must already hold NumberOfUnits()
    // records.
    builder->FetchUnits(world.units.data());
    world.ctfSpawns = lists.ctfSpawns.records();
    world.kothRegion = lists.kothRegion.records();
    return world;
}

// The world is changed only after the operation has returned, so an exception from the databases
// or from the run leaves it as it was.
void Assign(World& world, const AssignSettings& settings, const std::vector<PlayerSpec>& playerSpecs,
            const Rules& rules, RunObserver& observer) {
    auto builder = std::make_unique<WorldBuild>();
    Databases db;
    SetDatabasesOrFail(*builder, db, rules);
    LibraryRandom().SeedAtFirstDraw(settings.seed);

    MapHolder map(world.width, world.height, 'S');
    // Replaces the initial fill with the world's own codes. The map is not read back afterwards,
    // so world.codes keeps its contents.
    map.SetRowMajor(world.codes);
    std::vector<PlayerRecord> players = PlayerRecords(playerSpecs);
    // City i stands for world.units[i]. The index is the link that the capture and the write-back
    // below both rely on.
    std::vector<CityRecord> cities(world.units.size());
    for (size_t i = 0; i < cities.size(); ++i) {
        const UnitRecord& u = world.units[i];
        CityRecord& c = cities[i];
        c = CityRecord{};
        c.hostId = u.hostId;
        c.unitTypeId = u.unitTypeId;
        c.x = u.x;
        c.y = u.y;
        c.owner = u.owner;
        // With resetFirstCities the operation starts from cities with no first-city flag;
        // otherwise the earlier flags go in.
        c.isFirstCity = settings.resetFirstCities ? 0 : u.isFirstCity;
        c.marked = u.marked;
        c.size = u.size;
        c.entryId = u.entryId;
    }
    // The shots start from this copy, so they also carry the map, resources and special squares,
    // with the four changing city fields laid over it from the live array.
    const World before = world;
    observer.SetCapture([&]() {
        World shot = before;
        for (size_t i = 0; i < cities.size(); ++i) {
            shot.units[i].owner = cities[i].owner;
            shot.units[i].isFirstCity = cities[i].isFirstCity;
            shot.units[i].size = cities[i].size;
            shot.units[i].entryId = cities[i].entryId;
        }
        shot.players = playerSpecs;
        return shot;
    });
    observer.BeginOperation(static_cast<int>(std::size(assign_report::kSteps)));
    builder->AssignOwnersToCities(map.grid(), world.width, world.height, Flag(world.wrapY), Flag(world.wrapX),
                                  static_cast<int32_t>(cities.size()), Flag(settings.clusterCities), cities.data(),
                                  Flag(settings.flagFirstCities), static_cast<int32_t>(players.size()),
                                  players.data(), observer.Reporter());
    observer.EndRun();
    observer.SetCapture(nullptr);

    for (size_t i = 0; i < cities.size(); ++i) {
        UnitRecord& u = world.units[i];
        u.owner = cities[i].owner;
        u.isFirstCity = cities[i].isFirstCity;
        u.size = cities[i].size;
        u.entryId = cities[i].entryId;
    }
    // Owner numbers index the player list, so the new list is stored together with the new owners.
    world.players = playerSpecs;
    world.assign = settings;
    world.rules = rules;
}

}  // namespace tarnvale::tool
