// The filling's write-back: the groups of the host's map marked as changed
// since the last report, written from the bit planes (FillMap::WriteChanged).
// The scan of the marks and the groups that are merged with the host's codes
// in place are shared by the two forms of a whole line, each compiled in a
// file of its own: from lane tables for any processor with SSE2
// (LandMassGrowthBits.cpp), and by byte shuffles in two 32-byte stores with
// AVX2 (LandMassGrowthBitsAvx2.cpp). Everything compiled in both files lies in
// an unnamed namespace, so no code made for newer instructions can stand in
// for the other form's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "terrain/LandMassGrowthWork.h"
#include "vocabulary/TerrainGrid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvale {

// The fill map as its write-back reads it (FillMap holds the meaning of
// each field).
struct MarkedGroups {
    TerrainCode* const* grid;     // the host's columns
    uint8_t* marks;               // row g, bit x: group g of column x changed
    const uintptr_t* lineColumns; // per strip, bit c: column c of the strip is written in whole lines
    const uint8_t* bits;          // per column: land byte b at 2 b, coast byte b at 2 b + 1
    size_t columnBytes;           // bytes from one column's planes to the next's
    size_t strips;                // strips of a machine word's columns holding columns of the map
    size_t groups;                // groups per column
    size_t markRow;               // bytes per row of marks
    size_t phase;                 // land bytes of the first group before row 0
    size_t wholeFrom;             // groups wholeFrom .. wholeTo - 1 hold rows of the map in all four bytes
    size_t wholeTo;
    int32_t height;               // rows of the map
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_LINES_BY_AVX2 1
// The write-back with each whole line made by byte shuffles and written in
// two 32-byte stores, past the caches when `stream`.
void WriteMarkedByAvx2(const MarkedGroups& map, bool stream);
#endif

namespace {

// Marks as the write-back reads them: a machine word at a time (a 64-bit
// scan costs a call on 32-bit targets).
using MarkWord = uintptr_t;
constexpr size_t kMarkBits = 8 * sizeof(MarkWord);
inline int LowestMark(MarkWord marks) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return __builtin_ctzll(marks);
#else
    return __builtin_ctz(marks);
#endif
}

// The 32 rows of a group's four land bytes and their coast bytes, the
// eight bytes at `pairs`: bit r of land and coast for row r of the group.
inline void GroupRows(const uint8_t* pairs, uint32_t& land, uint32_t& coast) {
    uint32_t low, high;  // rows 0 .. 15, 16 .. 31
    std::memcpy(&low, pairs, sizeof low);
    std::memcpy(&high, pairs + 4, sizeof high);
    land = LandOfPair(low) | LandOfPair(high) << 16;
    coast = CoastOfPair(low) | CoastOfPair(high) << 16;
}

// Rows 0 .. rows - 1 of the host's codes from a land and a coast byte (bit r
// for row r): land as `C`, coast that is not land as `s`, the rest untouched.
inline void WriteRows(TerrainCode* codes, uint32_t land, uint32_t coast, int32_t rows) {
    const uint32_t c = coast & ~land;
    for (int32_t r = 0; r < rows; ++r) {
        if ((land >> r) & 1u) codes[r] = code::kLand;
        else if ((c >> r) & 1u) codes[r] = code::kCoast;
    }
}

#if defined(__SSE2__)
// Lane r of entry b all ones where bit r of b is set: eight rows of a plane
// byte as a mask of the host's eight codes.
struct ByteLanes {
    alignas(16) uint16_t lanes[256][8];
    constexpr ByteLanes() : lanes() {
        for (int b = 0; b < 256; ++b) {
            for (int r = 0; r < 8; ++r) lanes[b][r] = ((b >> r) & 1) ? 0xFFFFu : 0u;
        }
    }
};
constexpr ByteLanes kByteLanes{};
inline __m128i LanesOf(uint32_t byte) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kByteLanes.lanes[byte])); }
#endif

// The same as WriteRows for eight rows.
inline void WriteEight(TerrainCode* codes, uint32_t land, uint32_t coast) {
#if defined(__SSE2__)
    const __m128i isLand = LanesOf(land);
    const __m128i isCoast = LanesOf(coast & ~land & 0xFFu);
    const __m128i made = _mm_or_si128(_mm_and_si128(isLand, _mm_set1_epi16(static_cast<short>(code::kLand))),
                                      _mm_and_si128(isCoast, _mm_set1_epi16(static_cast<short>(code::kCoast))));
    __m128i* at = reinterpret_cast<__m128i*>(codes);
    const __m128i kept = _mm_andnot_si128(_mm_or_si128(isLand, isCoast), _mm_loadu_si128(at));
    _mm_storeu_si128(at, _mm_or_si128(kept, made));
#else
    WriteRows(codes, land, coast, 8);
#endif
}

// Writes a group of column `codes` (planes at `column`) whose bytes do not
// all hold rows of the map, or whose column is not written in whole lines:
// each of its land bytes and its coast byte merged with the codes in place (a
// column's last byte, whose rows may end before its eighth, row by row).
// `first` is the group's first land byte counted from the first group's
// (row 0 is byte `phase`).
inline void WriteInPlace(TerrainCode* codes, const uint8_t* column, size_t first, size_t phase, int32_t height) {
    const size_t fullBytes = static_cast<size_t>(height) / 8;       // bytes whose eight rows are on the map
    const size_t rowBytes = (static_cast<size_t>(height) + 7) / 8;  // bytes holding rows
    const size_t from = first < phase ? 0 : first - phase;
    const size_t to = first + 4 - phase < rowBytes ? first + 4 - phase : rowBytes;
    for (size_t j = from; j < to; ++j) {
        const uint8_t* pair = column + 2 * j;  // land byte j, coast byte j
        if (j < fullBytes) {
            WriteEight(codes + 8 * j, pair[0], pair[1]);
        } else {
            WriteRows(codes + 8 * j, pair[0], pair[1], height - static_cast<int32_t>(8 * j));
        }
    }
}

// A marked group written as a whole line, waiting for its planes: its
// codes and its eight plane bytes.
struct PendingLine {
    TerrainCode* codes;
    const uint8_t* pairs;
};

// The scan. In strips of one mark word's columns, group by group: the
// host's codes and the planes that a strip's groups touch stay few enough
// for the caches. The groups written as whole lines (Line::Write<kStream>:
// 32 codes from the group's eight plane bytes, the 64 bytes of a
// line, past the caches with kStream) have their planes, and without
// kStream their codes, asked for as they are found and are written kAhead
// groups later, so that the misses of that many overlap; the others, at the
// ends of a column or on maps that held other codes at the start, are
// merged in place at once.
template <class Line, bool kStream>
void WriteMarked(const MarkedGroups& map) {
    // (The fields are read into locals: the stores to the host's map could,
    // for all the compiler knows, change them.)
    TerrainCode* const* const grid = map.grid;
    const uint8_t* const bits = map.bits;
    const size_t columnBytes = map.columnBytes, strips = map.strips, groups = map.groups, markRow = map.markRow;
    const size_t phase = map.phase, wholeFrom = map.wholeFrom, wholeTo = map.wholeTo;
    const int32_t height = map.height;
    constexpr size_t kAhead = 16;
    PendingLine pending[kAhead];
    size_t found = 0;
    for (size_t strip = 0; strip < strips; ++strip) {
        TerrainCode* const* const columns = grid + strip * kMarkBits;
        const uint8_t* const lands = bits + columnBytes * strip * kMarkBits;
        const MarkWord lines = map.lineColumns[strip];
        uint8_t* at = map.marks + strip * sizeof(MarkWord);
        for (size_t g = 0; g < groups; ++g, at += markRow) {
            MarkWord word;
            std::memcpy(&word, at, sizeof word);
            if (word == 0) continue;
            const MarkWord none = 0;
            std::memcpy(at, &none, sizeof none);
            MarkWord whole = g >= wholeFrom && g < wholeTo ? word & lines : 0;
            for (MarkWord rest = word & ~whole; rest != 0; rest &= rest - 1) {
                const size_t c = static_cast<size_t>(LowestMark(rest));
                WriteInPlace(columns[c], lands + columnBytes * c, 4 * g, phase, height);
            }
            const size_t byte = 4 * g - phase;  // the whole groups' first land byte
            for (; whole != 0; whole &= whole - 1) {
                const size_t c = static_cast<size_t>(LowestMark(whole));
                const PendingLine line{columns[c] + 8 * byte, lands + columnBytes * c + 2 * byte};
                if (!kStream) __builtin_prefetch(line.codes, 1);
                __builtin_prefetch(line.pairs);
                PendingLine& slot = pending[found % kAhead];
                if (found >= kAhead) Line::template Write<kStream>(slot.codes, slot.pairs);
                slot = line;
                ++found;
            }
        }
    }
    for (size_t k = found > kAhead ? found - kAhead : 0; k < found; ++k) {
        Line::template Write<kStream>(pending[k % kAhead].codes, pending[k % kAhead].pairs);
    }
}

}  // namespace

}  // namespace tarnvale
