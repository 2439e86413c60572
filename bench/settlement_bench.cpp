// The settlement operations on maps made by MakeMap (every setting at 50,
// wrapping in x only), and the land-mass definition on its own.
//
//  - MakeUnitsAndMines: 1 000, 10 000 and 100 000 cities on 1024 and 4096
//    squares a side; without clustering, with clustering, and without
//    clustering but with capture-the-flag spawns and the king-of-the-hill
//    region. Eight players, each with a quota of cities / 200.
//  - AssignOwnersToCities: the cities MakeUnitsAndMines placed on the same
//    map, without and with clustering.
//  - DefineLandMasses: a fragmentation-100 map (and, for comparison, the
//    map at 50) at 256, 1024 and 4096 a side; on the largest the 65 532
//    land-mass numbers run out.
//
// Memory: B_per_sq is the operation's heap peak per map square (the
// settlement operations keep no grid of every square's land mass, so all of
// it is working memory); the host's map is not counted.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/BenchKit.h"
#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "boundary/ResultLists.h"
#include "vocabulary/RandomSource.h"
#include "ownership/DefineLandMasses.h"
#include "settlement/AssignOwnersToCities.h"
#include "settlement/MakeUnitsAndMines.h"

namespace tarnvale::bench {
namespace {

constexpr uint32_t kMapSeed = 20240601u;
constexpr uint32_t kSeed = 777u;
constexpr int32_t kPlayers = 8;
constexpr int32_t kCtfSpawns = 1000;
constexpr int32_t kKothSquares = 1000;

enum Mode : int { kSpread = 0, kClustered, kCtfKoth };

std::vector<PlayerRecord> Players(int32_t cities) {
    std::vector<PlayerRecord> players(static_cast<size_t>(kPlayers));
    for (PlayerRecord& p : players) {
        p = PlayerRecord{};
        p.cityQuota = cities / 200 > 0 ? cities / 200 : 1;
    }
    return players;
}

UnitsArgs UnitsArgsFor(const MapHolder& map, int32_t cities, int mode) {
    UnitsArgs a;
    a.width = map.width();
    a.height = map.height();
    a.wrapX = 1;
    a.wrapY = 0;
    a.cityCount = cities;
    a.citySize = 8;
    a.citySizeSpread = 25;
    a.entryChance = 50;
    a.clusterCities = mode == kClustered ? 1 : 0;
    a.playerCount = kPlayers;
    a.flagFirstCities = 1;
    a.makeCtfSpawns = mode == kCtfKoth ? 1 : 0;
    a.ctfSpawnCount = kCtfSpawns;
    a.makeKothRegion = mode == kCtfKoth ? 1 : 0;
    a.kothSquareCount = kKothSquares;
    return a;
}

// The timed calls: a progress table that only counts, and the bench's rules.
void PlaceUnits(MapHolder& map, const UnitsArgs& args, const std::vector<PlayerRecord>& players, ResultLists& lists) {
    MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), QuietProgress(), FixedRules(BenchCityTypes(), BenchTerrain())),
                               map.grid(), args, players.data(), SettlementListsOf(lists));
}

void AssignOwners(MapHolder& map, const AssignArgs& args, std::vector<CityRecord>& host,
                  const std::vector<PlayerRecord>& players) {
    AssignOwnersToCitiesOperation(NativeContext(LibraryRandom(), QuietProgress(), FixedRules({}, BenchTerrain())),
                                  map.grid(), args, host.data(), players.data());
}

// A settlement operation's measure: its heap peak per square of the map.
MeasureOptions SettlementMeasure(const MapHolder& map) {
    MeasureOptions options;
    options.squares = map.squares();
    return options;
}

void MakeUnitsAndMines(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const int32_t cities = static_cast<int32_t>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    MapHolder& map = CachedMap(DefaultMapArgs(side), kMapSeed);
    const UnitsArgs args = UnitsArgsFor(map, cities, mode);
    const std::vector<PlayerRecord> players = Players(cities);
    std::unique_ptr<ResultLists> lists;
    const MeasureOptions options = SettlementMeasure(map);
    const double seconds = RunMeasured(
        state, kSeed, [&] { lists = std::make_unique<ResultLists>(); },
        [&] {
            PlaceUnits(map, args, players, *lists);
        },
        options);
    state.counters["placed"] = static_cast<double>(lists->units.Count());
    if (lists->units.Count() > 0) state.counters["us_per_city"] = seconds * 1e6 / lists->units.Count();
}

// Arguments: side, cities, mode (0 no clustering, 1 clustering, 2 no
// clustering with capture-the-flag and king-of-the-hill).
BENCHMARK(MakeUnitsAndMines)
    ->ArgNames({"side", "cities", "mode"})
    ->ArgsProduct({{1024, 4096}, {1000, 10000, 100000}, {kSpread, kClustered, kCtfKoth}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Host cities made of the units MakeUnitsAndMines placed: no owner and no
// preset first city.
std::vector<CityRecord> CitiesOf(const std::vector<UnitRecord>& units) {
    std::vector<CityRecord> out;
    out.reserve(units.size());
    for (const UnitRecord& u : units) {
        CityRecord c{};
        c.hostId = 1000 + static_cast<int32_t>(out.size());
        c.unitTypeId = u.unitTypeId;
        c.x = u.x;
        c.y = u.y;
        c.owner = -1;
        c.size = u.size;
        c.entryId = u.entryId;
        out.push_back(c);
    }
    return out;
}

AssignArgs AssignArgsFor(const MapHolder& map, const std::vector<CityRecord>& cities, bool cluster) {
    AssignArgs args;
    args.width = map.width();
    args.height = map.height();
    args.wrapX = 1;
    args.wrapY = 0;
    args.cityCount = static_cast<int32_t>(cities.size());
    args.clusterCities = cluster ? 1 : 0;
    args.flagFirstCities = 1;
    args.playerCount = kPlayers;
    return args;
}

// The host's cities for AssignOwnersToCities: those MakeUnitsAndMines placed
// on the map.
const std::vector<CityRecord>& HostCities(MapHolder& map, int32_t cities) {
    static std::map<std::pair<const MapHolder*, int32_t>, std::vector<CityRecord>> made;
    std::vector<CityRecord>& out = made[{&map, cities}];
    if (out.empty()) {
        ResultLists lists;
        const std::vector<PlayerRecord> players = Players(cities);
        LibraryRandom().SeedAtFirstDraw(kSeed);
        MakeUnitsAndMinesOperation(NativeContext(LibraryRandom(), nullptr, FixedRules(BenchCityTypes(), BenchTerrain())),
                                   map.grid(), UnitsArgsFor(map, cities, kSpread), players.data(),
                                   SettlementListsOf(lists));
        out = CitiesOf(lists.units.records());
    }
    return out;
}

void AssignOwnersToCities(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const int32_t cities = static_cast<int32_t>(state.range(1));
    MapHolder& map = CachedMap(DefaultMapArgs(side), kMapSeed);
    const std::vector<CityRecord>& pristine = HostCities(map, cities);
    std::vector<CityRecord> host;
    const AssignArgs args = AssignArgsFor(map, pristine, state.range(2) != 0);
    const std::vector<PlayerRecord> players = Players(cities);
    const MeasureOptions options = SettlementMeasure(map);
    const double seconds = RunMeasured(
        state, kSeed, [&] { host = pristine; },
        [&] {
            AssignOwners(map, args, host, players);
        },
        options);
    state.counters["us_per_city"] = seconds * 1e6 / static_cast<double>(pristine.size());
}

// Arguments: side, cities, clustering (0 or 1).
BENCHMARK(AssignOwnersToCities)
    ->ArgNames({"side", "cities", "cluster"})
    ->ArgsProduct({{1024, 4096}, {1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// MakeUnitsAndMines and then AssignOwnersToCities on the cities it placed,
// as one run: a host that has the generator place its cities and later hands
// them out again.
void UnitsThenOwners(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const int32_t cities = static_cast<int32_t>(state.range(2));
    MakeMapArgs mapArgs = DefaultMapArgs(side);
    mapArgs.fragmentation = static_cast<int32_t>(state.range(1));
    MapHolder& map = CachedMap(mapArgs, kMapSeed);
    const UnitsArgs args = UnitsArgsFor(map, cities, kSpread);
    const std::vector<PlayerRecord> players = Players(cities);
    std::unique_ptr<ResultLists> lists;
    std::vector<CityRecord> host;
    const MeasureOptions options = SettlementMeasure(map);
    const double seconds = RunMeasured(
        state, kSeed, [&] { lists = std::make_unique<ResultLists>(); },
        [&] {
            PlaceUnits(map, args, players, *lists);
            host = CitiesOf(lists->units.records());
            AssignOwners(map, AssignArgsFor(map, host, false), host, players);
        },
        options);
    state.counters["us_per_city"] = seconds * 1e6 / static_cast<double>(cities);
}

// Arguments: side, fragmentation of the map, cities.
BENCHMARK(UnitsThenOwners)
    ->ArgNames({"side", "fragmentation", "cities"})
    ->ArgsProduct({{1024, 4096}, {100}, {1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void DefineLandMasses(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    MakeMapArgs mapArgs = DefaultMapArgs(side);
    mapArgs.fragmentation = static_cast<int32_t>(state.range(1));
    MapHolder& map = CachedMap(mapArgs, kMapSeed);
    const MapView view{map.grid(), map.width(), map.height(), true, false};
    const std::vector<CitySite> sites;
    std::unique_ptr<LandMassTable> table;
    std::unique_ptr<LandMassGrid> grid;
    size_t landMasses = 0;
    MeasureOptions options;  // the land-mass grid is made before the timed call
    options.squares = map.squares();
    const double seconds = RunMeasured(
        state, kSeed,
        [&] {
            table.reset();
            grid.reset();
            table = std::make_unique<LandMassTable>();
            grid = std::make_unique<LandMassGrid>(map.width(), map.height());
        },
        [&] {
            tarnvale::DefineLandMasses(*table, *grid, sites, view, BenchTerrain(), ChooseForms());
            landMasses = table->size();
        },
        options);
    state.counters["land_masses"] = static_cast<double>(landMasses);
    state.counters["ns_per_sq"] = seconds * 1e9 / static_cast<double>(map.squares());
}

// Arguments: side, fragmentation of the map.
BENCHMARK(DefineLandMasses)
    ->ArgNames({"side", "fragmentation"})
    ->ArgsProduct({{256, 1024, 4096}, {100, 50}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnvale::bench
