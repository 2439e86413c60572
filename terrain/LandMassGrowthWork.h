// The filling's working map and the parts of its rule that both of its fast
// forms share (LandMassGrowthBits.cpp, LandMassGrowthDeposit.cpp): the bit
// planes of land and coast, the keeping marks of the buffered words, the
// literal blocks near the map's top and bottom rows and on the smallest
// maps, and the walks of the centres. The walks take the form's placement of
// a block as a template argument, so that each form compiles them with its
// own instructions; everything that is compiled in both files lies in an
// unnamed namespace, and the map's allocating functions are defined once, in
// LandMassGrowthBits.cpp, so no code made for newer instructions can stand in
// for the other form's.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__BMI2__)
#include <immintrin.h>
#endif

#include "grid/Stepping.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

namespace growth {

// Filling constants.
constexpr int32_t kBlockSide = 5;           // block squares from (cx, cy) to (cx + 4, cy + 4)
constexpr int32_t kCoastRadius = 2;         // a new land square's 5 x 5 neighbourhood becomes coast
constexpr int32_t kCoastSide = 2 * kCoastRadius + 1;
constexpr int kCoastDraws = kCoastSide * kCoastSide - 1;  // neighbours that may draw: 24
constexpr uint32_t kCentreStepSizes = 5;    // the centre moves 0..4 squares per axis
constexpr int32_t kHitsPerAttempt = 50;     // centre found on land this often ends a walk
constexpr int32_t kAttemptsPerMass = 50;    // walks before a land mass is left unfinished

// The 9 x 9 squares a block and the coasts of its squares can reach.
constexpr int kReach = kBlockSide + 2 * kCoastRadius;

}  // namespace growth

namespace {

// A column of the planes holds its land and coast bytes side by side (land
// byte b at 2 b, coast byte b at 2 b + 1), so that one 32-bit read of bytes
// 2 b .. 2 b + 3 holds land and coast of rows 8 b .. 8 b + 15: land from
// bytes 0 and 2, coast from bytes 1 and 3.
inline uint32_t LandOfPair(uint32_t pair) {
#if defined(__BMI2__)
    return _pext_u32(pair, 0x00FF00FFu);
#else
    return (pair & 0xFFu) | (pair >> 8 & 0xFF00u);
#endif
}
inline uint32_t CoastOfPair(uint32_t pair) {
#if defined(__BMI2__)
    return _pext_u32(pair, 0xFF00FF00u);
#else
    return (pair >> 8 & 0xFFu) | (pair >> 16 & 0xFF00u);
#endif
}
// And back: 16 rows of land and 16 of coast as such a read.
inline uint32_t PairOfRows(uint32_t land, uint32_t coast) {
#if defined(__BMI2__)
    return _pdep_u32(land, 0x00FF00FFu) | _pdep_u32(coast, 0xFF00FF00u);
#else
    return (land & 0xFFu) | (land & 0xFF00u) << 8 | (coast & 0xFFu) << 8 | (coast & 0xFF00u) << 16;
#endif
}

// The 32-bit read of a column's land and coast from row y0 - y0 % 8 (on the
// map): of the sixteen rows it holds of each, rows y0 .. y0 + 8 are rows
// y0 % 8 .. y0 % 8 + 8.
inline uint32_t ReadPair(const uint8_t* column, int32_t y0) {
    uint32_t v;
    std::memcpy(&v, column + 2 * static_cast<size_t>(y0 >> 3), sizeof v);
    return v;
}

// Rows y0 .. y0 + 8 of such reads (bit r for row y0 + r), the same for every
// column of a block's reach: by bit extraction and deposit with the rows'
// bits in the read, or by shifts and masks.
class NineRows {
public:
    explicit NineRows(int32_t y0)
#if defined(__BMI2__)
        : land_((0xFFu << (y0 & 7) & 0xFFu) | ((2u << (y0 & 7)) - 1u) << 16), coast_(land_ << 8) {
    }
    uint32_t Land(uint32_t pair) const { return _pext_u32(pair, land_); }
    uint32_t Coast(uint32_t pair) const { return _pext_u32(pair, coast_); }
    // Land and coast rows as a pair read.
    uint32_t Pair(uint32_t land, uint32_t coast) const { return _pdep_u32(land, land_) | _pdep_u32(coast, coast_); }
    // The rows whose land or coast bit is set in a pair read.
    uint32_t Either(uint32_t pair) const { return _pext_u32(pair | pair >> 8, land_); }

private:
    uint32_t land_, coast_;  // the rows' bits in a pair read
#else
        : shift_(y0 & 7) {
    }
    uint32_t Land(uint32_t pair) const { return (LandOfPair(pair) >> shift_) & 0x1FFu; }
    uint32_t Coast(uint32_t pair) const { return (CoastOfPair(pair) >> shift_) & 0x1FFu; }
    uint32_t Pair(uint32_t land, uint32_t coast) const { return PairOfRows(land << shift_, coast << shift_); }
    uint32_t Either(uint32_t pair) const { return ((LandOfPair(pair) | CoastOfPair(pair)) >> shift_) & 0x1FFu; }

private:
    int shift_;  // y0 % 8
#endif
};

// Adds land and coast to rows y0 .. y0 + 8 of a column (on the map; bits r
// of landRows and coastRows for row y0 + r) in one read-modify-write of its
// interleaved bytes; returns the rows whose land or coast bit this set (bit
// r for row y0 + r).
__attribute__((always_inline)) inline uint32_t MergeRows9(uint8_t* column, int32_t y0, uint32_t landRows,
                                                          uint32_t coastRows) {
    const NineRows rows(y0);
    uint8_t* at = column + 2 * static_cast<size_t>(y0 >> 3);
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    const uint32_t v2 = v | rows.Pair(landRows, coastRows);
    std::memcpy(at, &v2, sizeof v2);
    return rows.Either(v ^ v2);
}

}  // namespace

// The map while land masses are filled: which squares are land and which
// are coast, one bit each, column by column. Column x holds its land bits
// (square y at bit y % 8 of land byte y / 8) and its coast bits the same way,
// each land byte followed by the coast byte of the same rows, and two spare
// pairs after its rows, so that any nine rows of a column, land and coast,
// can be read as one 32-bit word (ReadPair). The land and the coast that a
// block reads and merges in a column then lie in one cache line. A
// sixteenth of the host's codes, so that the wandering centres find the map
// in the caches. Filled from the host's map at the start (land where it
// holds `C`, coast where it holds `s`), or left empty where the host's map
// is known to be all `S`.
//
// The host's map follows the planes: a square whose land bit is set holds
// `C`, one whose coast bit is set while it is not land `s`, every other
// square is left untouched. The host's codes are written in groups of 32
// rows of a column, four land bytes and their coast bytes (eight bytes in a
// row), placed so that the groups of column 0 are whole 64-byte lines of the
// host's map where its codes start on a 16-byte boundary (group g of a
// column: land bytes 4 g - phase to 4 g - phase + 3). A block marks the
// groups whose squares it changed, in a plane of marks with a row of bits
// for each group (bit x for column x), so that the nine columns of a block
// are marked with one read-modify-write per
// group it reaches, and WriteChanged writes every marked group from the
// planes and clears its mark: before every report that reaches the host and
// at the end, so the host finds at every report exactly the squares laid by
// then. A square set one at a time (near the top and bottom rows) writes its
// code at once. The host's map, eight times the planes' size, is then
// written in bursts instead of square by square among the blocks' work,
// where its stores would push the planes out of the caches. A group marked again before a report is
// written once.
class FillMap {
public:
    // Whole lines of the host's map are made with AVX2 when `wideLines`.
    // When `allSea` every square of the host's map is `S`: the planes start
    // empty, and the host's map is not read.
    FillMap(const MapView& map, bool wideLines, bool allSea);
    ~FillMap();
    FillMap(const FillMap&) = delete;
    FillMap& operator=(const FillMap&) = delete;

    // Column x's land bits, and its coast bits (one byte on).
    uint8_t* Land(int32_t x) { return bits_ + 2 * stride_ * static_cast<size_t>(x); }
    uint8_t* Coast(int32_t x) { return Land(x) + 1; }
    // Bytes from one column's start to the next column's.
    size_t ColumnBytes() const { return 2 * stride_; }

    // Row y of the land or coast bits at `plane` (Land(x) or Coast(x)).
    static bool Get(const uint8_t* plane, int32_t y) { return (plane[2 * (y >> 3)] >> (y & 7)) & 1u; }

    // Makes square (x, y) land.
    void SetLand(int32_t x, int32_t y) {
        uint8_t* land = Land(x) + 2 * (y >> 3);
        *land = static_cast<uint8_t>(*land | 1u << (y & 7));
        grid_[x][y] = code::kLand;
    }
    // Makes square (x, y), which is not land, coast.
    void SetCoast(int32_t x, int32_t y) {
        uint8_t* coast = Coast(x) + 2 * (y >> 3);
        *coast = static_cast<uint8_t>(*coast | 1u << (y & 7));
        grid_[x][y] = code::kCoast;
    }

    // The planes as the merges of a block see them. Taken once per block:
    // read from the map at every merge, they would be read again after each
    // merge's stores, which the compiler must assume could change them.
    struct Planes {
        uint8_t* bits;
        size_t stride;  // land bytes per column
        uint8_t* marks;
        size_t markRow;  // bytes per row of marks
        uint32_t phase;

        uint8_t* Land(int32_t x) const { return bits + 2 * stride * static_cast<size_t>(x); }

        // Of rows y0 .. y0 + 8 (bit r for row y0 + r), those in the group of
        // row y0; the others lie in the next group.
        static uint32_t FirstGroupRows(int32_t y0, uint32_t phase) {
            const uint32_t b = static_cast<uint32_t>(y0 >> 3) + phase;  // land byte, counted from the first group
            return (b & 3u) == 3u ? (1u << (8 - (y0 & 7))) - 1u : 0x1FFu;
        }
        uint32_t FirstGroupRows(int32_t y0) const { return FirstGroupRows(y0, phase); }

        // Marks, for the bits c of inFirst, the group of row y0 in column
        // x0 + c, and for those of inNext the group after it (columns x0 to
        // x0 + 8 on the map).
        void MarkColumns(int32_t x0, int32_t y0, uint32_t inFirst, uint32_t inNext) const {
            const size_t g = (static_cast<uint32_t>(y0 >> 3) + phase) >> 2;
            uint8_t* at = marks + g * markRow + static_cast<size_t>(x0 >> 3);
            Or16(at, inFirst << (x0 & 7));
            Or16(at + markRow, inNext << (x0 & 7));
        }

        // Marks the groups of rows y0 .. y0 + 8 in the nine columns x0 + c
        // (wrapped: xs[c] when `xs`) that the rows `changed[c]` of changed
        // (bit r for row y0 + r).
        void MarkReach(int32_t x0, const int32_t* xs, int32_t y0, const uint32_t* changed) const {
            const uint32_t first = FirstGroupRows(y0);
            if (xs == nullptr) {
                uint32_t inFirst = 0, inNext = 0;
                for (int c = 0; c < 9; ++c) {
                    inFirst |= (((changed[c] & first) + 0x1FFu) >> 9) << c;
                    inNext |= (((changed[c] & ~first) + 0x1FFu) >> 9) << c;
                }
                MarkColumns(x0, y0, inFirst, inNext);
                return;
            }
            for (int c = 0; c < 9; ++c) {
                MarkColumns(xs[c], y0, ((changed[c] & first) + 0x1FFu) >> 9, ((changed[c] & ~first) + 0x1FFu) >> 9);
            }
        }

        // ORs `bits` into the 16 bits at `at`; returns the bits this set.
        static uint32_t Or16(uint8_t* at, uint32_t bits) {
            uint16_t v;
            std::memcpy(&v, at, sizeof v);
            const uint16_t v2 = static_cast<uint16_t>(v | bits);
            std::memcpy(at, &v2, sizeof v2);
            return static_cast<uint32_t>(v ^ v2);
        }
    };
    Planes ForMerges() const { return Planes{bits_, stride_, marks_, markRow_, phase_}; }

    // Writes the squares of the groups marked as changed to the host's map
    // and clears their marks.
    void WriteChanged();

private:
    int32_t width_;      // columns of the map
    int32_t height_;     // rows of the map
    size_t stride_;      // land bytes per column: height / 8 + 2 (and as many coast bytes)
    uint8_t* bits_;      // per column: land byte b at 2 b, coast byte b at 2 b + 1
    TerrainGrid grid_;   // the host's map
    size_t groups_;      // groups per column
    size_t markRow_;     // bytes per row of marks: whole machine words, and one spare
    uint8_t* marks_;     // row g, bit x: group g of column x changed; a spare row after the last
    uint32_t phase_;     // land bytes of the first group before row 0, 0 .. 3
    // Per strip of a machine word's columns, bit c: column c of the strip is
    // written in whole lines (at the start every square that was neither `C`
    // nor `s` was `S`, and its codes lie in lines as column 0's do).
    uintptr_t* lineColumns_;
    size_t wholeFrom_;   // groups wholeFrom_ .. wholeTo_ - 1 hold rows of the map in all four bytes
    size_t wholeTo_;
    bool wideLines_;     // whole lines made with AVX2
    // The host's map written past the caches, as the map maker lays its sea:
    // a map of 1024 x 1024 squares (2 MiB) stays in them, and the stages
    // after the filling find it there.
    bool pastCaches_;
};

// The outer ring's keeping test of the words a stream has buffered, one bit a
// word, for the bit-deposit coasts. The words stay in place until the source
// refills, so they are marked once, from the stream's position to the end of
// the buffer, and marked again after every refill: also one made by another
// operation that a host's progress callback ran in between.
class KeepMarks {
public:
    KeepMarks(int32_t below, bool wide) : below_(below), wide_(wide) {}

    // Marks the buffered words again if the source refilled since they were
    // marked (or they never were).
    inline void Renew(const WordStream& words) {
        if (words.Refills() != refills_ || !from_) Mark(words);
    }
    // The marks of the stream's next words, bit j for the word j ahead, where
    // nothing refilled the source since the last Renew: the words made
    // readable by the last Reserve, up to 25 of them (57 on 64-bit targets),
    // have their marks in place; the bits above them mean nothing.
    inline uintptr_t Marked(const WordStream& words) const {
        const size_t i = static_cast<size_t>(words.Ahead() - from_);
        uintptr_t bits;
        std::memcpy(&bits, marks_ + (i >> 3), sizeof bits);
        return bits >> (i & 7u);
    }

private:
    void Mark(const WordStream& words) {
        from_ = words.Ahead();
        refills_ = words.Refills();
        PercentBelowMarks(from_, words.Buffered(), below_, wide_, marks_);
    }

    int32_t below_;                   // the keeping bound, per cent
    bool wide_;                       // marks made eight words at a time (AVX2)
    uint32_t refills_ = 0;            // the source's refill count when marked
    const uint32_t* from_ = nullptr;  // the word of bit 0 of marks_[0]
    // One bit a buffered word, and 8 spare bytes so that any word's marks
    // can be read as one machine word.
    uint8_t marks_[RandomSource::kBufferWords / 8 + 8] = {};
};

// The working values of one land mass's growth.
struct Growth {
    FillMap& map;
    int32_t width;
    int32_t height;
    FixedRange widthRange;   // a centre's column: Random(width)
    FixedRange heightRange;  // and row: Random(height)
    PercentBelow place;      // a block square becomes land: Random(100) < 100 - fragmentation / 4
    PercentBelow keepOuter;  // an outer-ring neighbour stays sea: Random(100) < fragmentation / 2 + 45
    int32_t remaining;       // squares of the budget still to place
    int32_t landSquares;     // squares written as land so far, all land masses
    KeepMarks keepMarks;     // the keeping test of the buffered words (bit-deposit coasts)
    bool planesPastCache;    // the planes do not stay in a core's own cache
};

namespace {

using namespace growth;

// Sign then size of one axis of the centre's step: -4 .. +4.
inline int32_t DrawCentreStep(WordStream& words) {
    const bool positive = (words.NextWord() & 1u) != 0;  // Random(2) != 0
    const int32_t size = static_cast<int32_t>(words.Random(kCentreStepSizes));
    return positive ? size : -size;
}

// Bit tables of five-square runs (a column of a block or of a coast, bit j
// for its j-th square).
struct FiveBitTables {
    uint8_t count[32];        // squares set
    uint32_t spread[32];      // bit j moved to bit 5 j (a column made a row of a 5 x 5 mask)
    uint8_t last[32];         // squares set before the last one set (0 when none is set)
    uint8_t depositReversed[32][32];  // [m][t]: bit 4 - k of t moved to the k-th set bit of m
    constexpr FiveBitTables() : count(), spread(), last(), depositReversed() {
        for (int m = 0; m < 32; ++m) {
            int n = 0;
            for (int j = 0; j < 5; ++j) {
                if ((m >> j) & 1) {
                    ++n;
                    spread[m] |= uint32_t{1} << (5 * j);
                }
            }
            count[m] = static_cast<uint8_t>(n);
            last[m] = static_cast<uint8_t>(n > 0 ? n - 1 : 0);
            for (int t = 0; t < 32; ++t) {
                int k = 0;
                for (int j = 0; j < 5; ++j) {
                    if ((m >> j) & 1) {
                        if ((t >> (4 - k)) & 1) {
                            depositReversed[m][t] = static_cast<uint8_t>(depositReversed[m][t] | 1 << j);
                        }
                        ++k;
                    }
                }
            }
        }
    }
};
constexpr FiveBitTables kFive{};

// The coast around the new land square (px, py), square by square: the 24
// squares around it, column by column from px - 2, each column from row
// py - 2, wrapped both ways. A neighbour that is land draws nothing; any other
// draws r = Random(100) and becomes coast unless it lies on the outer ring and
// r is below the keeping bound. A square that is coast already stays coast
// whatever it draws, so its word is only taken. Where the neighbourhood wraps
// onto itself a square is simply visited again, as the rule visits it.
inline void CoastAround(Growth& g, int32_t px, int32_t py, WordStream& w) {
    w.Reserve(kCoastDraws);
    int drawn = 0;
    for (int i = 0; i < kCoastSide; ++i) {
        const int32_t x = WrapStep(px, i - kCoastRadius, g.width);
        const uint8_t* land = g.map.Land(x);
        const uint8_t* coast = g.map.Coast(x);
        for (int j = 0; j < kCoastSide; ++j) {
            if (i == kCoastRadius && j == kCoastRadius) continue;
            const int32_t y = WrapStep(py, j - kCoastRadius, g.height);
            if (FillMap::Get(land, y)) continue;  // land: no draw
            const int at = drawn++;
            if (FillMap::Get(coast, y)) continue;
            const bool outer = i == 0 || i == kCoastSide - 1 || j == 0 || j == kCoastSide - 1;
            if (outer && g.keepOuter.Test(w.Peek(at))) continue;
            g.map.SetCoast(x, y);
        }
    }
    w.Skip(drawn);
}

// Block square k (0 .. 24, in the order the block is tried) of the block at
// xs, ys: (xs[k / 5], ys[k % 5]) when scanned column by column, else
// (xs[k % 5], ys[k / 5]).
template <bool kByColumn>
inline void BlockSquare(int k, const int32_t* xs, const int32_t* ys, int32_t& px, int32_t& py) {
    const int outer = k / kBlockSide;
    const int inner = k - outer * kBlockSide;
    px = kByColumn ? xs[outer] : xs[inner];
    py = kByColumn ? ys[inner] : ys[outer];
}

// One block at the centre (cx, cy), literally: block square (a, b) is
// (cx + a, cy + b) when kByColumn, else (cx + b, cy + a), a outer and b
// inner; each draws while squares remain to be placed. For the blocks near
// the top and bottom rows and on maps smaller than 9 x 9, where the squares
// that a block can reach wrap (and on the smallest maps repeat).
template <bool kByColumn>
inline void PlaceBlockLiteral(Growth& g, const int32_t* xs, const int32_t* ys, WordStream& words) {
    for (int k = 0; k < kBlockSide * kBlockSide; ++k) {
        if (g.remaining == 0) return;  // the rest of the block draws nothing
        const bool place = g.place.Test(words.NextWord());  // Random(100) below the chance
        int32_t px, py;
        BlockSquare<kByColumn>(k, xs, ys, px, py);
        if (!place || FillMap::Get(g.map.Land(px), py)) continue;
        g.map.SetLand(px, py);
        ++g.landSquares;
        CoastAround(g, px, py, words);
        --g.remaining;
    }
}

// Every land mass's walks, each block placed by Form::Block(g, cx, cy,
// byColumn, words).
template <class Form>
void GrowLandMasses(Growth& g, RandomSource& rng, const int32_t* massBudget, int32_t massCount, int32_t progressInterval,
                    const Progress& progress) {
    const FixedRange& widthRange = g.widthRange;
    const FixedRange& heightRange = g.heightRange;
    int32_t counter = 0;
    int32_t untilReport = 0;  // land masses before the next progress value
    for (int32_t k = 0; k < massCount; ++k) {
        g.remaining = massBudget[k];
        int32_t cx = static_cast<int32_t>(rng.Random(widthRange));
        int32_t cy = static_cast<int32_t>(rng.Random(heightRange));
        if (untilReport == 0) {  // k is a multiple of progressInterval
            // Nothing of the host's runs at a value report its table skips,
            // so nothing can read the map there: the marks then wait for the
            // next report that reaches the host, or for the end.
            if (progress.takesValues()) g.map.WriteChanged();
            progress.Value(counter++);
            untilReport = progressInterval;
        }
        --untilReport;

        WordStream words(rng);
        for (int32_t attempts = 0; attempts < kAttemptsPerMass && g.remaining > 0; ++attempts) {
            int32_t hits = 0;
            // Bound: at each position the centre is either plain land (a hit;
            // 50 per walk, 50 walks per land mass) or, while squares are left
            // to place, the block's first square, which becomes land with a
            // chance of at least 75 % (the fragmentation is within 0..100).
            // Land is never taken back here, so placements are at most one
            // per square, and a walk cannot go on without either.
            while (hits < kHitsPerAttempt) {
                hits += FillMap::Get(g.map.Land(cx), cy) ? 1 : 0;
                const bool byColumn = (words.NextWord() & 1u) != 0;  // Random(2) != 0
                Form::Block(g, cx, cy, byColumn, words);
                const int32_t stepX = DrawCentreStep(words);
                const int32_t stepY = DrawCentreStep(words);
                cx = WrapStep(cx, stepX, g.width);
                cy = WrapStep(cy, stepY, g.height);
                if (g.remaining == 0) break;
            }
        }
    }
}

// The literal block of the centre (cx, cy): near the top and bottom rows and
// on maps narrower than a block's reach, where the squares it can reach wrap.
inline void LiteralBlock(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
    int32_t xs[kBlockSide];
    int32_t ys[kBlockSide];
    for (int i = 0; i < kBlockSide; ++i) {
        xs[i] = WrapStep(cx, i, g.width);
        ys[i] = WrapStep(cy, i, g.height);
    }
    if (byColumn) PlaceBlockLiteral<true>(g, xs, ys, words);
    else PlaceBlockLiteral<false>(g, xs, ys, words);
}

// Asks for the planes that the next land mass's first block reads, as the
// last square of this land mass is placed: the rest of the block draws
// nothing, its walk ends after its two steps (four words), and the next
// land mass's centre is drawn from the two words after those. The centre
// would otherwise wait for its squares at the start of every land mass.
// Only where the planes do not stay in the caches.
inline void PrefetchNextCentre(Growth& g, WordStream& words) {
    if (!g.planesPastCache) return;
    words.Reserve(6);
    const int32_t cx = static_cast<int32_t>(g.widthRange.Reduce(words.Peek(4)));
    const int32_t cy = static_cast<int32_t>(g.heightRange.Reduce(words.Peek(5)));
    const int32_t x0 = cx < kCoastRadius ? 0 : cx - kCoastRadius;  // near the edges a column or two less
    const uint8_t* column = g.map.Land(x0) + 2 * (cy >> 3);  // land and coast of the centre's rows
    const size_t columnBytes = g.map.ColumnBytes();
    const int32_t columns = g.width - x0 < kReach ? g.width - x0 : kReach;
    for (int32_t c = 0; c < columns; ++c, column += columnBytes) __builtin_prefetch(column, 1);
}

// Planes of this many bytes and more are taken not to stay in a core's own
// cache while the land masses grow; smaller ones keep their lines there, and
// asking for them ahead only costs instructions.
constexpr int64_t kPlanesPastCache = int64_t{1} << 20;

// The growth of every land mass on `fill` at this fragmentation.
inline Growth MakeGrowth(FillMap& fill, const MapView& map, int32_t fragmentation, bool wideMarks) {
    return Growth{fill,
                  map.width,
                  map.height,
                  FixedRange(static_cast<uint32_t>(map.width)),
                  FixedRange(static_cast<uint32_t>(map.height)),
                  PercentBelow(100 - fragmentation / 4),
                  PercentBelow(fragmentation / 2 + 45),
                  0,
                  0,
                  KeepMarks(fragmentation / 2 + 45, wideMarks),
                  static_cast<int64_t>(fill.ColumnBytes()) * map.width >= kPlanesPastCache};
}

// Whether the block of the centre (cx, cy) and its coasts reach 9 x 9
// distinct squares whose rows lie on the map.
inline bool ReachIsPlain(const Growth& g, int32_t cy) {
    return g.width >= kReach && cy >= kCoastRadius && cy + kBlockSide + kCoastRadius <= g.height;
}

}  // namespace

}  // namespace tarnvale
