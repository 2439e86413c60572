// Fuzz target: AssignOwnersToCities on any map, any terrain database, any
// players and any host cities.
//
// Input: seed (u32), options (u8: bit 0 progress table, bit 1 a second call
// on the array the first call left, bit 2 replay the whole case with the
// progress table switched), the map (ReadWorldMap), the wrap flags (two raw
// slots, y first), the databases, the players, clusterCities and
// flagFirstCities (raw slots), then the host cities: a count (Num; negative
// kept, above 4096 folded: the host's array is the only bound) and a kind
// byte: kind 0 reads every city from the input, any other kind makes them
// with a small generator seeded from the input, so that long arrays cost few
// bytes. A city's x and y are each on the map, the previous city's (the same
// square), or any 32-bit value; its first-city byte is mostly 0, else any.
//
// After every call: the map and all six lists are unchanged; a refused map or
// a count of 0 or less leaves the array untouched, reports nothing and draws
// nothing; otherwise only owner, isFirstCity, size and entryId of each city
// may change: the owner to -1 or a player taking part, isFirstCity only to 1,
// size only to 100, entryId only to 0xFFFF, and a city left without an owner
// keeps all three. No player gets more than its quota (at least one). The
// progress log is the operation's thirteen reports.
#include <algorithm>
#include <cstring>

#include "FuzzKit.h"
#include "boundary/WorldBuild.h"

namespace tarnvale::fuzz {
namespace {

constexpr int32_t kMaxHostCities = 4096;

int32_t ReadCoordinate(Bytes& in, int32_t size, int32_t previous) {
    const uint8_t b = in.U8();
    if (b < 0xC0) return size >= 1 ? in.U16() % size : 0;
    if (b < 0xE0) return previous;
    return in.I32();
}

std::vector<CityRecord> ReadCities(Bytes& in, int32_t& count, int32_t width, int32_t height) {
    count = in.Num();
    if (count > kMaxHostCities) count %= kMaxHostCities + 1;
    std::vector<CityRecord> cities(static_cast<size_t>(std::max(count, 0)));
    const uint8_t kind = in.U8();
    uint32_t state = in.U32() | 1u;  // xorshift32 for generated cities
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const uint8_t presetShare = in.U8();  // generated cities: first-city chance in 256ths
    int32_t px = 0, py = 0;
    for (CityRecord& r : cities) {
        if (kind == 0) {
            r.hostId = in.I32();
            r.unitTypeId = in.I32();
            r.x = ReadCoordinate(in, width, px);
            r.y = ReadCoordinate(in, height, py);
            r.owner = in.I32();
            const uint8_t f = in.U8();
            r.isFirstCity = f < 0xE0 ? 0 : static_cast<uint8_t>(f & 0x1F);
            r.marked = in.U8();
            r.padding[0] = in.U8();
            r.padding[1] = in.U8();
            r.size = in.Num();
            r.entryId = in.Num();
        } else {
            r.hostId = static_cast<int32_t>(next());
            r.unitTypeId = static_cast<int32_t>(next() & 0xFFFF);
            r.x = width >= 1 ? static_cast<int32_t>(next() % static_cast<uint32_t>(width)) : 0;
            r.y = height >= 1 ? static_cast<int32_t>(next() % static_cast<uint32_t>(height)) : 0;
            r.owner = static_cast<int32_t>(next() % 5) - 1;
            r.isFirstCity = (next() & 0xFF) < presetShare ? 1 : 0;
            r.marked = static_cast<uint8_t>(next() & 1);
            r.padding[0] = 0x11;
            r.padding[1] = 0x22;
            r.size = static_cast<int32_t>(next() % 200);
            r.entryId = (next() & 1) ? 0xFFFF : static_cast<int32_t>(next() & 0xFFFF);
        }
        px = r.x;
        py = r.y;
    }
    return cities;
}

void CheckWriteBack(const std::vector<CityRecord>& before, const std::vector<CityRecord>& after,
                    const Players& players) {
    std::vector<int32_t> owned(players.records.size(), 0);
    for (size_t i = 0; i < after.size(); ++i) {
        const CityRecord& b = before[i];
        const CityRecord& a = after[i];
        const auto* bb = reinterpret_cast<const unsigned char*>(&b);
        const auto* ab = reinterpret_cast<const unsigned char*>(&a);
        FUZZ_CHECK(std::memcmp(bb, ab, 16) == 0, "hostId, unitTypeId, x and y are not written");
        FUZZ_CHECK(std::memcmp(bb + 21, ab + 21, 3) == 0, "marked and the padding are not written");
        FUZZ_CHECK(a.owner == kNoOwner || players.TakesPart(a.owner), "an owner is a player that takes part");
        if (a.owner == kNoOwner) {
            FUZZ_CHECK(a.isFirstCity == b.isFirstCity && a.size == b.size && a.entryId == b.entryId,
                       "a city without an owner keeps its fields");
            continue;
        }
        ++owned[a.owner];
        FUZZ_CHECK(a.isFirstCity == b.isFirstCity || a.isFirstCity == 1, "isFirstCity changes only to 1");
        FUZZ_CHECK(a.size == b.size || a.size == 100, "size changes only to 100");
        FUZZ_CHECK(a.entryId == b.entryId || a.entryId == 0xFFFF, "entryId changes only to none");
    }
    for (size_t p = 0; p < owned.size(); ++p) {
        FUZZ_CHECK(owned[p] <= std::max(players.records[p].cityQuota, 1),
                   "no player gets more than its quota (at least one)");
    }
}

const char* const kSteps[] = {"", "Defining Land Masses", "Refining Land Masses", "Positioning Units", "Clean Up"};

void CheckProgress() {
    const std::vector<ProgressEvent>& log = Log();
    struct Expected {
        char kind;
        const char* text;
        int32_t value;
    };
    const Expected expected[] = {
        {'T', "Assigning Cities", 0}, {'S', "", 0},  {'V', "", 0},   {'P', kSteps[0], 0}, {'S', "Assigning Owners", 0},
        {'V', "", 0},   {'P', kSteps[1], 0}, {'V', "", 333}, {'P', kSteps[2], 0},   {'V', "", 667},
        {'P', kSteps[3], 0}, {'P', kSteps[4], 0}, {'V', "", 1000},
    };
    FUZZ_CHECK(log.size() == sizeof(expected) / sizeof(expected[0]), "thirteen reports");
    for (size_t i = 0; i < log.size(); ++i) {
        FUZZ_CHECK(log[i].kind == expected[i].kind && log[i].text == expected[i].text &&
                       log[i].value == expected[i].value,
                   "the reports of the operation, in order");
    }
}

struct Outcome {
    std::vector<std::vector<CityRecord>> arrays;
};

Outcome RunCase(const uint8_t* data, size_t size, bool switchProgress) {
    Bytes in(data, size);
    const uint32_t seed = in.U32();
    const uint8_t options = in.U8();
    const bool withProgress = ((options & 1) != 0) != switchProgress;
    ResetLibrary(seed);
    WorldBuild world;
    HostGrid grid = ReadWorldMap(in, world);
    const std::vector<TerrainCode> map = grid.cells();
    const uint32_t wrapY = in.U32(), wrapX = in.U32();
    const Databases db = ReadDatabases(in);
    const Players players = ReadPlayers(in);
    const uint32_t clusterCities = in.U32(), flagFirstCities = in.U32();
    int32_t cityCount = 0;
    std::vector<CityRecord> cities = ReadCities(in, cityCount, grid.width(), grid.height());
    (void)world.SetDatabases(&db.units, &db.terrain);

    const int32_t resources = world.NumberOfResources();
    Outcome out;
    for (int call = 0; call < ((options & 2) ? 2 : 1); ++call) {
        const std::vector<CityRecord> before = cities;
        Log().clear();
        DrawWitness witness;
        world.AssignOwnersToCities(grid.grid(), grid.width(), grid.height(), wrapY, wrapX, cityCount, clusterCities,
                                   cities.empty() ? nullptr : cities.data(), flagFirstCities, players.count,
                                   players.data(), withProgress ? Reporter() : nullptr);
        FUZZ_CHECK(grid.cells() == map, "the map is only read");
        FUZZ_CHECK(world.NumberOfResources() == resources && world.NumberOfUnits() == 0 &&
                       world.NumberOfCTFSpawns() == 0 && world.NumberOfKothRegionSquares() == 0 &&
                       world.NumberOfRoads() == 0 && world.NumberOfMines() == 0,
                   "no list is touched");
        if (!withProgress) FUZZ_CHECK(Log().empty(), "no callback without a progress table");
        if (!grid.usable() || cityCount <= 0) {
            FUZZ_CHECK(SameRecords(cities, before), "nothing to do: the array is untouched");
            FUZZ_CHECK(Log().empty(), "nothing to do: no report");
            FUZZ_CHECK(witness.NothingDrawn(), "nothing to do: no draw");
        } else {
            CheckWriteBack(before, cities, players);
            if (withProgress) CheckProgress();
        }
        out.arrays.push_back(cities);
    }
    return out;
}

}  // namespace
}  // namespace tarnvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnvale::fuzz;
    const Outcome run = RunCase(data, size, false);
    if (size > 4 && (data[4] & 4)) {
        const Outcome replay = RunCase(data, size, true);
        FUZZ_CHECK(replay.arrays.size() == run.arrays.size(), "the same calls");
        for (size_t i = 0; i < run.arrays.size(); ++i) {
            FUZZ_CHECK(SameRecords(replay.arrays[i], run.arrays[i]), "the progress table changes no owner");
        }
    }
    return 0;
}
