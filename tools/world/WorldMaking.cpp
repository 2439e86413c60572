#include "tools/world/WorldMaking.h"

#include <memory>

#include "tools/world/ToolError.h"
#include "nativehost/NativeDatabases.h"
#include "boundary/WorldBuild.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::tool {

namespace {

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

void SetDatabasesOrFail(WorldBuild& world, Databases& db, const Rules& rules) {
    db.units = rules.UnitDatabase();
    db.terrain = rules.TerrainDatabase();
    InstallDatabaseReader(&NativeDatabaseReader::Instance());  // the reader of the two objects above
    if (world.SetDatabases(&db.units, &db.terrain) == kMissingTerrainCode)
        throw InputError(MissingTerrainMessage(rules));
}

uint32_t Flag(bool on) { return on ? 1u : 0u; }

}  // namespace

World Generate(const GenerateRequest& q, const Rules& rules, RunObserver& observer) {
    auto builder = std::make_unique<WorldBuild>();
    Databases db;
    SetDatabasesOrFail(*builder, db, rules);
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

    HostMap map(q.width, q.height, 'S');
    std::vector<PlayerRecord> players = PlayerRecords(q.players);
    observer.SetCapture([&]() {
        World shot;
        shot.width = q.width;
        shot.height = q.height;
        shot.wrapX = q.wrapX;
        shot.wrapY = q.wrapY;
        map.ToRows(shot.codes);
        const ResultLists& lists = builder->lists();
        shot.resources = lists.resources.records();
        shot.units = lists.units.records();
        shot.ctfSpawns = lists.ctfSpawns.records();
        shot.kothRegion = lists.kothRegion.records();
        shot.players = q.players;
        return shot;
    });

    const MapSettings& m = q.map;
    observer.BeginOperation(m.makeResources ? 6 : 5);
    builder->MakeMap(map.grid(), q.width, q.height, Flag(q.wrapY), Flag(q.wrapX), Flag(m.waterPercent.random),
                     m.waterPercent.value, Flag(m.temperature.random), m.temperature.value,
                     Flag(m.fragmentation.random), m.fragmentation.value, Flag(m.wetness.random), m.wetness.value,
                     Flag(m.elevation.random), m.elevation.value, Flag(m.resourceLevel.random),
                     m.resourceLevel.value, 0, Flag(m.makeResources), observer.Reporter());

    const SettleSettings& s = q.settle;
    observer.BeginOperation(6);
    builder->MakeUnitsAndMines(map.grid(), q.width, q.height, Flag(q.wrapY), Flag(q.wrapX), s.cityCount, s.citySize,
                               s.citySizeSpread, s.entryChance, Flag(s.clusterCities),
                               static_cast<int32_t>(players.size()), players.data(), 0, Flag(s.flagFirstCities),
                               Flag(s.markCities), s.markCount, Flag(s.makeCtfSpawns), s.ctfSpawnCount,
                               Flag(s.makeKothRegion), s.kothSquareCount, observer.Reporter());
    observer.EndRun();
    observer.SetCapture(nullptr);

    map.ToRows(world.codes);
    const ResultLists& lists = builder->lists();
    world.resources = lists.resources.records();
    // Through the fetch, as a host reads them.
    world.units.assign(static_cast<size_t>(builder->NumberOfUnits()), UnitRecord{});
    builder->FetchUnits(world.units.data());
    world.ctfSpawns = lists.ctfSpawns.records();
    world.kothRegion = lists.kothRegion.records();
    world.resolved = ResolveSettings(q.map, q.seed, observer);
    return world;
}

void Assign(World& world, const AssignSettings& settings, const std::vector<PlayerSpec>& playerSpecs,
            const Rules& rules, RunObserver& observer) {
    auto builder = std::make_unique<WorldBuild>();
    Databases db;
    SetDatabasesOrFail(*builder, db, rules);
    LibraryRandom().SeedAtFirstDraw(settings.seed);

    HostMap map(world.width, world.height, 'S');
    map.FromRows(world.codes);
    std::vector<PlayerRecord> players = PlayerRecords(playerSpecs);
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
        c.isFirstCity = settings.resetFirstCities ? 0 : u.isFirstCity;
        c.marked = u.marked;
        c.size = u.size;
        c.entryId = u.entryId;
    }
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
    observer.BeginOperation(4);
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
    world.players = playerSpecs;
    world.assign = settings;
    world.rules = rules;
}

ResolvedSettings ResolveSettings(const MapSettings& m, uint32_t seed, const RunObserver& observer) {
    // Where each setting is resolved, as a word index of the random sequence:
    // the land share and then the fragmentation right after the first step;
    // the elevation as the last draw before "Elevated Terrain"; temperature,
    // then wetness, right after "Hot and Cold Terrain"; the resource level
    // right after "Resources....". A setting that is not random takes no draw.
    struct Wanted {
        std::optional<int32_t>* out;
        const Setting* setting;
        int64_t word;  // -1: that step was not reached
        uint32_t range;
    };
    ResolvedSettings r;
    const int64_t start = observer.WordsAtStep("Determining Terrain Types");
    const int64_t elevated = observer.WordsAtStep("Elevated Terrain");
    const int64_t climate = observer.WordsAtStep("Hot and Cold Terrain");
    const int64_t resources = observer.WordsAtStep("Resources....");
    const auto after = [](int64_t at, int64_t offset) { return at < 0 ? -1 : at + offset; };
    std::vector<Wanted> wanted = {
        {&r.landPercent, &m.waterPercent, start, 100},
        {&r.fragmentation, &m.fragmentation, after(start, m.waterPercent.random ? 1 : 0), 100},
        {&r.elevation, &m.elevation, after(elevated, -1), 100},
        {&r.temperature, &m.temperature, climate, 100},
        {&r.wetness, &m.wetness, after(climate, m.temperature.random ? 1 : 0), 100},
        {&r.resourceLevel, &m.resourceLevel, resources, 101},
    };
    // Given settings are known once their stage ran.
    const int64_t reached[] = {start, start, elevated, climate, climate, resources};
    int64_t lastWord = -1;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (reached[i] < 0) wanted[i].word = -1;
        if (!wanted[i].setting->random) {
            if (reached[i] >= 0) *wanted[i].out = wanted[i].setting->value;
            wanted[i].word = -1;
        } else if (wanted[i].word > lastWord) {
            lastWord = wanted[i].word;
        }
    }
    if (r.landPercent && !m.waterPercent.random) *r.landPercent = 100 - m.waterPercent.value;
    if (lastWord >= 0) {
        // Replays the sequence of this seed up to the last word needed.
        RandomSource replay;
        replay.SeedAtFirstDraw(seed);
        for (int64_t w = 0; w <= lastWord; ++w) {
            const uint32_t word = replay.NextWord();
            for (const Wanted& want : wanted) {
                if (want.word == w) *want.out = static_cast<int32_t>(word % want.range);
            }
        }
    }
    return r;
}

}  // namespace tarnvale::tool
