// Fuzz target: MakeUnitsAndMines on any map, any databases, any players and
// any arguments.
//
// Input: seed (u32), options (u8: bit 0 progress table, bit 1 a second call
// with its own arguments on the same map, bit 2 replay the whole case with the
// progress table switched), the map (ReadWorldMap), the wrap flags of the
// settlement calls (two raw slots, y first as the host passes them), the
// databases, the players, then each call's arguments: cityCount, citySize,
// citySizeSpread, entryChance (Num), clusterCities, arg13, flagFirstCities,
// markCities (raw slots), markCount (Num), makeCtfSpawns (slot),
// ctfSpawnCount (list count), makeKothRegion (slot), kothSquareCount (list
// count). The two list counts are the only bounded arguments: they ask for
// that many 8-byte records, so they are kept below 2^16 + 1.
//
// After every call: the map is unchanged; roads, mines and resources stay as
// they were; the units, spawns and region lists kept their records. A refused
// map, no city type or no city to place: no draw, no record (and for a
// refused map no report). Otherwise the new cities lie on the map, none on or
// next to another (the 3 x 3 block wrapping both ways), of a city type with
// one of its entries or none, size >= 1, the fixed fields -1, -1, 3; owners
// are -1 or a player taking part, no player has more than its quota (at least
// one), first cities are flagged only when asked and then once per player
// with cities; the marking step marks what it was asked; spawns lie on
// drawable squares off the cities; the region lists kothSquareCount + 1
// squares of the map. The fetch leaves the padding of every record alone.
#include <algorithm>
#include <cstring>

#include "vocabulary/MapLocation.h"
#include "FuzzKit.h"
#include "boundary/WorldBuild.h"

namespace tarnvale::fuzz {
namespace {

struct CallArgs {
    int32_t cityCount, citySize, citySizeSpread, entryChance;
    uint32_t clusterCities, arg13, flagFirstCities, markCities;
    int32_t markCount;
    uint32_t makeCtfSpawns;
    int32_t ctfSpawnCount;
    uint32_t makeKothRegion;
    int32_t kothSquareCount;
};

CallArgs ReadCallArgs(Bytes& in) {
    CallArgs a;
    a.cityCount = in.Num();
    a.citySize = in.Num();
    a.citySizeSpread = in.Num();
    a.entryChance = in.Num();
    a.clusterCities = in.U32();
    a.arg13 = in.U32();
    a.flagFirstCities = in.U32();
    a.markCities = in.U32();
    a.markCount = in.Num();
    a.makeCtfSpawns = in.U32();
    a.ctfSpawnCount = ReadListCount(in);
    a.makeKothRegion = in.U32();
    a.kothSquareCount = ReadListCount(in);
    return a;
}

struct Case {
    uint32_t wrapY, wrapX;
    Databases db;
    Players players;
};

struct Snapshot {
    std::vector<UnitRecord> units;
    std::vector<SquareRecord> spawns, region;
    std::vector<ResourceRecord> resources;
    explicit Snapshot(const WorldBuild& w)
        : units(w.lists().units.records()), spawns(w.lists().ctfSpawns.records()),
          region(w.lists().kothRegion.records()), resources(w.lists().resources.records()) {}
};


// The squares a random square may be drawn on along one axis.
struct Drawable {
    int32_t first, last;
};
Drawable DrawableRange(int32_t size, bool wrap) {
    if (wrap || size == 1) return {0, size - 1};
    if (size == 2) return {1, 1};
    return {1, size - 2};
}

bool CityTypeHas(const Databases& db, int32_t typeId, int32_t entryId, bool& typeFound) {
    typeFound = false;
    for (const NativeUnitType& t : db.units.unitTypes) {
        if (!t.isCity || t.id != typeId) continue;
        typeFound = true;
        if (entryId == 0xFFFF) return true;
        if (std::find(t.entryIds.begin(), t.entryIds.end(), entryId) != t.entryIds.end()) return true;
    }
    return false;
}

void CheckCities(const Case& c, const CallArgs& a, const HostGrid& grid, const std::vector<UnitRecord>& units,
                 size_t first) {
    const int32_t w = grid.width(), h = grid.height();
    const size_t placed = units.size() - first;
    FUZZ_CHECK(static_cast<int64_t>(placed) <= std::max(a.cityCount, 0), "no more cities than asked for");
    std::vector<int32_t> onSquare(static_cast<size_t>(w) * h, 0);
    std::vector<int32_t> owned(c.players.records.size(), 0), firsts(c.players.records.size(), 0);
    int64_t marked = 0;
    for (size_t i = first; i < units.size(); ++i) {
        const UnitRecord& r = units[i];
        FUZZ_CHECK(r.x >= 0 && r.x < w && r.y >= 0 && r.y < h, "a city lies on the map");
        ++onSquare[static_cast<size_t>(r.y) * w + r.x];
        bool typeFound;
        const bool entryOk = CityTypeHas(c.db, r.unitTypeId, r.entryId, typeFound);
        FUZZ_CHECK(typeFound, "a city is of a city type");
        FUZZ_CHECK(entryOk, "a city's entry is one of its type's, or none");
        FUZZ_CHECK(r.size >= 1, "a city's size is at least 1");
        FUZZ_CHECK(r.reservedA == -1 && r.hostId == -1 && r.reservedB == 3, "the fixed fields are -1, -1, 3");
        FUZZ_CHECK(r.marked <= 1 && r.isFirstCity <= 1, "the flags are 0 or 1");
        FUZZ_CHECK(r.owner == kNoOwner || c.players.TakesPart(r.owner), "an owner is a player that takes part");
        if (r.owner >= 0) ++owned[r.owner];
        if (r.isFirstCity) {
            FUZZ_CHECK(FlagSet(a.flagFirstCities), "first cities are flagged only when asked");
            FUZZ_CHECK(r.owner >= 0, "a first city has an owner");
            FUZZ_CHECK(r.size == 100 && r.entryId == 0xFFFF, "a first city has size 100 and no entry");
            ++firsts[r.owner];
        }
        marked += r.marked;
    }
    for (size_t p = 0; p < owned.size(); ++p) {
        const int32_t quota = c.players.records[p].cityQuota;
        FUZZ_CHECK(owned[p] <= std::max(quota, 1), "no player gets more than its quota (at least one)");
        if (FlagSet(a.flagFirstCities) && owned[p] > 0) FUZZ_CHECK(firsts[p] == 1, "one first city per player");
    }
    // Spacing: the distinct squares of each city's wrapped 3 x 3 block hold
    // that city alone.
    for (size_t i = first; i < units.size(); ++i) {
        const UnitRecord& r = units[i];
        size_t seen[9];
        int distinct = 0;
        int32_t around = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const size_t s = static_cast<size_t>(WrappedCoordinate(r.y + dy, h)) * w +
                                 static_cast<size_t>(WrappedCoordinate(r.x + dx, w));
                if (std::find(seen, seen + distinct, s) != seen + distinct) continue;
                seen[distinct++] = s;
                around += onSquare[s];
            }
        }
        FUZZ_CHECK(around == 1, "no two cities on the same or neighbouring squares");
    }
    // Marking.
    if (!FlagSet(a.markCities) || placed == 0 || a.markCount < 0) {
        FUZZ_CHECK(marked == 0, "nothing marked unless asked");
    } else if (a.markCount == 0 || static_cast<size_t>(a.markCount) > placed) {
        FUZZ_CHECK(marked >= 1 && static_cast<size_t>(marked) <= placed, "a drawn number of cities marked");
    } else {
        FUZZ_CHECK(marked == a.markCount, "markCount cities marked");
    }
}

void CheckSpecialSquares(const CallArgs& a, const HostGrid& grid, bool wrapX, bool wrapY,
                         const std::vector<UnitRecord>& units, size_t firstCity, const Snapshot& before,
                         const WorldBuild& world) {
    const int32_t w = grid.width(), h = grid.height();
    const std::vector<SquareRecord>& spawns = world.lists().ctfSpawns.records();
    const std::vector<SquareRecord>& region = world.lists().kothRegion.records();
    FUZZ_CHECK(SameRecords(spawns, before.spawns, before.spawns.size()), "earlier spawns are kept");
    FUZZ_CHECK(SameRecords(region, before.region, before.region.size()), "earlier region squares are kept");
    std::vector<uint8_t> city(static_cast<size_t>(w) * h, 0);
    for (size_t i = firstCity; i < units.size(); ++i) city[static_cast<size_t>(units[i].y) * w + units[i].x] = 1;
    const Drawable xs = DrawableRange(w, wrapX), ys = DrawableRange(h, wrapY);
    const size_t made = spawns.size() - before.spawns.size();
    if (FlagSet(a.makeCtfSpawns) && a.ctfSpawnCount > 0) {
        int64_t drawable = 0, free = 0;
        for (int32_t x = xs.first; x <= xs.last; ++x) {
            for (int32_t y = ys.first; y <= ys.last; ++y) {
                ++drawable;
                free += !city[static_cast<size_t>(y) * w + x];
            }
        }
        FUZZ_CHECK(static_cast<int64_t>(made) <= a.ctfSpawnCount, "no more spawns than asked for");
        // With at least one square in a hundred free, 10000 misses in a row
        // do not happen (0.99^10000 is about 2e-44): every spawn is made.
        if (free * 100 >= drawable) FUZZ_CHECK(static_cast<int64_t>(made) == a.ctfSpawnCount, "every spawn made");
        for (size_t i = before.spawns.size(); i < spawns.size(); ++i) {
            const SquareRecord& s = spawns[i];
            FUZZ_CHECK(s.x >= xs.first && s.x <= xs.last && s.y >= ys.first && s.y <= ys.last,
                       "a spawn lies on a square the draw can reach");
            FUZZ_CHECK(!city[static_cast<size_t>(s.y) * w + s.x], "a spawn is off the cities");
        }
    } else {
        FUZZ_CHECK(made == 0, "no spawns unless asked");
    }
    const size_t listed = region.size() - before.region.size();
    if (FlagSet(a.makeKothRegion) && a.kothSquareCount >= 0) {
        FUZZ_CHECK(static_cast<int64_t>(listed) == int64_t{a.kothSquareCount} + 1, "the region lists count + 1 squares");
        for (size_t i = before.region.size(); i < region.size(); ++i) {
            FUZZ_CHECK(region[i].x >= 0 && region[i].x < w && region[i].y >= 0 && region[i].y < h,
                       "a region square lies on the map");
        }
    } else {
        FUZZ_CHECK(listed == 0, "no region unless asked");
    }
}

void CheckFetch(const WorldBuild& world) {
    const int32_t n = world.NumberOfUnits();
    std::vector<unsigned char> buffer(static_cast<size_t>(n) * sizeof(UnitRecord) + 1, 0xAA);
    world.FetchUnits(buffer.data());
    FUZZ_CHECK(buffer.back() == 0xAA, "the fetch writes count records and no more");
    const std::vector<UnitRecord>& units = world.lists().units.records();
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char* out = buffer.data() + static_cast<size_t>(i) * sizeof(UnitRecord);
        const unsigned char* in = reinterpret_cast<const unsigned char*>(&units[i]);
        FUZZ_CHECK(out[18] == 0xAA && out[19] == 0xAA, "the fetch leaves the padding alone");
        FUZZ_CHECK(std::memcmp(out, in, 18) == 0 && std::memcmp(out + 20, in + 20, 20) == 0,
                   "the fetch copies every field");
    }
}

struct Outcome {
    std::vector<TerrainCode> map;
    std::vector<UnitRecord> units;
    std::vector<SquareRecord> spawns, region;
};

// Decodes and runs the whole input; `switchProgress` turns the progress
// table of the input's options the other way (the replay).
Outcome RunCase(const uint8_t* data, size_t size, bool switchProgress) {
    Bytes in(data, size);
    const uint32_t seed = in.U32();
    const uint8_t options = in.U8();
    const bool withProgress = ((options & 1) != 0) != switchProgress;
    ResetLibrary(seed);
    WorldBuild world;
    HostGrid grid = ReadWorldMap(in, world);
    const std::vector<TerrainCode> map = grid.cells();
    Case c;
    c.wrapY = in.U32();
    c.wrapX = in.U32();
    c.db = ReadDatabases(in);
    c.players = ReadPlayers(in);
    std::vector<CallArgs> calls{ReadCallArgs(in)};
    if (options & 2) calls.push_back(ReadCallArgs(in));
    const int32_t answer = world.SetDatabases(&c.db.units, &c.db.terrain);
    FUZZ_CHECK(answer == 0 || answer == 25, "SetDatabases answers 0 or 25");
    const bool wrapX = FlagSet(c.wrapX), wrapY = FlagSet(c.wrapY);
    bool anyCityType = false;
    for (const NativeUnitType& t : c.db.units.unitTypes) anyCityType = anyCityType || t.isCity;

    for (const CallArgs& a : calls) {
        const Snapshot before(world);
        Log().clear();
        DrawWitness witness;
        world.MakeUnitsAndMines(grid.grid(), grid.width(), grid.height(), c.wrapY, c.wrapX, a.cityCount, a.citySize,
                                a.citySizeSpread, a.entryChance, a.clusterCities, c.players.count, c.players.data(),
                                a.arg13, a.flagFirstCities, a.markCities, a.markCount, a.makeCtfSpawns,
                                a.ctfSpawnCount, a.makeKothRegion, a.kothSquareCount,
                                withProgress ? Reporter() : nullptr);
        FUZZ_CHECK(grid.cells() == map, "the map is only read");
        FUZZ_CHECK(world.NumberOfRoads() == 0 && world.NumberOfMines() == 0, "no roads, no mines");
        FUZZ_CHECK(SameRecords(world.lists().resources.records(), before.resources), "the resources are not touched");
        const std::vector<UnitRecord>& units = world.lists().units.records();
        FUZZ_CHECK(SameRecords(units, before.units, before.units.size()), "earlier units are kept");
        const std::vector<ProgressEvent>& log = Log();
        if (!withProgress) FUZZ_CHECK(log.empty(), "no callback without a progress table");
        const bool nothing = !grid.usable() || !anyCityType || a.cityCount <= 0;
        if (nothing) {
            FUZZ_CHECK(units.size() == before.units.size() &&
                           world.lists().ctfSpawns.records().size() == before.spawns.size() &&
                           world.lists().kothRegion.records().size() == before.region.size(),
                       "nothing to place: no record in any list");
            FUZZ_CHECK(witness.NothingDrawn(), "nothing to place: no draw");
            if (withProgress) FUZZ_CHECK(log.size() == (grid.usable() ? 4u : 0u), "nothing to place: four reports at most");
            continue;
        }
        if (withProgress) {
            FUZZ_CHECK(log.size() >= 4 && log[0].kind == 'T' && log[0].text == "Placing Units and Mines",
                       "the title comes first");
            const size_t n = log.size();
            FUZZ_CHECK(log[n - 3].kind == 'S' && log[n - 3].text == "Clean Up" && log[n - 2].kind == 'V' &&
                           log[n - 2].value == 1000 && log[n - 1].kind == 'P' && log[n - 1].text.empty(),
                       "the call ends with Clean Up");
            for (size_t i = 1; i < n; ++i) FUZZ_CHECK(log[i].kind != 'T', "one title");
        }
        CheckCities(c, a, grid, units, before.units.size());
        CheckSpecialSquares(a, grid, wrapX, wrapY, units, before.units.size(), before, world);
        CheckFetch(world);
    }
    return Outcome{map, world.lists().units.records(), world.lists().ctfSpawns.records(),
                   world.lists().kothRegion.records()};
}

}  // namespace
}  // namespace tarnvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnvale::fuzz;
    const Outcome run = RunCase(data, size, false);
    if (size > 4 && (data[4] & 4)) {
        const Outcome replay = RunCase(data, size, true);
        FUZZ_CHECK(replay.map == run.map, "the progress table changes no map");
        FUZZ_CHECK(SameRecords(replay.units, run.units) && SameRecords(replay.spawns, run.spawns) &&
                       SameRecords(replay.region, run.region),
                   "the progress table changes no record");
    }
    return 0;
}
