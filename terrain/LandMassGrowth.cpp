// Land masses: budget, count, apportioning and filling.
//
// The land share of the map becomes a budget of squares. The fragmentation
// decides how many land masses share it: few large ones at 0, very many small
// ones at 100. Every square of the budget goes to a land mass drawn uniformly.
//
// Each land mass is then grown from a random centre that wanders over the map.
// At every position of the centre a 5 x 5 block starting at the centre is
// tried square by square (row by row or column by column, by a coin flip);
// each block square becomes land with a chance that falls with fragmentation,
// and every new land square turns the sea of its 5 x 5 neighbourhood into
// coast (the outer ring only partly). Then the centre moves by up to four
// squares along each axis. A walk gives up after finding its centre on land 50
// times; a land mass gives up after 50 such walks. Everything here wraps both
// ways, whatever the map's own wrapping: a coordinate is taken modulo the
// map's size, so even maps 1 or 2 squares wide are never left.
//
// Speed: these two stages draw most of a map's random numbers, so their loops
// draw through a WordStream (between progress reports) and do little else.
// The filling works on two bits per square (land, and coast) instead of the
// host's 16-bit codes, and writes the host's map once at its end. A block and
// the coasts of its squares reach 9 x 9 squares; away from the top and bottom
// rows their land is read into two 64-bit words once per block, so that a
// coast finds which of its 24 neighbours are land with a few shifts, and is
// merged back when the block ends. A block first finds its squares that are
// not land yet and visits only those. A coast takes its draws without a
// branch per neighbour: the stream looks ahead at the words the neighbours
// could draw, the tests of the outer ring are read from them at fixed
// places, and the coast then takes the words of the neighbours that are not
// land at once.
//
// On processors with fast bit deposit (pdep) the coast is shorter still: the
// filling marks the words the stream has buffered with the outer ring's test
// (eight words at a time with AVX2 where the processor has it, and again
// whenever the source refills), the squares of the neighbourhood that are not
// land form a mask in the order they draw, and depositing the marks of the
// next words into that mask gives each square the test of its own word in
// one instruction. The results are the same on every path; the operation
// chooses the path once, at its start.
//
// At every progress report the squares changed since the one before are
// written to the host's map, so a host that looks at its map from a report
// finds there what the rules have laid by then.
//
// The apportioning reduces 32 draws at a time by the land-mass count, which
// is fixed while the budget is apportioned, with a precomputed reciprocal
// (eight at a time with AVX2).
#include "terrain/LandMassGrowth.h"

#include <cmath>
#include <cstring>

#include "vocabulary/RandomSource.h"
#include "grid/Stepping.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The bit-deposit path: compiled for every x86 target, run only on
// processors that have the instructions (and do them fast).
#define TARNVALE_BIT_DEPOSIT 1
#define TARNVALE_DEPOSIT_TARGET __attribute__((target("popcnt,bmi,bmi2")))
#endif

namespace tarnvale {

namespace {

// Filling constants.
constexpr int32_t kBlockSide = 5;           // block squares from (cx, cy) to (cx + 4, cy + 4)
constexpr int32_t kCoastRadius = 2;         // a new land square's 5 x 5 neighbourhood becomes coast
constexpr int32_t kCoastSide = 2 * kCoastRadius + 1;
constexpr int kCoastDraws = kCoastSide * kCoastSide - 1;  // neighbours that may draw: 24
constexpr uint32_t kCentreStepSizes = 5;    // the centre moves 0..4 squares per axis
constexpr int32_t kHitsPerAttempt = 50;     // centre found on land this often ends a walk
constexpr int32_t kAttemptsPerMass = 50;    // walks before a land mass is left unfinished
constexpr int32_t kProgressSteps = 1000;    // about this many progress values per stage
constexpr int kApportionBatch = 32;         // squares apportioned from one look at the stream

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

// The map while land masses are filled: which squares are land and which
// are coast, one bit each, column by column. Column x holds its land bits
// (square y at bit y % 8 of byte y / 8) and then its coast bits the same way,
// each with a spare byte after its rows, so that any nine rows can be read as
// two bytes. A sixteenth of the host's codes, so that the wandering centres
// find the map in the caches. Filled from the host's map at the start (land
// where it holds `C`, coast where it holds `s`) and written back (land as
// `C`, coast as `s`, every other square untouched): the columns a block
// touched at every progress report, when the host sees reports, and all of
// them at the end.
class FillMap {
public:
    explicit FillMap(const MapView& map)
        : stride_(static_cast<size_t>(map.height) / 8 + 2),
          bits_(2 * stride_ * static_cast<size_t>(map.width), 0),
          touched_(static_cast<size_t>(map.width), 0) {
        for (int32_t x = 0; x < map.width; ++x) {
            const TerrainCode* codes = map.grid[x];
            uint8_t* land = Land(x);
            uint8_t* coast = Coast(x);
            int32_t y = 0;
            for (; y + 16 <= map.height; y += 16) {
                const uint32_t l = SixteenMatch(codes + y, code::kLand);
                const uint32_t c = SixteenMatch(codes + y, code::kCoast);
                land[y >> 3] = static_cast<uint8_t>(l);
                land[(y >> 3) + 1] = static_cast<uint8_t>(l >> 8);
                coast[y >> 3] = static_cast<uint8_t>(c);
                coast[(y >> 3) + 1] = static_cast<uint8_t>(c >> 8);
            }
            for (; y < map.height; ++y) {
                land[y >> 3] = static_cast<uint8_t>(land[y >> 3] | (codes[y] == code::kLand ? 1u : 0u) << (y & 7));
                coast[y >> 3] = static_cast<uint8_t>(coast[y >> 3] | (codes[y] == code::kCoast ? 1u : 0u) << (y & 7));
            }
        }
    }

    // The land and the coast bits of column x.
    uint8_t* Land(int32_t x) { return bits_.data() + 2 * stride_ * static_cast<size_t>(x); }
    uint8_t* Coast(int32_t x) { return Land(x) + stride_; }
    // Bytes from one column's land bits to the next column's, and from a
    // column's land bits to its coast bits.
    size_t ColumnBytes() const { return 2 * stride_; }
    size_t CoastOffset() const { return stride_; }

    static bool Get(const uint8_t* column, int32_t y) { return (column[y >> 3] >> (y & 7)) & 1u; }
    static void Set(uint8_t* column, int32_t y) {
        column[y >> 3] = static_cast<uint8_t>(column[y >> 3] | 1u << (y & 7));
    }
    // Rows y0 .. y0 + 8 of a column (on the map), bit r for row y0 + r.
    static uint32_t Rows9(const uint8_t* column, int32_t y0) {
        uint16_t v;
        std::memcpy(&v, column + (y0 >> 3), sizeof v);
        return (static_cast<uint32_t>(v) >> (y0 & 7)) & 0x1FFu;
    }
    // Sets rows y0 + r of a column for the bits r of `rows` (r < 9).
    static void SetRows9(uint8_t* column, int32_t y0, uint32_t rows) {
        uint16_t v;
        std::memcpy(&v, column + (y0 >> 3), sizeof v);
        v = static_cast<uint16_t>(v | rows << (y0 & 7));
        std::memcpy(column + (y0 >> 3), &v, sizeof v);
    }

    // Notes the columns of a block's reach (cx - 2 .. cx + 6, wrapped) as
    // touched.
    void Touch(int32_t cx, int32_t width) {
        for (int32_t d = -kCoastRadius; d < kBlockSide + kCoastRadius; ++d) {
            touched_[static_cast<size_t>(WrapStep(cx, d, width))] = 1;
        }
    }

    // Writes every column to the host's map.
    void WriteBack(const MapView& map) {
        for (int32_t x = 0; x < map.width; ++x) WriteBackColumn(map, x);
    }
    // Writes the columns touched since the last call.
    void WriteBackTouched(const MapView& map) {
        for (int32_t x = 0; x < map.width; ++x) {
            if (!touched_[static_cast<size_t>(x)]) continue;
            touched_[static_cast<size_t>(x)] = 0;
            WriteBackColumn(map, x);
        }
    }

private:
    void WriteBackColumn(const MapView& map, int32_t x) {
#if defined(__SSE2__)
        // Eight codes at a time: lane j takes bit j of the land and the
        // coast byte.
        const __m128i laneBit = _mm_set_epi16(128, 64, 32, 16, 8, 4, 2, 1);
        const __m128i landCode = _mm_set1_epi16(static_cast<short>(code::kLand));
        const __m128i coastCode = _mm_set1_epi16(static_cast<short>(code::kCoast));
        const auto lanes = [&](uint32_t bits) {
            return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(bits)), laneBit), laneBit);
        };
#endif
        {
            TerrainCode* codes = map.grid[x];
            const uint8_t* land = Land(x);
            const uint8_t* coast = Coast(x);
            int32_t y0 = 0;
#if defined(__SSE2__)
            for (; y0 + 8 <= map.height; y0 += 8) {
                const uint32_t l = land[y0 >> 3];
                const uint32_t c = coast[y0 >> 3] & ~l;
                if ((l | c) == 0) continue;
                __m128i* at = reinterpret_cast<__m128i*>(codes + y0);
                const __m128i isLand = lanes(l);
                const __m128i isCoast = lanes(c);
                const __m128i kept = _mm_andnot_si128(_mm_or_si128(isLand, isCoast), _mm_loadu_si128(at));
                const __m128i made = _mm_or_si128(_mm_and_si128(isLand, landCode), _mm_and_si128(isCoast, coastCode));
                _mm_storeu_si128(at, _mm_or_si128(kept, made));
            }
#endif
            for (; y0 < map.height; y0 += 8) {
                const uint32_t l = land[y0 >> 3];
                const uint32_t c = coast[y0 >> 3] & ~l;
                if ((l | c) == 0) continue;
                const int32_t rows = map.height - y0 < 8 ? map.height - y0 : 8;
                for (int32_t j = 0; j < rows; ++j) {
                    if ((l >> j) & 1u) codes[y0 + j] = code::kLand;
                    else if ((c >> j) & 1u) codes[y0 + j] = code::kCoast;
                }
            }
        }
    }

    size_t stride_;                 // bytes per column and plane: height / 8 + 2
    std::vector<uint8_t> bits_;     // per column: its land bytes, then its coast bytes
    std::vector<uint8_t> touched_;  // per column: changed since the last report
};

// The outer ring's keeping test of the words a stream has buffered, one bit a
// word, for the bit-deposit coasts. The words stay in place until the source
// refills, so they are marked once, from the stream's position to the end of
// the buffer, and marked again after every refill: also one made by another
// operation that a host's progress callback ran in between.
class KeepMarks {
public:
    KeepMarks(int32_t below, bool wide) : below_(below), wide_(wide) {}

    // The marks of the stream's next words, bit j for the word j ahead: the
    // words made readable by the last Reserve, up to 25 of them (57 on 64-bit
    // targets), have their marks in place; the bits above them mean nothing.
    inline uintptr_t Of(const WordStream& words) {
        if (words.Refills() != refills_ || !from_) Mark(words);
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
    PercentBelow place;      // a block square becomes land: Random(100) < 100 - fragmentation / 4
    PercentBelow keepOuter;  // an outer-ring neighbour stays sea: Random(100) < fragmentation / 2 + 45
    int32_t remaining;       // squares of the budget still to place
    int32_t landSquares;     // squares written as land so far, all land masses
    KeepMarks keepMarks;     // the keeping test of the buffered words (bit-deposit coasts)
};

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
        uint8_t* coast = g.map.Coast(x);
        for (int j = 0; j < kCoastSide; ++j) {
            if (i == kCoastRadius && j == kCoastRadius) continue;
            const int32_t y = WrapStep(py, j - kCoastRadius, g.height);
            if (FillMap::Get(land, y)) continue;  // land: no draw
            const int at = drawn++;
            if (FillMap::Get(coast, y)) continue;
            const bool outer = i == 0 || i == kCoastSide - 1 || j == 0 || j == kCoastSide - 1;
            if (outer && g.keepOuter.Test(w.Peek(at))) continue;
            FillMap::Set(coast, y);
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
        uint8_t* land = g.map.Land(px);
        if (!place || FillMap::Get(land, py)) continue;
        FillMap::Set(land, py);
        ++g.landSquares;
        CoastAround(g, px, py, words);
        --g.remaining;
    }
}

// The 9 x 9 squares a block and the coasts of its squares can reach.
constexpr int kReach = kBlockSide + 2 * kCoastRadius;

// The land of a block's reach (9 x 9 squares from column cx - 2 and row
// cy - 2) and the coast the block lays there, while the block is placed.
// Loaded from the map when the block begins and merged back when it ends.
class Reach {
public:
    // From the land of the nine columns (bit r: row r).
    explicit Reach(const uint32_t* rows);
    void Merge(FillMap& map, const int32_t* xs, int32_t y0) const;

    // Rows b .. b + 4 of columns a .. a + 4 (a, b in 0 .. 4): bit j of
    // sea[i] set when row b + j of column a + i is not land.
    void Sea(int a, int b, uint32_t* sea) const;
    // Makes row b of column a land.
    void AddLand(int a, int b);
    // Makes row b + j of column a + i coast for the bits j of rows[i].
    void AddCoast(int a, int b, const uint32_t* rows) {
        for (int i = 0; i < kCoastSide; ++i) coast_[a + i] |= rows[i] << b;
    }

private:
#if UINTPTR_MAX > 0xFFFFFFFFu
    // The land packed into two 64-bit words: column c in a slot of 12 bits at
    // bit 12 (c % 5) of word c / 5, its rows from the slot's lowest bit. Five
    // columns from any column a then lie side by side in one word. (On
    // 32-bit targets a shift of a 64-bit word by a variable count costs more
    // than the columns one by one.)
    static constexpr int kSlot = 12;                                        // bits per packed column
    static constexpr uint64_t kFiveSlots = (uint64_t{1} << (5 * kSlot)) - 1;  // the bits of five slots
    static constexpr uint64_t kFiveRows = 0x01F01F01F01F01Full;              // rows 0 .. 4 of five slots
    // Columns a .. a + 4 of a packed reach, in slots 0 .. 4.
    static uint64_t FiveColumns(const uint64_t* packed, int a) {
        return ((packed[0] >> (kSlot * a)) | (packed[1] << (5 * kSlot - kSlot * a))) & kFiveSlots;
    }
    uint64_t land_[2] = {0, 0};
#else
    uint32_t land_[kReach];  // bit r: row r of the column
#endif
    uint32_t coast_[kReach] = {};  // coast the block laid, bit r: row r of the column
};

#if UINTPTR_MAX > 0xFFFFFFFFu
inline Reach::Reach(const uint32_t* rows) {
    for (int c = 0; c < kReach; ++c) land_[c / 5] |= static_cast<uint64_t>(rows[c]) << (kSlot * (c % 5));
}
inline void Reach::Merge(FillMap& map, const int32_t* xs, int32_t y0) const {
    for (int c = 0; c < kReach; ++c) {
        const uint32_t land = static_cast<uint32_t>(land_[c / 5] >> (kSlot * (c % 5))) & 0x1FFu;
        FillMap::SetRows9(map.Land(xs[c]), y0, land);
        FillMap::SetRows9(map.Coast(xs[c]), y0, coast_[c]);
    }
}
inline void Reach::Sea(int a, int b, uint32_t* sea) const {
    const uint64_t five = ~(FiveColumns(land_, a) >> b) & kFiveRows;
    for (int i = 0; i < kCoastSide; ++i) sea[i] = static_cast<uint32_t>(five >> (kSlot * i)) & 0x1Fu;
}
inline void Reach::AddLand(int a, int b) { land_[a / 5] |= uint64_t{1} << (kSlot * (a % 5) + b); }
#else
inline Reach::Reach(const uint32_t* rows) {
    for (int c = 0; c < kReach; ++c) land_[c] = rows[c];
}
inline void Reach::Merge(FillMap& map, const int32_t* xs, int32_t y0) const {
    for (int c = 0; c < kReach; ++c) {
        FillMap::SetRows9(map.Land(xs[c]), y0, land_[c]);
        FillMap::SetRows9(map.Coast(xs[c]), y0, coast_[c]);
    }
}
inline void Reach::Sea(int a, int b, uint32_t* sea) const {
    for (int i = 0; i < kCoastSide; ++i) sea[i] = ~(land_[a + i] >> b) & 0x1Fu;
}
inline void Reach::AddLand(int a, int b) { land_[a] |= 1u << b; }
#endif

// The same block where the 9 x 9 squares that it and its coasts can reach
// (columns cx - 2 .. cx + 6, rows cy - 2 .. cy + 6) are distinct and their
// rows lie on the map: the usual case. Their land is read into a packed
// reach, the block is placed there, and the land and the coast it made are
// merged back into the map.
//
// A square that is land already only takes its draw, and no square of the
// block becomes land but by its own placement (coasts change no land), so
// the squares that can become land are known before the first draw: the loop
// visits only those and skips the words of the others.
//
// A coast takes its words without a branch per neighbour: the stream looks
// ahead at the words the neighbours could draw; the squares of a column that
// are not land draw consecutive words, from the count of such squares in the
// columns before; the coast then takes its count from the stream. An inner-
// ring square that is not land becomes coast whatever it draws; an outer-ring
// one unless its word keeps it. Marking a square that is coast already
// changes nothing, so the coast does not need to know which squares are.
template <bool kByColumn>
inline void PlaceBlockNear(Growth& g, int32_t cx, int32_t cy, WordStream& words) {
    constexpr int kSquares = kBlockSide * kBlockSide;
    const int32_t y0 = cy - kCoastRadius;
    int32_t xs[kReach];
    for (int c = 0; c < kReach; ++c) xs[c] = WrapStep(cx, c - kCoastRadius, g.width);
    uint32_t rows[kReach];  // land of the reach, bit r: row y0 + r
    for (int c = 0; c < kReach; ++c) rows[c] = FillMap::Rows9(g.map.Land(xs[c]), y0);

    // open: bit k set when block square k is not land (k in the block's order).
    uint32_t open = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const uint32_t notLand = ~(rows[kCoastRadius + i] >> kCoastRadius) & 0x1Fu;
        open |= kByColumn ? notLand << (kBlockSide * i) : kFive.spread[notLand] << i;
    }
    words.Reserve(kSquares);
    if (open == 0) {  // a block on land (about a third of them): its words decide nothing
        words.Skip(kSquares);
        return;
    }
    Reach reach(rows);
    int next = 0;  // the block square whose word is the stream's next
    while (open != 0) {
        const int k = __builtin_ctz(open);
        open &= open - 1;
        words.Skip(k - next);  // land squares: their draws decide nothing
        next = k + 1;
        if (!g.place.Test(words.NextWord())) continue;
        const int outer = k / kBlockSide;
        const int inner = k - outer * kBlockSide;
        const int a = kByColumn ? outer : inner;  // block column of the square
        const int b = kByColumn ? inner : outer;  // block row of the square
        // The square is row b + 2 of reach column a + 2; its coast covers
        // columns a .. a + 4 and rows b .. b + 4 of the reach.
        reach.AddLand(a + kCoastRadius, b + kCoastRadius);
        ++g.landSquares;

        words.Reserve(kCoastDraws + kCoastSide);  // an outer column reads up to four words past the coast's
        uint32_t sea[kCoastSide];  // not land, per column
        reach.Sea(a, b, sea);
        int base[kCoastSide + 1];  // words drawn by the columns before; base[5]: by all
        base[0] = 0;
#pragma GCC unroll 5
        for (int i = 0; i < kCoastSide; ++i) base[i + 1] = base[i] + kFive.count[sea[i]];
        // The keeping test of every outer-ring square, read from the word it
        // would draw: an outer column's five tests read the five words from
        // its first and are moved onto its squares that draw; an inner
        // column's first and last rows draw its first and its last word. A
        // result read for a square that does not draw is not used.
        uint32_t coast[kCoastSide];
#pragma GCC unroll 5
        for (int i = 0; i < kCoastSide; ++i) {
            uint32_t kept;
            if (i == 0 || i == kCoastSide - 1) {
                uint32_t tests = 0;  // bit 4 - t: the column's t-th word keeps
#pragma GCC unroll 5
                for (int t = 0; t < kCoastSide; ++t) {
                    tests = tests + tests + (g.keepOuter.Test(words.Peek(base[i] + t)) ? 1u : 0u);
                }
                kept = kFive.depositReversed[sea[i]][tests];
            } else {
                kept = (g.keepOuter.Test(words.Peek(base[i])) ? 1u : 0u) |
                       (g.keepOuter.Test(words.Peek(base[i] + kFive.last[sea[i]])) ? 1u : 0u) << 4;
            }
            coast[i] = sea[i] & ~kept;
        }
        reach.AddCoast(a, b, coast);
        words.Skip(base[kCoastSide]);

        if (--g.remaining == 0) {  // the rest of the block draws nothing
            next = kSquares;
            break;
        }
        words.Reserve(kSquares - next);
    }
    words.Skip(kSquares - next);
    reach.Merge(g.map, xs, y0);
}

#if defined(TARNVALE_BIT_DEPOSIT)
// The reach of a block for the bit-deposit path: the same squares as Reach,
// with the coast of a new land square found in a few instructions. The
// squares of the 5 x 5 neighbourhood that are not land are a mask in the
// order they draw (column by column, each from its first row), so the i-th
// of them draws the i-th word from the stream's position; depositing the
// marks of the next words (whether each word keeps an outer-ring square)
// into that mask gives every square the mark of its own word at once.
// The columns of a block's reach in the fill map: reach column c (map
// column cx - 2 + c, wrapped) has its land bits from land[c] and its coast
// bits from land[c] + coastOffset.
struct ReachColumns {
    uint8_t* land[kReach];
    size_t coastOffset;

    ReachColumns(FillMap& map, int32_t cx, int32_t width) : coastOffset(map.CoastOffset()) {
        if (cx >= kCoastRadius && cx + kReach - kCoastRadius <= width) {  // no wrap: columns side by side
            uint8_t* first = map.Land(cx - kCoastRadius);
            for (int c = 0; c < kReach; ++c) land[c] = first + map.ColumnBytes() * static_cast<size_t>(c);
        } else {
            for (int c = 0; c < kReach; ++c) land[c] = map.Land(WrapStep(cx, c - kCoastRadius, width));
        }
    }
};

// Block square k (k in the block's order, scanned by column or by row) is
// block column a and row b; its coast covers reach columns a .. a + 4 and
// rows b .. b + 4.
struct BlockSquareAt {
    uint8_t a[2][kBlockSide * kBlockSide];  // [byColumn][k]
    uint8_t b[2][kBlockSide * kBlockSide];
    constexpr BlockSquareAt() : a(), b() {
        for (int byColumn = 0; byColumn < 2; ++byColumn) {
            for (int k = 0; k < kBlockSide * kBlockSide; ++k) {
                const int outer = k / kBlockSide;
                const int inner = k % kBlockSide;
                a[byColumn][k] = static_cast<uint8_t>(byColumn ? outer : inner);
                b[byColumn][k] = static_cast<uint8_t>(byColumn ? inner : outer);
            }
        }
    }
};
constexpr BlockSquareAt kBlockSquareAt{};

#if UINTPTR_MAX > 0xFFFFFFFFu
// Block square k in the packed words of a DepositReach (column c in the slot
// of 12 bits at bit 12 (c % 5) of word c / 5): its land bit, and the slot and
// the row where its coast's five columns start.
struct PackedSquare {
    uint64_t land0, land1;
    uint8_t first;  // 12 a
    uint8_t row;    // b
};
struct PackedSquares {
    PackedSquare at[2][kBlockSide * kBlockSide];  // [byColumn][k]
    constexpr PackedSquares() : at() {
        for (int byColumn = 0; byColumn < 2; ++byColumn) {
            for (int k = 0; k < kBlockSide * kBlockSide; ++k) {
                const int a = kBlockSquareAt.a[byColumn][k];
                const int b = kBlockSquareAt.b[byColumn][k];
                const int c = a + kCoastRadius;
                const uint64_t bit = uint64_t{1} << (12 * (c % 5) + b + kCoastRadius);
                at[byColumn][k] =
                    PackedSquare{c < 5 ? bit : 0, c < 5 ? 0 : bit, static_cast<uint8_t>(12 * a), static_cast<uint8_t>(b)};
            }
        }
    }
};
constexpr PackedSquares kPackedSquares{};
#endif

class DepositReach {
public:
    DepositReach(const ReachColumns& columns, int32_t y0);
    void Merge(const ReachColumns& columns, int32_t y0) const;
    // Whether the block square k (in the block's order, kByColumn or not)
    // is not land.
    uint32_t OpenSquares(bool byColumn) const;
    // Block square k becomes land, and its coast is laid from the marks of
    // the stream's next words; returns how many words the coast draws.
    TARNVALE_DEPOSIT_TARGET int LandAndCoast(bool byColumn, int k, uintptr_t marks);

private:
#if UINTPTR_MAX > 0xFFFFFFFFu
    // Land and coast packed as in Reach's 64-bit land: column c in the slot
    // of 12 bits at bit 12 (c % 5) of word c / 5. Two words each, kept in
    // registers: nothing indexes them.
    static constexpr int kSlot = 12;
    static constexpr uint64_t kFiveSlots = (uint64_t{1} << (5 * kSlot)) - 1;
    static constexpr uint64_t kFiveRows = 0x01F01F01F01F01Full;
    // The outer ring of five columns of five rows in slots 0 .. 4.
    static constexpr uint64_t kOuterRing = 0x01F01101101101Full;
    uint64_t land0_ = 0, land1_ = 0;
    uint64_t coast0_ = 0, coast1_ = 0;  // bits 60 .. 63 of coast0_ are spill and mean nothing
#else
    // The outer ring of five columns of five rows, column i at bits 5 i.
    static constexpr uint32_t kOuterRing = 0x1F | 0x11u << 5 | 0x11u << 10 | 0x11u << 15 | 0x1Fu << 20;
    uint32_t land_[kReach];        // bit r: row r of the column
    uint32_t coast_[kReach] = {};  // coast the block laid, bit r: row r
#endif
};

#if UINTPTR_MAX > 0xFFFFFFFFu
inline DepositReach::DepositReach(const ReachColumns& columns, int32_t y0) {
    for (int c = 0; c < 5; ++c) land0_ |= static_cast<uint64_t>(FillMap::Rows9(columns.land[c], y0)) << (kSlot * c);
    for (int c = 5; c < kReach; ++c) {
        land1_ |= static_cast<uint64_t>(FillMap::Rows9(columns.land[c], y0)) << (kSlot * (c - 5));
    }
}
inline void DepositReach::Merge(const ReachColumns& columns, int32_t y0) const {
    for (int c = 0; c < kReach; ++c) {
        const uint64_t land = c < 5 ? land0_ : land1_;
        const uint64_t coast = c < 5 ? coast0_ : coast1_;
        const int shift = kSlot * (c % 5);
        // Only the block's own columns gain land.
        if (c >= kCoastRadius && c < kCoastRadius + kBlockSide) {
            FillMap::SetRows9(columns.land[c], y0, static_cast<uint32_t>(land >> shift) & 0x1FFu);
        }
        FillMap::SetRows9(columns.land[c] + columns.coastOffset, y0, static_cast<uint32_t>(coast >> shift) & 0x1FFu);
    }
}
inline uint32_t DepositReach::OpenSquares(bool byColumn) const {
    // The block: slots 2 .. 6, rows 2 .. 6.
    const uint64_t block = ~((land0_ >> (2 * kSlot)) | (land1_ << (3 * kSlot))) >> kCoastRadius;
    uint32_t open = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const uint32_t notLand = static_cast<uint32_t>(block >> (kSlot * i)) & 0x1Fu;
        open |= byColumn ? notLand << (kBlockSide * i) : kFive.spread[notLand] << i;
    }
    return open;
}
TARNVALE_DEPOSIT_TARGET inline int DepositReach::LandAndCoast(bool byColumn, int k, uintptr_t marks) {
    const PackedSquare& sq = kPackedSquares.at[byColumn][k];
    land0_ |= sq.land0;
    land1_ |= sq.land1;
    const uint64_t five = ((land0_ >> sq.first) | (land1_ << (5 * kSlot - sq.first))) & kFiveSlots;
    const uint64_t sea = ~(five >> sq.row) & kFiveRows;
    const uint64_t kept = _pdep_u64(marks, sea) & kOuterRing;
    const uint64_t coast = (sea & ~kept) << sq.row;
    coast0_ |= coast << sq.first;
    coast1_ |= coast >> (5 * kSlot - sq.first);
    return __builtin_popcountll(sea);
}
#else
inline DepositReach::DepositReach(const ReachColumns& columns, int32_t y0) {
    for (int c = 0; c < kReach; ++c) land_[c] = FillMap::Rows9(columns.land[c], y0);
}
inline void DepositReach::Merge(const ReachColumns& columns, int32_t y0) const {
    for (int c = 0; c < kReach; ++c) {
        if (c >= kCoastRadius && c < kCoastRadius + kBlockSide) FillMap::SetRows9(columns.land[c], y0, land_[c]);
        FillMap::SetRows9(columns.land[c] + columns.coastOffset, y0, coast_[c]);
    }
}
inline uint32_t DepositReach::OpenSquares(bool byColumn) const {
    uint32_t open = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const uint32_t notLand = ~(land_[kCoastRadius + i] >> kCoastRadius) & 0x1Fu;
        open |= byColumn ? notLand << (kBlockSide * i) : kFive.spread[notLand] << i;
    }
    return open;
}
TARNVALE_DEPOSIT_TARGET inline int DepositReach::LandAndCoast(bool byColumn, int k, uintptr_t marks) {
    const int a = kBlockSquareAt.a[byColumn][k];
    const int b = kBlockSquareAt.b[byColumn][k];
    land_[a + kCoastRadius] |= 1u << (b + kCoastRadius);
    uint32_t sea = 0;
    for (int i = 0; i < kCoastSide; ++i) sea |= (~(land_[a + i] >> b) & 0x1Fu) << (kCoastSide * i);
    const uint32_t coast = sea & ~(_pdep_u32(marks, sea) & kOuterRing);
    for (int i = 0; i < kCoastSide; ++i) coast_[a + i] |= ((coast >> (kCoastSide * i)) & 0x1Fu) << b;
    return __builtin_popcount(sea);
}
#endif

// PlaceBlockNear by bit deposit: the same draws and the same squares, with
// the source marking every word against the keeping bound.
template <bool kByColumn>
TARNVALE_DEPOSIT_TARGET void PlaceBlockDeposit(Growth& g, int32_t cx, int32_t cy, WordStream& words) {
    constexpr int kSquareCount = kBlockSide * kBlockSide;
    const int32_t y0 = cy - kCoastRadius;
    const ReachColumns columns(g.map, cx, g.width);
    DepositReach reach(columns, y0);
    uint32_t open = reach.OpenSquares(kByColumn);
    if (open == 0) {  // a block on land: its words decide nothing
        words.Reserve(kSquareCount);
        words.Skip(kSquareCount);
        return;
    }
    int32_t remaining = g.remaining;
    int32_t placed = 0;
    int next = 0;  // the block square whose word is the stream's next
    while (open != 0) {
        // Enough words for the rest of the block and one coast.
        words.Reserve(kSquareCount - next + kCoastDraws);
        const int k = __builtin_ctz(open);
        open &= open - 1;
        words.Skip(k - next);
        next = k + 1;
        const bool place = g.place.Test(words.Peek(0));
        words.Skip(1);
        if (!place) continue;
        ++placed;
        words.Skip(reach.LandAndCoast(kByColumn, k, g.keepMarks.Of(words)));
        if (--remaining == 0) {  // the rest of the block draws nothing
            next = kSquareCount;
            break;
        }
    }
    words.Skip(kSquareCount - next);
    g.remaining = remaining;
    g.landSquares += placed;
    reach.Merge(columns, y0);
}
#endif

// The block of the centre (cx, cy), scanned by column or by row.
template <bool kDeposit>
inline void Block(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
    if (g.width >= kReach && cy >= kCoastRadius && cy + kBlockSide + kCoastRadius <= g.height) {
#if defined(TARNVALE_BIT_DEPOSIT)
        if (kDeposit) {
            if (byColumn) PlaceBlockDeposit<true>(g, cx, cy, words);
            else PlaceBlockDeposit<false>(g, cx, cy, words);
            return;
        }
#endif
        if (byColumn) PlaceBlockNear<true>(g, cx, cy, words);
        else PlaceBlockNear<false>(g, cx, cy, words);
        return;
    }
    int32_t xs[kBlockSide];
    int32_t ys[kBlockSide];
    for (int i = 0; i < kBlockSide; ++i) {
        xs[i] = WrapStep(cx, i, g.width);
        ys[i] = WrapStep(cy, i, g.height);
    }
    if (byColumn) PlaceBlockLiteral<true>(g, xs, ys, words);
    else PlaceBlockLiteral<false>(g, xs, ys, words);
}

}  // namespace

int32_t LandBudget(int32_t width, int32_t height, int32_t landPercent) {
    const int64_t area = static_cast<int64_t>(width) * height;
    return static_cast<int32_t>(area * landPercent / 100);
}

int32_t LandMassCount(int32_t width, int32_t height, int32_t fragmentation) {
    const double v = fragmentation;
    const double t = static_cast<double>(static_cast<int64_t>(width) * height);
    const double t4 = std::sqrt(std::sqrt(t));  // fourth root of the area
    const double t8 = std::sqrt(t4);            // eighth root of the area
    const double a = std::sqrt(11.0 - v / 10.0) + t8 - 1.0;
    const double b = (1.0 + t4) - t4 * std::sqrt(v) / 10.0;
    return static_cast<int32_t>((t / (a * b)) * (v / 100.0)) + 3;
}

int32_t ProgressInterval(int32_t landBudget) {
    const int32_t interval = landBudget / kProgressSteps;
    return interval == 0 ? 1 : interval;
}

void ApportionLand(RandomSource& rng, const ProcessorForms& forms, int32_t landBudget, int32_t progressInterval,
                   std::vector<int32_t>& massBudget, const Progress& progress) {
    const FixedRange count(static_cast<uint32_t>(massBudget.size()));
    int32_t* budget = massBudget.data();
    int32_t counter = 0;
    // A progress value before every progressInterval-th square, then that
    // many squares (or what is left) drawn in one stream.
    for (int32_t i = 0; i < landBudget;) {
        progress.Value(counter++);
        const int32_t run = landBudget - i < progressInterval ? landBudget - i : progressInterval;
        WordStream words(rng);
        uint32_t picks[kApportionBatch];
        for (int32_t k = 0; k < run; k += kApportionBatch) {
            const int batch = run - k < kApportionBatch ? run - k : kApportionBatch;
            words.Reserve(batch);
            count.ReduceAll(words.Ahead(), batch, picks, forms.wideTests);
            words.Skip(batch);
            // Eight picks at a time are taken into registers before their
            // counts change: a count is an int32_t and could, for all the
            // compiler knows, be a pick, so each increment would otherwise
            // wait for the one before.
            int j = 0;
            for (; j + 8 <= batch; j += 8) {
                uint32_t eight[8];
                std::memcpy(eight, picks + j, sizeof eight);
                for (const uint32_t pick : eight) ++budget[pick];
            }
            for (; j < batch; ++j) ++budget[picks[j]];
        }
        i += run;
    }
}

namespace {

// Every land mass's walks, with the blocks placed by bit deposit or not.
// With a host that sees reports, the columns of every block are noted and
// written to its map before each report.
template <bool kDeposit>
void GrowLandMasses(Growth& g, RandomSource& rng, const std::vector<int32_t>& massBudget, int32_t progressInterval,
                    const MapView& map, const Progress& progress) {
    const bool tracking = progress.active();
    const FixedRange widthRange(static_cast<uint32_t>(g.width));
    const FixedRange heightRange(static_cast<uint32_t>(g.height));
    int32_t counter = 0;
    const int32_t massCount = static_cast<int32_t>(massBudget.size());
    int32_t untilReport = 0;  // land masses before the next progress value
    for (int32_t k = 0; k < massCount; ++k) {
        g.remaining = massBudget[static_cast<size_t>(k)];
        int32_t cx = static_cast<int32_t>(rng.Random(widthRange));
        int32_t cy = static_cast<int32_t>(rng.Random(heightRange));
        if (untilReport == 0) {  // k is a multiple of progressInterval
            if (tracking) g.map.WriteBackTouched(map);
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
                Block<kDeposit>(g, cx, cy, byColumn, words);
                if (tracking) g.map.Touch(cx, g.width);
                const int32_t stepX = DrawCentreStep(words);
                const int32_t stepY = DrawCentreStep(words);
                cx = WrapStep(cx, stepX, g.width);
                cy = WrapStep(cy, stepY, g.height);
                if (g.remaining == 0) break;
            }
        }
    }
}

#if defined(TARNVALE_BIT_DEPOSIT)
// The walks with the bit-deposit blocks, compiled for the instructions they
// use and with every block inlined, so that the stream's position stays in a
// register from block to block.
__attribute__((flatten)) TARNVALE_DEPOSIT_TARGET void GrowByDeposit(Growth& g, RandomSource& rng,
                                                                  const std::vector<int32_t>& massBudget,
                                                                  int32_t progressInterval, const MapView& map,
                                                                  const Progress& progress) {
    GrowLandMasses<true>(g, rng, massBudget, progressInterval, map, progress);
}
#endif

}  // namespace

int32_t FillLandMasses(RandomSource& rng, const ProcessorForms& forms, const MapView& map,
                       const std::vector<int32_t>& massBudget, int32_t fragmentation, int32_t progressInterval,
                       const Progress& progress) {
    FillMap fill(map);
    Growth g{fill,
             map.width,
             map.height,
             PercentBelow(100 - fragmentation / 4),
             PercentBelow(fragmentation / 2 + 45),
             0,
             0,
             KeepMarks(fragmentation / 2 + 45, forms.wideTests)};
#if defined(TARNVALE_BIT_DEPOSIT)
    if (forms.fillByDeposit) {
        GrowByDeposit(g, rng, massBudget, progressInterval, map, progress);
        fill.WriteBack(map);
        return g.landSquares;
    }
#endif
    GrowLandMasses<false>(g, rng, massBudget, progressInterval, map, progress);
    fill.WriteBack(map);
    return g.landSquares;
}

}  // namespace tarnvale
