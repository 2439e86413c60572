/*
 * Decodes a stream of fuzz bytes into bounded arguments for the library (map sizes, databases,
 * players, finished maps) and encodes chosen values back into the same stream. The order of reads
 * is the input format, so a reader and its writer have to change together. Counts and sides above
 * the kit's limits are folded by modulo instead of being rejected, while negative counts and
 * unusable map sizes are passed on as read. Random state, installed databases and the progress log
 * outlive a single input; ResetLibrary puts them back to a known start.
 */
#include "FuzzKit.h"

#include "boundary/LibraryRandom.h"
#include "boundary/WorldBuild.h"

namespace tarnvale::fuzz {

// Does not return: abort ends the process at the first broken invariant, and stderr is unbuffered,
// so the message is out before that.
void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, file, line);
    std::abort();
}

namespace {

bool Usable(int32_t width, int32_t height) { return UsableMapSize(width, height); }

// Larger sides fold into 1 .. 64: small maps run fast, so most inputs get
// them; sides up to kMaxSide come from values that ask for them.
constexpr int32_t kFoldedSide = 64;
// A side of 1000, if above kMaxSide, becomes 1 + 999 % 64 = 40. Zero and negative sides would pass
// unchanged, which is why ReadMapSize tests the size first.
int32_t Fold(int32_t side) { return side <= kMaxSide ? side : 1 + (side - 1) % kFoldedSide; }

// The codes ReadCode picks from: the generator's twelve, then 0 and 0xFFFF.
constexpr TerrainCode kCodes[] = {code::kSea,   code::kCoast, code::kLand,  code::kHills, code::kMountains,
                                  code::kPeaks, code::kCold,  code::kHot,   code::kClump, code::kTrail,
                                  code::kTrail2, code::kBorder, 0,          0xFFFF};
constexpr int kCodeCount = sizeof(kCodes) / sizeof(kCodes[0]);

// A usual terrain table: the eleven codes the generator writes apart from
// its border, sea and coast not land, everything else land.
constexpr NativeTerrainType kUsualTerrain[] = {
    {code::kSea, 0},   {code::kCoast, 1}, {code::kLand, 2},  {code::kHills, 3},
    {code::kMountains, 3}, {code::kPeaks, 3}, {code::kCold, 2}, {code::kHot, 2},
    {code::kClump, 2}, {code::kTrail, 2}, {code::kTrail2, 2},
};

// Filled by the four callbacks below in the order of the calls; it grows until ResetLibrary clears
// it.
std::vector<ProgressEvent> gLog;
void TARNVALE_CALL OnTitle(const char* t) { gLog.push_back({'T', t, 0}); }
void TARNVALE_CALL OnStage(const char* t) { gLog.push_back({'S', t, 0}); }
void TARNVALE_CALL OnStep(const char* t) { gLog.push_back({'P', t, 0}); }
void TARNVALE_CALL OnValue(int32_t v) { gLog.push_back({'V', "", v}); }
const ProgressReporter kReporter = {OnTitle, OnStage, OnStep, OnValue};

}  // namespace

// Only usable sizes are folded. An unusable one keeps its values, so the library's handling of bad
// sizes is exercised too.
MapSize ReadMapSize(Bytes& in) {
    MapSize s{in.I32(), in.I32()};
    if (Usable(s.width, s.height)) s = MapSize{Fold(s.width), Fold(s.height)};
    return s;
}

void WriteMapSize(Writer& out, MapSize size) {
    out.I32(size.width);
    out.I32(size.height);
}

HostGrid::HostGrid(MapSize size) : size_(size) {
    if (!Usable(size.width, size.height) || size.width > kMaxSide || size.height > kMaxSide) return;
    map_ = MapHolder(size.width, size.height, 0xBEEF);  // junk in every square: the map maker must overwrite all of it
}

// Relies on the generator's codes being the first twelve of kCodes; the trailing 0 and 0xFFFF are
// left out on purpose.
bool IsGeneratorCode(TerrainCode c) {
    for (int i = 0; i < 12; ++i) {
        if (kCodes[i] == c) return true;
    }
    return false;
}

// Bytes below 0xF0 pick from kCodes, for example 31 % 14 = 3 gives kHills. The sixteen values from
// 0xF0 up announce a raw 16-bit code, which WriteDatabases uses to store any code exactly.
TerrainCode ReadCode(Bytes& in) {
    const uint8_t b = in.U8();
    return b < 0xF0 ? kCodes[b % kCodeCount] : in.U16();
}

Databases ReadDatabases(Bytes& in) {
    Databases db;
    const int unitTypes = in.U8() % 17;
    for (int i = 0; i < unitTypes; ++i) {
        NativeUnitType t;
        t.id = in.U16();
        t.isCity = in.U8();
        const int entries = in.U8() % 9;
        for (int e = 0; e < entries; ++e) t.entryIds.push_back(in.U16());
        db.units.unitTypes.push_back(t);
    }
    // Bit 0 asks for the usual table and the upper bits count the input's own types: 0x07 means 3
    // own types, then the usual table.
    const uint8_t terrain = in.U8();
    const int own = (terrain >> 1) % 17;  // types before the usual table: they win over it
    for (int i = 0; i < own; ++i) {
        NativeTerrainType t;
        t.code = ReadCode(in);
        const uint8_t c = in.U8();
        // Small values give categories 0 to 6, so both land and not land (0, 1, 5) come up often;
        // from 0xC0 a raw 32-bit category follows.
        t.category = c < 0xC0 ? c % 7 : in.I32();
        db.terrain.terrainTypes.push_back(t);
    }
    if (terrain & 1) {
        for (const NativeTerrainType& t : kUsualTerrain) db.terrain.terrainTypes.push_back(t);
    }
    return db;
}

// Round trips only within the reader's limits: 16 unit types, 8 entries each, 16 terrain types. A
// count of 17 would be read back as 0 and shift everything after it. The usual table must not be
// in db when usualTable is set, since the reader appends it itself.
void WriteDatabases(Writer& out, const Databases& db, bool usualTable) {
    out.U8(static_cast<uint8_t>(db.units.unitTypes.size()));
    for (const NativeUnitType& t : db.units.unitTypes) {
        out.U16(t.id);
        out.U8(t.isCity);
        out.U8(static_cast<uint8_t>(t.entryIds.size()));
        for (uint16_t e : t.entryIds) out.U16(e);
    }
    out.U8(static_cast<uint8_t>((db.terrain.terrainTypes.size() << 1) | (usualTable ? 1 : 0)));
    for (const NativeTerrainType& t : db.terrain.terrainTypes) {
        out.U8(0xF0);  // a raw code
        out.U16(t.code);
        out.U8(0xC0);  // a raw category
        out.I32(t.category);
    }
}

// A negative count stays negative and yields no records.
Players ReadPlayers(Bytes& in) {
    Players p;
    p.count = in.I32();
    if (p.count > kMaxPlayers) p.count %= kMaxPlayers + 1;
    for (int32_t i = 0; i < p.count; ++i) {
        PlayerRecord r{};
        const uint8_t e = in.U8();
        r.excluded = e >= 0xC0 ? e : 0;  // a quarter of the players stay out
        r.cityQuota = in.Num();
        // Nonzero patterns in the fields the library should not read, so that a dependence on them
        // is not hidden by zeros.
        for (uint8_t& b : r.unread1) b = 0xA5;
        for (uint8_t& b : r.unread2) b = 0x5A;
        p.records.push_back(r);
    }
    return p;
}

// Keeps only whether a player is excluded, not the exact nonzero value. The count has to equal the
// number of records, as the reader takes one record per counted player.
void WritePlayers(Writer& out, const Players& players) {
    out.I32(players.count);
    for (const PlayerRecord& r : players.records) {
        out.U8(r.excluded ? 0xC0 : 0);
        out.Num(r.cityQuota);
    }
}

int32_t ReadListCount(Bytes& in) {
    const int32_t n = in.Num();
    return n > kMaxListed ? n % (kMaxListed + 1) : n;
}

// Flags are read as whole 32-bit words, so nonzero values other than 1 are tried as well.
MakeMapArgs ReadMakeMapArgs(Bytes& in) {
    const MapSize size = ReadMapSize(in);
    MakeMapArgs a;
    a.width = size.width;
    a.height = size.height;
    a.wrapY = in.U32();
    a.wrapX = in.U32();
    a.randomLand = in.U32();
    a.waterPercent = in.Num();
    a.randomTemperature = in.U32();
    a.temperature = in.Num();
    a.randomFragmentation = in.U32();
    a.fragmentation = in.Num();
    a.randomWetness = in.U32();
    a.wetness = in.Num();
    a.randomElevation = in.U32();
    a.elevation = in.Num();
    a.randomResources = in.U32();
    a.resourceLevel = in.Num();
    a.reserved = in.U32();
    a.makeResources = in.U32();
    return a;
}

void WriteMakeMapArgs(Writer& out, const MakeMapArgs& a) {
    WriteMapSize(out, MapSize{a.width, a.height});
    out.U32(a.wrapY);
    out.U32(a.wrapX);
    out.U32(a.randomLand);
    out.Num(a.waterPercent);
    out.U32(a.randomTemperature);
    out.Num(a.temperature);
    out.U32(a.randomFragmentation);
    out.Num(a.fragmentation);
    out.U32(a.randomWetness);
    out.Num(a.wetness);
    out.U32(a.randomElevation);
    out.Num(a.elevation);
    out.U32(a.randomResources);
    out.Num(a.resourceLevel);
    out.U32(a.reserved);
    out.U32(a.makeResources);
}

// The size comes from the arguments, not from the grid, so the grid must have been built with the
// same width and height.
void CallMakeMap(WorldBuild& world, HostGrid& grid, const MakeMapArgs& a, const ProgressReporter* progress) {
    world.MakeMap(grid.grid(), a.width, a.height, a.wrapY, a.wrapX, a.randomLand, a.waterPercent,
                  a.randomTemperature, a.temperature, a.randomFragmentation, a.fragmentation, a.randomWetness,
                  a.wetness, a.randomElevation, a.elevation, a.randomResources, a.resourceLevel, a.reserved,
                  a.makeResources, progress);
}

// The first byte chooses the source: 0 runs the map maker, 1 repeats a short pattern, 2 fills with
// pseudo-random squares. The last two can produce maps the generator would not make.
HostGrid ReadWorldMap(Bytes& in, WorldBuild& world) {
    const uint8_t kind = in.U8() % 3;
    if (kind == 0) {
        const MakeMapArgs a = ReadMakeMapArgs(in);
        HostGrid grid(MapSize{a.width, a.height});
        CallMakeMap(world, grid, a, nullptr);
        return grid;
    }
    HostGrid grid(ReadMapSize(in));
    TerrainCode palette[8];
    const int colours = 1 + in.U8() % 8;
    for (int i = 0; i < colours; ++i) palette[i] = ReadCode(in);
    // Has to come before At(0, 0) is taken, since an unusable grid was given no map.
    if (!grid.usable()) return grid;
    const size_t squares = grid.cells().size();
    TerrainCode* cell = &grid.At(0, 0);
    if (kind == 1) {
        uint8_t run[256];
        const int length = 1 + in.U8();
        for (int i = 0; i < length; ++i) run[i] = in.U8();
        for (size_t i = 0; i < squares; ++i) cell[i] = palette[run[i % length] % colours];
    } else {
        // A zero state would stay zero under the shifts and paint the whole map with palette[0].
        uint32_t state = in.U32() | 1u;  // xorshift32; never 0
        for (size_t i = 0; i < squares; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            cell[i] = palette[state % colours];
        }
    }
    return grid;
}

void WriteMadeWorldMap(Writer& out, const MakeMapArgs& a) {
    out.U8(0);
    WriteMakeMapArgs(out, a);
}

const ProgressReporter* Reporter() { return &kReporter; }
std::vector<ProgressEvent>& Log() { return gLog; }

// Call before each input; otherwise draws, databases or events left by an earlier one would make a
// result impossible to reproduce from its bytes alone.
void ResetLibrary(uint32_t seed) {
    LibraryRandom().SeedAtFirstDraw(seed);
    InstallDatabaseReader(&NativeDatabaseReader::Instance());
    LibraryDatabases() = CurrentDatabases{};
    gLog.clear();
}

}  // namespace tarnvale::fuzz
