// What the fuzz targets share: reading the fuzzer's bytes as arguments, the
// host's side of a call (a map, databases, players, a progress log), and the
// checks that stop the run on the first broken invariant.
//
// Every value is read little-endian from the input; past its end every read
// gives 0, so any input, even an empty one, decodes to a complete case. The
// Writer does the reverse, for the seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/MapHolder.h"
#include "nativehost/NativeDatabases.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"
#include "vocabulary/PlayerRecord.h"
#include "terrain/MakeMap.h"

namespace tarnvale {
class WorldBuild;
}

namespace tarnvale::fuzz {

// Stops the run with a message; libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what, const char* file, int line);
#define FUZZ_CHECK(condition, what)                                   \
    do {                                                              \
        if (!(condition)) ::tarnvale::fuzz::Fail(what, __FILE__, __LINE__); \
    } while (0)

// Largest map side the targets allocate: 512 x 512 squares (512 KiB of codes).
constexpr int32_t kMaxSide = 512;
// Longest lists the targets ask for (spawns, region squares): each record
// costs 8 bytes, so a count up to INT32_MAX would only measure the memory.
constexpr int32_t kMaxListed = 1 << 16;
// Most players in one call.
constexpr int32_t kMaxPlayers = 64;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Mostly small: a first byte below 0x80 gives byte - 16 (-16 .. 111);
    // any other first byte is followed by the raw 32-bit value.
    int32_t Num() {
        const uint8_t b = U8();
        return b < 0x80 ? static_cast<int32_t>(b) - 16 : I32();
    }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class Writer {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Num(int32_t v) {
        if (v >= -16 && v <= 111) {
            U8(static_cast<uint8_t>(v + 16));
        } else {
            U8(0x80);
            I32(v);
        }
    }
    std::vector<uint8_t> bytes;
};

// A map size as the host may pass it. Sides up to kMaxSide are kept; a
// usable map (both sides >= 1, area within int32) with a larger side has
// that side folded into 1 .. 64; sizes the operations must refuse
// (a side below 1, an area beyond int32) are kept whatever they are, since
// no map is allocated for them.
struct MapSize {
    int32_t width;
    int32_t height;
};
MapSize ReadMapSize(Bytes& in);
void WriteMapSize(Writer& out, MapSize size);

// The host's map at the size the input asked for: a MapHolder of that size,
// or no memory at all for a size the operations must refuse (grid() is null,
// so any access would crash); width() and height() answer the size as asked.
class HostGrid {
public:
    explicit HostGrid(MapSize size);
    TerrainGrid grid() { return map_.grid(); }
    bool usable() const { return !map_.empty(); }
    int32_t width() const { return size_.width; }
    int32_t height() const { return size_.height; }
    TerrainCode& At(int32_t x, int32_t y) { return map_.At(x, y); }
    const std::vector<TerrainCode>& cells() const { return map_.cells(); }

private:
    MapSize size_;
    MapHolder map_;
};

// The arguments of MakeMap after the map: its size, then the sixteen flags
// and settings in the host's order (flags as raw 32-bit slots, settings
// mostly small, see Bytes::Num).
MakeMapArgs ReadMakeMapArgs(Bytes& in);
void WriteMakeMapArgs(Writer& out, const MakeMapArgs& a);
void CallMakeMap(WorldBuild& world, HostGrid& grid, const MakeMapArgs& a, const ProgressReporter* progress);

// The map a settlement call works on, one of three kinds (first byte):
//   0  made by MakeMap with arguments from the input (its size included);
//   1  a pattern: a palette of 1 to 8 codes (ReadCode) and a run of 1 to 256
//      palette choices repeated over the squares, column by column;
//   2  the palette scattered by a small generator seeded from the input.
// The map of kind 0 is made with the world builder and the library's
// generator, as a host would make it before settling.
HostGrid ReadWorldMap(Bytes& in, WorldBuild& world);
void WriteMadeWorldMap(Writer& out, const MakeMapArgs& a);

// Every code the map maker writes.
bool IsGeneratorCode(TerrainCode c);

// A terrain code: mostly one of the generator's codes (border included), now
// and then any 16-bit value.
TerrainCode ReadCode(Bytes& in);

// Native host databases: unit types (any ids, any city bytes, entry lists of
// 0 to 8 entries) and terrain types (known, unknown and duplicate codes, any
// category; optionally followed by a usual table of the eleven codes).
struct Databases {
    NativeUnitDatabase units;
    NativeTerrainDatabase terrain;
};
Databases ReadDatabases(Bytes& in);
void WriteDatabases(Writer& out, const Databases& db, bool usualTable);

// The players: a count as the host passes it (negative kept, above 64
// folded) and that many records (none for a negative count).
struct Players {
    int32_t count = 0;
    std::vector<PlayerRecord> records;
    const PlayerRecord* data() const { return records.empty() ? nullptr : records.data(); }
    // A player that takes part: 0 <= p < count and not excluded.
    bool TakesPart(int32_t p) const {
        return p >= 0 && p < static_cast<int32_t>(records.size()) && records[p].excluded == 0;
    }
};
Players ReadPlayers(Bytes& in);
void WritePlayers(Writer& out, const Players& players);

// A list count: values above kMaxListed fold into 0 .. kMaxListed;
// negative values are kept.
int32_t ReadListCount(Bytes& in);

// True when the first `count` records of a and b are the same bytes.
template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b, size_t count) {
    if (a.size() < count || b.size() < count) return false;
    return count == 0 || std::memcmp(a.data(), b.data(), count * sizeof(Record)) == 0;
}
template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
    return a.size() == b.size() && SameRecords(a, b, a.size());
}

// The progress log of the current call.
struct ProgressEvent {
    char kind;  // 'T' title, 'S' stage, 'P' step, 'V' value
    std::string text;
    int32_t value;
};
const ProgressReporter* Reporter();
std::vector<ProgressEvent>& Log();

// A fresh library state whose first draw seeds with `seed`, with the native
// database reader and no current databases.
void ResetLibrary(uint32_t seed);

// Tells whether the library's generator drew anything since the witness was
// made: a copy of the generator and the generator itself must give the same
// next word. Asking consumes one word of each.
class DrawWitness {
public:
    DrawWitness() : copy_(LibraryRandom()) {}
    bool NothingDrawn() { return copy_.Random(0xFFFFFFFFu) == LibraryRandom().Random(0xFFFFFFFFu); }

private:
    RandomSource copy_;
};

}  // namespace tarnvale::fuzz
