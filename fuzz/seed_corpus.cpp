// Writes the seed corpus of the fuzz targets into fuzz/corpus/{makemap,
// units,assign}/: every call of the expected-result files in
// tests/data/vectors (with their seeds, databases, players and cities), the
// argument sets of the map maker's golden digests, and a few cases at the
// edges (tiny, empty and overflowing maps, extreme counts, a map of border
// squares with sparse sea, a map too small for any spawn).
//
//   fuzz_seed_corpus SOURCE_DIR      rewrites the corpus in the source tree
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzKit.h"
#include "tests/support/NamedArgs.h"
#include "vocabulary/CityRecords.h"

using nlohmann::json;
using namespace tarnvale;
using namespace tarnvale::fuzz;

namespace {

using tarnvale::testing::MapArgs;

// Set once in main, before the first Save; every seed path is built from it.
std::filesystem::path gCorpus;

// Writes one seed as one file, creating the target's directory when needed. Binary mode keeps the
// bytes exactly as the Writer made them. An existing file of the same name is replaced, so a name
// must be unique within its target.
void Save(const char* target, const std::string& name, const Writer& w) {
    const std::filesystem::path dir = gCorpus / target;
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
}

// Reads through 64 bits and then narrows, so a vector may give a 32-bit slot either signed or
// unsigned: 4294967295 becomes -1 here, and a caller that casts back to uint32_t has 0xFFFFFFFF
// again. A missing key makes at() throw, which ends the run rather than writing a seed with a
// made-up value.
int32_t Arg(const json& a, const char* name) { return static_cast<int32_t>(a.at(name).get<int64_t>()); }

// Flags keep all 32 bits of the value in the vector and are not reduced to 0 or 1, because the
// targets read them as raw slots.
MakeMapArgs MakeMapArgsFrom(const json& a) {
    MakeMapArgs m;
    m.width = Arg(a, "width");
    m.height = Arg(a, "height");
    m.wrapY = static_cast<uint32_t>(Arg(a, "wrapY"));
    m.wrapX = static_cast<uint32_t>(Arg(a, "wrapX"));
    m.randomLand = static_cast<uint32_t>(Arg(a, "randomLand"));
    m.waterPercent = Arg(a, "waterPercent");
    m.randomTemperature = static_cast<uint32_t>(Arg(a, "randomTemperature"));
    m.temperature = Arg(a, "temperature");
    m.randomFragmentation = static_cast<uint32_t>(Arg(a, "randomFragmentation"));
    m.fragmentation = Arg(a, "fragmentation");
    m.randomWetness = static_cast<uint32_t>(Arg(a, "randomWetness"));
    m.wetness = Arg(a, "wetness");
    m.randomElevation = static_cast<uint32_t>(Arg(a, "randomElevation"));
    m.elevation = Arg(a, "elevation");
    m.randomResources = static_cast<uint32_t>(Arg(a, "randomResources"));
    m.resourceLevel = Arg(a, "resourceLevel");
    m.reserved = static_cast<uint32_t>(Arg(a, "reserved"));
    m.makeResources = static_cast<uint32_t>(Arg(a, "makeResources"));
    return m;
}

// Options byte of every seed: progress table on, replay with it off.
constexpr uint8_t kProgressAndReplay = 1 | 4;
// Bit 1 of the options byte. For makemap it makes the target read another set of arguments, so it
// must be set exactly when a second set is written.
constexpr uint8_t kSecondCall = 2;

// Must write in the order the makemap target reads: seed, options, then each call's arguments. One
// call gives an options byte of 5, two give 7. The target reads at most two sets, so callers pass
// no more than that.
void WriteMakeMapSeed(const std::string& name, uint32_t seed, const std::vector<MakeMapArgs>& calls) {
    Writer w;
    w.U32(seed);
    w.U8(kProgressAndReplay | (calls.size() > 1 ? kSecondCall : 0));
    for (const MakeMapArgs& a : calls) WriteMakeMapArgs(w, a);
    Save("makemap", name, w);
}

// Turns a vector's databases into the native ones. A null entry stands for a call without
// databases and gives two empty lists.
Databases VectorDatabases(const json& db) {
    Databases d;
    if (db.is_null()) return d;
    for (const json& u : db.at("units")) {
        NativeUnitType t;
        t.id = u.at("id").get<uint16_t>();
        t.isCity = u.at("isCity").get<uint8_t>();
        for (const json& e : u.at("entries")) t.entryIds.push_back(e.get<uint16_t>());
        d.units.unitTypes.push_back(t);
    }
    for (const json& t : db.at("terrain")) {
        // The code is the first character of a string. Going through unsigned char stops sign
        // extension: a byte of 0xC4 stays 0x00C4, where a signed char would give 0xFFC4.
        d.terrain.terrainTypes.push_back(
            {static_cast<uint16_t>(static_cast<unsigned char>(t.at("code").get<std::string>().at(0))),
             t.at("category").get<int32_t>()});
    }
    return d;
}

// The count comes from the call and not from the length of the list, since the host's count may be
// one that has no records behind it, such as a negative one. Fields the vector does not name stay
// zero.
Players VectorPlayers(const json& call, int32_t count) {
    Players p;
    p.count = count;
    for (const json& r : call.at("players")) {
        tarnvale::PlayerRecord rec{};
        rec.excluded = r.at("excluded").get<uint8_t>();
        rec.cityQuota = r.at("cityQuota").get<int32_t>();
        p.records.push_back(rec);
    }
    return p;
}

// The arguments of one units call that follow the map, databases and players. Edges and
// VectorUnitsCall fill it by position, so moving a field would silently change what their values
// mean.
struct UnitsCall {
    int32_t cityCount, citySize, citySizeSpread, entryChance;
    uint32_t clusterCities, arg13, flagFirstCities, markCities;
    int32_t markCount;
    uint32_t makeCtfSpawns;
    int32_t ctfSpawnCount;
    uint32_t makeKothRegion;
    int32_t kothSquareCount;
};

// Counts and settings go through Num, flags through U32. A city count of 60 takes one byte (76),
// while 65536 takes five: 0x80 and then the raw value. Changing the width or order of one field
// shifts everything after it.
void WriteUnitsCall(Writer& w, const UnitsCall& c) {
    w.Num(c.cityCount);
    w.Num(c.citySize);
    w.Num(c.citySizeSpread);
    w.Num(c.entryChance);
    w.U32(c.clusterCities);
    w.U32(c.arg13);
    w.U32(c.flagFirstCities);
    w.U32(c.markCities);
    w.Num(c.markCount);
    w.U32(c.makeCtfSpawns);
    w.Num(c.ctfSpawnCount);
    w.U32(c.makeKothRegion);
    w.Num(c.kothSquareCount);
}

UnitsCall VectorUnitsCall(const json& a) {
    return UnitsCall{Arg(a, "cityCount"),       Arg(a, "citySize"),       Arg(a, "citySizeSpread"),
                     Arg(a, "entryChance"),     static_cast<uint32_t>(Arg(a, "clusterCities")),
                     static_cast<uint32_t>(Arg(a, "arg13")), static_cast<uint32_t>(Arg(a, "flagFirstCities")),
                     static_cast<uint32_t>(Arg(a, "markCities")), Arg(a, "markCount"),
                     static_cast<uint32_t>(Arg(a, "makeCtfSpawns")), Arg(a, "ctfSpawnCount"),
                     static_cast<uint32_t>(Arg(a, "makeKothRegion")), Arg(a, "kothSquareCount")};
}

// A units seed on a map that MakeMap makes first.
void WriteUnitsSeed(const std::string& name, uint32_t seed, const MakeMapArgs& map, uint32_t wrapY, uint32_t wrapX,
                    const Databases& db, bool usualTable, const Players& players,
                    const std::vector<UnitsCall>& calls) {
    // The wrap flags written after the map belong to the settlement call, y first. They are
    // separate from those inside the map's arguments, so a seed can settle a map with other
    // wrapping than it was made with.
    Writer w;
    w.U32(seed);
    w.U8(kProgressAndReplay | (calls.size() > 1 ? kSecondCall : 0));
    WriteMadeWorldMap(w, map);
    w.U32(wrapY);
    w.U32(wrapX);
    WriteDatabases(w, db, usualTable);
    WritePlayers(w, players);
    for (const UnitsCall& c : calls) WriteUnitsCall(w, c);
    Save("units", name, w);
}

// The reverse of the kind 0 branch of ReadCities, field by field. Coordinates are sent raw because
// ReadCoordinate takes a smaller first byte as a position to fold onto the map or as the previous
// city's; only a first byte of 0xE0 or more lets -1 or INT32_MAX through unchanged.
void WriteCity(Writer& w, const tarnvale::CityRecord& c) {
    w.I32(c.hostId);
    w.I32(c.unitTypeId);
    w.U8(0xE0);  // x as a raw value
    w.I32(c.x);
    w.U8(0xE0);
    w.I32(c.y);
    w.I32(c.owner);
    // The reader turns a byte below 0xE0 into 0 and otherwise keeps the low five bits, so 3 is
    // written as 0xE3 and comes back as 3. Values 1 to 31 survive the trip.
    w.U8(c.isFirstCity ? static_cast<uint8_t>(0xE0 | (c.isFirstCity & 0x1F)) : 0);
    w.U8(c.marked);
    // The two padding bytes. They carry nothing from the record, but the reader takes both, so
    // leaving them out would shift size, entryId and every later city.
    w.U8(0);
    w.U8(0);
    w.Num(c.size);
    w.Num(c.entryId);
}

// Turns one vector file into seeds named after its stem. Assign seeds are saved while the calls
// are walked, on the map made most recently before them; units and makemap seeds wait until all
// calls are collected.
void FromVector(const std::filesystem::path& file) {
    std::ifstream f(file);
    const json v = json::parse(f);
    const std::string stem = file.stem().string();
    const uint32_t seed = v.at("seed").get<uint32_t>();
    const Databases db = VectorDatabases(v.at("databases"));
    std::vector<MakeMapArgs> maps;
    std::vector<UnitsCall> units;
    json unitsArgs, unitsCall;
    for (const json& call : v.at("calls")) {
        const std::string op = call.at("op").get<std::string>();
        if (op == "MakeMap") {
            maps.push_back(MakeMapArgsFrom(call.at("args")));
        } else if (op == "MakeUnitsAndMines") {
            units.push_back(VectorUnitsCall(call.at("args")));
            // The first units call supplies the wrap flags and players for the whole seed, since
            // the layout has room for them only once. The null json serves as the mark that no
            // such call was met yet.
            if (unitsArgs.is_null()) {
                unitsArgs = call.at("args");
                unitsCall = call;
            }
        } else if (op == "AssignOwnersToCities") {
            const json& a = call.at("args");
            Writer w;
            w.U32(seed);
            // Bit 1 stays clear: in the assign target it would repeat the call on the array the
            // first call left, without reading further arguments.
            w.U8(kProgressAndReplay);
            // Needs a MakeMap call earlier in the same vector, because back() on an empty list is
            // undefined.
            WriteMadeWorldMap(w, maps.back());
            w.U32(static_cast<uint32_t>(Arg(a, "wrapY")));
            w.U32(static_cast<uint32_t>(Arg(a, "wrapX")));
            WriteDatabases(w, db, false);
            WritePlayers(w, VectorPlayers(call, Arg(a, "playerCount")));
            w.U32(static_cast<uint32_t>(Arg(a, "clusterCities")));
            w.U32(static_cast<uint32_t>(Arg(a, "flagFirstCities")));
            // The reader makes this many cities whatever follows, so the count should agree with
            // the list below. Cities past the end of the input would decode from zero bytes, which
            // gives an owner of 0 and, through Num, a size of -16.
            w.Num(Arg(a, "cityCount"));
            w.U8(0);     // every city from the input
            w.U32(0);    // (generator seed, unused)
            w.U8(0);     // (first-city share, unused)
            for (const json& c : call.at("cities")) {
                tarnvale::CityRecord r{};
                r.hostId = Arg(c, "hostId");
                r.unitTypeId = Arg(c, "unitTypeId");
                r.x = Arg(c, "x");
                r.y = Arg(c, "y");
                r.owner = Arg(c, "owner");
                r.isFirstCity = static_cast<uint8_t>(Arg(c, "isFirstCity"));
                r.marked = static_cast<uint8_t>(Arg(c, "marked"));
                r.size = Arg(c, "size");
                r.entryId = Arg(c, "entryId");
                WriteCity(w, r);
            }
            Save("assign", stem, w);
        }
    }
    if (!units.empty()) {
        // The options byte has a single bit for a further call, so a seed holds two at most and
        // later ones are dropped.
        if (units.size() > 2) units.resize(2);
        WriteUnitsSeed(stem, seed, maps.back(), static_cast<uint32_t>(Arg(unitsArgs, "wrapY")),
                       static_cast<uint32_t>(Arg(unitsArgs, "wrapX")), db, false,
                       VectorPlayers(unitsCall, Arg(unitsArgs, "playerCount")), units);
    }
    // True only when every call in the file is MakeMap. Files that mix in other operations use
    // their maps inside the units or assign seeds instead.
    if (units.empty() && v.at("calls").size() == maps.size()) {
        if (maps.size() > 2) maps.resize(2);
        WriteMakeMapSeed(stem, seed, maps);
    }
}

// The argument sets of the map maker's golden digests, with their seeds.
void Goldens() {
    struct Golden {
        const char* name;
        uint32_t seed;
        MakeMapArgs args;
    };
    // Each seed number belongs to its arguments; changing either gives another map. By the count
    // CheckResources expects for a given level, 64 x 64 at level 50 makes 40 resources (4096 / 50
    // x 0.5 = 40.96, cut down), while 3 x 3 at level 90 makes none (0.16).
    const Golden goldens[] = {
        {"golden-middling-64x64-none", 101, MapArgs(64, 64).Water(60).Temperature(50).Fragmentation(50).Wetness(50)
            .Elevation(50).ResourceLevel(50).MakeResources()},
        {"golden-wide-96x40-wrapx", 102, MapArgs(96, 40).WrapX().Water(50).Temperature(30).Fragmentation(20)
            .Wetness(70).Elevation(80).ResourceLevel(80).MakeResources()},
        {"golden-tall-30x90-wrapy", 103, MapArgs(30, 90).WrapY().Water(40).Temperature(75).Fragmentation(90)
            .Wetness(20).Elevation(95).ResourceLevel(10).MakeResources()},
        {"golden-drawn-50x50-wrapxy", 104, MapArgs(50, 50).WrapX().WrapY().AllDrawn().MakeResources()},
        {"golden-drawn-no-resources", 105, MapArgs(40, 30).WrapX().AllDrawn()},
        {"golden-all-zero-48x48", 106, MapArgs(48, 48).MakeResources()},
        {"golden-all-hundred-48x48", 107, MapArgs(48, 48).WrapY().Water(100).Temperature(100).Fragmentation(100)
            .Wetness(100).Elevation(100).ResourceLevel(100).MakeResources()},
        {"golden-full-land-high-48x48", 108, MapArgs(48, 48).WrapX().WrapY().Temperature(100).Fragmentation(100)
            .Wetness(100).Elevation(100).ResourceLevel(100).MakeResources()},
        {"golden-cold-wet-ragged-60x40", 109, MapArgs(60, 40).Water(30).Fragmentation(100).Wetness(100)
            .MakeResources()},
        {"golden-hot-dry-blocky-60x40", 110, MapArgs(60, 40).WrapX().Water(35).Temperature(100).Elevation(100)
            .ResourceLevel(100).MakeResources()},
        {"golden-big-200x120-wrapx", 111, MapArgs(200, 120).WrapX().Water(45).Temperature(55).Fragmentation(73)
            .Wetness(45).Elevation(65).ResourceLevel(40).MakeResources()},
        {"golden-tiny-1x1", 112, MapArgs(1, 1).Water(50).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50)
            .ResourceLevel(50).MakeResources()},
        {"golden-tiny-2x5-wrapx", 113, MapArgs(2, 5).WrapX().Water(20).Temperature(50).Fragmentation(50).Wetness(50)
            .Elevation(50).ResourceLevel(50).MakeResources()},
        {"golden-tiny-3x3-wrapxy", 114, MapArgs(3, 3).WrapX().WrapY().Water(30).Temperature(40).Fragmentation(10)
            .Wetness(60).Elevation(70).ResourceLevel(90).MakeResources()},
        {"golden-strip-1x120-none", 115, MapArgs(1, 120).Water(20).Temperature(50).Fragmentation(50).Wetness(80)
            .Elevation(50).ResourceLevel(100).MakeResources()},
        {"golden-strip-1x120-wrapx", 116, MapArgs(1, 120).WrapX().Water(20).Temperature(50).Fragmentation(50)
            .Wetness(80).Elevation(50).ResourceLevel(100).MakeResources()},
    };
    for (const Golden& g : goldens) WriteMakeMapSeed(g.name, g.seed, {g.args});
}

// Cases at the edges of what the host can pass.
void Edges() {
    // Only the size changes from case to case below; the settings stay in the middle of their
    // range.
    MakeMapArgs settings = MapArgs(0, 0).Water(50).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50)
        .ResourceLevel(50).MakeResources();
    struct Size {
        const char* name;
        int32_t width, height;
    };
    // 512 is kMaxSide, the largest side kept without folding. 65536 x 65536 is 2^32 squares,
    // beyond int32, so it is refused although both sides are positive. The INT32_MIN pair has a
    // positive product, so only the check on the sides can refuse it.
    for (const Size& s : {Size{"edge-0x0", 0, 0}, Size{"edge-negative", -3, 7}, Size{"edge-1x1", 1, 1},
                          Size{"edge-2x2", 2, 2}, Size{"edge-3x3", 3, 3}, Size{"edge-512x512", 512, 512},
                          Size{"edge-area-overflow", 65536, 65536}, Size{"edge-min-int", INT32_MIN, INT32_MIN}}) {
        settings.width = s.width;
        settings.height = s.height;
        WriteMakeMapSeed(s.name, 7, {settings});
    }
    // Settings far outside 0..100 and flags with only upper bits.
    MakeMapArgs wild = MapArgs(40, 30).MakeResources();
    // 0x100 and 0xFF00 are nonzero as 32-bit slots but have a zero low byte, so testing the whole
    // slot and testing one byte give different answers.
    wild.wrapY = 0x100;
    wild.wrapX = 0xFF00;
    wild.randomLand = 0x100;
    wild.waterPercent = INT32_MIN;
    wild.temperature = INT32_MAX;
    wild.fragmentation = -5000;
    wild.wetness = 1000;
    wild.elevation = -1;
    wild.randomResources = 0x200;
    // One past the top of the range, as elevation is one below the bottom. Clamped in the makemap
    // target turns it into 100, so where the level counts as given each resource must have the
    // value 250.
    wild.resourceLevel = 101;
    WriteMakeMapSeed("edge-wild-settings", 8, {wild});

    Databases db;
    // One type with two entries, and one with an empty entry list and a city byte that is nonzero
    // without being 1. The terrain list stays empty; the seeds below pass true for the usual table
    // instead.
    db.units.unitTypes.push_back(NativeUnitType{20, 1, {1025, 1026}});
    db.units.unitTypes.push_back(NativeUnitType{21, 255, {}});
    Players four;
    four.count = 4;
    // One ordinary quota, two below one and the largest possible. The assign target allows
    // max(quota, 1) cities, so the players with -1 and 0 may still get one each.
    for (int32_t q : {3, -1, 0, INT32_MAX}) {
        tarnvale::PlayerRecord r{};
        r.cityQuota = q;
        four.records.push_back(r);
    }
    // 32 x 24 squares, so the last square is (31, 23); the odd host cities at the end rely on this
    // size.
    const MakeMapArgs map = MapArgs(32, 24).Water(50).Temperature(50).Fragmentation(40).Wetness(50).Elevation(50)
        .ResourceLevel(50);
    // The spawn and region counts stop at kMaxListed because each of those records takes memory;
    // the other counts and settings can go to INT32_MAX.
    WriteUnitsSeed("edge-extreme-counts", 9, map, 0, 0, db, true, four,
                   {UnitsCall{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1, 0, 1, 1, INT32_MAX, 1, kMaxListed, 1,
                              kMaxListed}});
    // Both wrap flags are on for the call although the map's own arguments do not ask for
    // wrapping.
    WriteUnitsSeed("edge-negative-counts", 10, map, 1, 1, db, true, four,
                   {UnitsCall{-5, -10, -300, -1, 0, 0, 1, 1, -1, 1, -1, 1, -1}});
    Players none;
    // A negative count has no records, so data() answers null and the call meets both at once.
    none.count = -7;
    WriteUnitsSeed("edge-no-players", 11, map, 0, 1, db, true, none,
                   {UnitsCall{40, 10, 20, 50, 0, 0, 1, 1, 0, 1, 3, 1, 8}});
    Players excluded;
    // The most players one call may have, none of whom takes part. Their quotas run through -1, 0,
    // 1, 2 and 3, which must make no difference while all are excluded.
    excluded.count = kMaxPlayers;
    for (int i = 0; i < kMaxPlayers; ++i) {
        tarnvale::PlayerRecord r{};
        r.excluded = 1;
        r.cityQuota = i % 5 - 1;
        excluded.records.push_back(r);
    }
    WriteUnitsSeed("edge-all-excluded", 12, map, 0, 0, db, true, excluded,
                   {UnitsCall{60, 10, 20, 50, 1, 0, 1, 1, 5, 0, 0, 0, 0}});

    // A 3 x 3 map that does not wrap: the city takes the only square a spawn
    // can be drawn on.
    Writer tiny;
    // Written by hand because WriteUnitsSeed can only describe a map made by MakeMap. After the
    // kind and size come the palette length less one, its codes, the run length less one, and one
    // palette choice per place in the run.
    tiny.U32(13);
    tiny.U8(kProgressAndReplay);
    tiny.U8(1);                       // a pattern map
    WriteMapSize(tiny, MapSize{3, 3});
    tiny.U8(0);                       // one colour
    tiny.U8(2);                       // plain land
    tiny.U8(0);                       // a run of one
    tiny.U8(0);
    tiny.U32(0);
    tiny.U32(0);
    WriteDatabases(tiny, db, true);
    WritePlayers(tiny, four);
    // Asks for 4 spawns and 30 region squares on a map of 9 squares, so neither request can be met
    // with distinct squares.
    WriteUnitsCall(tiny, UnitsCall{5, 10, 0, 50, 0, 0, 0, 0, 0, 1, 4, 1, 30});
    Save("units", "edge-3x3-no-spawn-square", tiny);

    // Border squares with one sea square in 256: on a 509 x 508 map a
    // diagonal sea walk visits every square, round and round.
    Writer border;
    // 509 and 508 have no common factor, so a diagonal walk returns to its start only after 509 x
    // 508 = 258572 steps, having met every square. Both sides stay under kMaxSide; a folded side
    // would lose this property.
    border.U32(14);
    border.U8(kProgressAndReplay);
    border.U8(1);
    WriteMapSize(border, MapSize{509, 508});
    border.U8(1);                     // two colours
    border.U8(11);                    // E
    border.U8(0);                     // S
    border.U8(255);                   // a run of 256: one S, 255 E
    // Choice 1 is the second palette code, S; the 255 zeros after it choose E. Repeated over
    // 258572 squares, this puts sea on every 256th, 1011 in all, starting with the first.
    border.U8(1);
    for (int i = 1; i < 256; ++i) border.U8(0);
    // Both directions must wrap, or the diagonal walk would end at an edge.
    border.U32(1);
    border.U32(1);
    WriteDatabases(border, db, true);
    WritePlayers(border, four);
    WriteUnitsCall(border, UnitsCall{50, 10, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Save("units", "edge-border-map-sparse-sea", border);

    // Host cities off the map, on one square, presets and marked bytes.
    Writer odd;
    odd.U32(15);
    odd.U8(kProgressAndReplay);
    WriteMadeWorldMap(odd, map);
    odd.U32(0);
    odd.U32(0);
    WriteDatabases(odd, db, true);
    WritePlayers(odd, four);
    odd.U32(1);  // clustered
    odd.U32(0);
    // Cities 2 and 3 share the map's last square, and cities 1, 4 and 5 lie off the map. The y of
    // city 5 is 65548 = 65536 + 12, which would coincide with city 6 at (12, 12) if it were cut to
    // 16 bits. First-city 3 and marked 255 are nonzero bytes other than 1.
    const tarnvale::CityRecord cities[] = {
        {1, 20, -1, 5, 3, 0, 1, {0, 0}, 10, 0xFFFF},      {2, 20, 31, 23, 0, 1, 0, {0, 0}, 10, 1025},
        {3, 20, 31, 23, -1, 0, 0, {0, 0}, -4, 7},         {4, 21, INT32_MAX, INT32_MIN, 2, 3, 1, {0, 0}, 0, 0},
        {5, 21, 12, 65548, -1, 0, 0, {0, 0}, 50, 0xFFFF}, {6, 21, 12, 12, 1, 0, 255, {0, 0}, 1, 2},
    };
    // ReadCities takes the count, the kind, the generator seed and the first-city share before any
    // city. The last two are unused for kind 0 but must still be present.
    odd.Num(static_cast<int32_t>(sizeof(cities) / sizeof(cities[0])));
    odd.U8(0);
    odd.U32(0);
    odd.U8(0);
    for (const tarnvale::CityRecord& c : cities) WriteCity(odd, c);
    Save("assign", "edge-odd-host-cities", odd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus SOURCE_DIR\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    // Must come before FromVector, Goldens and Edges, which all save below this path.
    gCorpus = source / "fuzz" / "corpus";
    // Clears the old corpus so that seeds of removed or renamed cases do not linger. Anything else
    // kept in that directory goes with it.
    std::filesystem::remove_all(gCorpus);
    // The directory must exist, or the iterator throws. The order of the files does not matter,
    // since each one's seeds carry its own stem.
    for (const auto& entry : std::filesystem::directory_iterator(source / "tests" / "data" / "vectors")) {
        if (entry.path().extension() == ".json") FromVector(entry.path());
    }
    Goldens();
    Edges();
    std::printf("seed corpus written to %s\n", gCorpus.string().c_str());
    return 0;
}
