// The fast forms of the land-mass stages for any processor: the apportioning
// in batches, and the filling on bit planes.
//
// The apportioning reduces 32 draws at a time by the land-mass count, which
// is fixed while the budget is apportioned, with a precomputed reciprocal
// (eight at a time with AVX2 where the operation chose it).
//
// The filling works on two bits per square (land, and coast) instead of the
// host's 16-bit codes (FillMap), and writes the squares it lays to the
// host's map before every report and at its end. A block and the coasts of
// its squares reach 9 x 9 squares; away from the top and bottom rows their
// land is read into two 64-bit words once per block (nine 32-bit words on 32-bit targets, where a
// shift of a 64-bit word by a variable count costs more), so that a coast
// finds which of its 24 neighbours are land with a few shifts, and is merged
// back when the block ends. A block first finds its squares that are not
// land yet and visits only those. A coast takes its draws without a branch
// per neighbour: the stream looks ahead at the words the neighbours could
// draw, the tests of the outer ring are read from them at fixed places, and
// the coast then takes the words of the neighbours that are not land at once.
#include <new>

#include "terrain/LandMassGrowthForms.h"
#include "terrain/LandMassGrowthWork.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace tarnvale {

FillMap::FillMap(const MapView& map)
    : height_(map.height),
      stride_(static_cast<size_t>(map.height) / 8 + 2),
      bits_(new uint8_t[2 * stride_ * static_cast<size_t>(map.width)]()),
      grid_(map.grid),
      // One bit per land byte, in whole 64-bit words, and a spare byte for
      // the two bytes a merge marks at once.
      changedWords_((stride_ * static_cast<size_t>(map.width) + 63) / 64),
      changed_(new uint8_t[8 * changedWords_ + 1]()) {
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

FillMap::~FillMap() {
    delete[] bits_;
    delete[] changed_;
}

namespace {

// Rows 0 .. rows - 1 of the host's codes from a land and a coast byte (bit r
// for row r): land as `C`, coast that is not land as `s`, the rest untouched.
inline void WriteRows(TerrainCode* codes, uint32_t land, uint32_t coast, int32_t rows) {
    const uint32_t c = coast & ~land;
    for (int32_t r = 0; r < rows; ++r) {
        if ((land >> r) & 1u) codes[r] = code::kLand;
        else if ((c >> r) & 1u) codes[r] = code::kCoast;
    }
}

// The same for eight rows.
inline void WriteEight(TerrainCode* codes, uint32_t land, uint32_t coast) {
#if defined(__SSE2__)
    // Lane r takes bit r of the land and of the coast byte. Each byte is
    // copied to every lane from a 32-bit value (copying a 16-bit one goes
    // through memory with some compilers, and the load then waits for the
    // narrower store).
    const uint32_t c = coast & ~land;
    const __m128i laneBit = _mm_set_epi16(128, 64, 32, 16, 8, 4, 2, 1);
    const __m128i landLanes = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(land * 0x10001u)), 0);
    const __m128i coastLanes = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(c * 0x10001u)), 0);
    const __m128i isLand = _mm_cmpeq_epi16(_mm_and_si128(landLanes, laneBit), laneBit);
    const __m128i isCoast = _mm_cmpeq_epi16(_mm_and_si128(coastLanes, laneBit), laneBit);
    const __m128i made = _mm_or_si128(_mm_and_si128(isLand, _mm_set1_epi16(static_cast<short>(code::kLand))),
                                      _mm_and_si128(isCoast, _mm_set1_epi16(static_cast<short>(code::kCoast))));
    __m128i* at = reinterpret_cast<__m128i*>(codes);
    const __m128i kept = _mm_andnot_si128(_mm_or_si128(isLand, isCoast), _mm_loadu_si128(at));
    _mm_storeu_si128(at, _mm_or_si128(kept, made));
#else
    WriteRows(codes, land, coast, 8);
#endif
}

// Marks of changed bytes as WriteChanged reads them: a machine word at a
// time (a 64-bit scan costs a call on 32-bit targets).
using MarkWord = uintptr_t;
constexpr size_t kMarkBits = 8 * sizeof(MarkWord);
inline int LowestMark(MarkWord marks) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return __builtin_ctzll(marks);
#else
    return __builtin_ctz(marks);
#endif
}

}  // namespace

void FillMap::WriteChanged() {
    // The marks are read a word at a time, the words that hold marks listed
    // first; a marked byte's column follows from its word's first column, or
    // from the last marked byte's within the word. The marked bytes lie far
    // apart in the host's map and in the planes on a large map: each byte's
    // codes and bits are asked for as it is found and written kAhead bytes
    // later, so that the misses of that many overlap. A column's last byte,
    // whose rows may end before its eighth, is written at once. (Members are
    // read into locals: the stores below could change them.)
    constexpr size_t kAhead = 32;
    TerrainCode* codes[kAhead];
    const uint8_t* lands[kAhead];
    size_t found = 0;
    const size_t stride = stride_;
    const int32_t height = height_;
    const size_t fullBytes = static_cast<size_t>(height_) / 8;  // bytes whose eight rows are on the map
    const TerrainGrid grid = grid_;
    uint8_t* const bits = bits_;
    uint8_t* const changed = changed_;
    const size_t words = changedWords_ * (8 / sizeof(MarkWord));
    if (words == 0) return;
    size_t columnStart = 0;                // land byte index of the column's first byte
    const uint8_t* columnLand = bits;      // the column's land bits
    TerrainCode* columnCodes = grid[0];    // its codes
    size_t x = 0;
    constexpr size_t kRun = 256;  // words whose marked ones are listed at a time
    uint32_t listed[kRun];
    for (size_t run = 0; run < words; run += kRun) {
        // The words that hold marks, listed without a branch per word: most
        // words hold none, and a branch on each would miss at nearly every
        // one that does.
        const size_t runWords = words - run < kRun ? words - run : kRun;
        size_t count = 0;
        for (size_t k = 0; k < runWords; ++k) {
            MarkWord marks;
            std::memcpy(&marks, changed + sizeof marks * (run + k), sizeof marks);
            listed[count] = static_cast<uint32_t>(run + k);
            count += marks != 0 ? 1 : 0;
        }
        for (size_t n = 0; n < count; ++n) {
            const size_t w = listed[n];
            MarkWord marks;
            std::memcpy(&marks, changed + sizeof marks * w, sizeof marks);
            const MarkWord none = 0;
            std::memcpy(changed + sizeof none * w, &none, sizeof none);
            if (kMarkBits * w - columnStart >= stride) {  // the word starts in a later column
                x = kMarkBits * w / stride;
                columnStart = x * stride;
                columnLand = bits + 2 * stride * x;
                columnCodes = grid[x];
            }
            do {
                const size_t i = kMarkBits * w + static_cast<size_t>(LowestMark(marks));
                marks &= marks - 1;
                // A word spans few columns (many only on the smallest maps).
                if (i - columnStart >= stride) {
                    do {
                        columnStart += stride;
                        ++x;
                    } while (i - columnStart >= stride);
                    columnLand = bits + 2 * stride * x;
                    columnCodes = grid[x];
                }
                const size_t j = i - columnStart;
                if (j >= fullBytes) {
                    WriteRows(columnCodes + 8 * j, columnLand[j], columnLand[j + stride],
                              height - static_cast<int32_t>(8 * j));
                    continue;
                }
                // The byte kAhead bytes back is written as this one is asked for.
                const size_t slot = found % kAhead;
                if (found >= kAhead) WriteEight(codes[slot], lands[slot][0], lands[slot][stride]);
                codes[slot] = columnCodes + 8 * j;
                lands[slot] = columnLand + j;
                __builtin_prefetch(codes[slot], 1);
                __builtin_prefetch(lands[slot]);
                __builtin_prefetch(lands[slot] + stride);
                ++found;
            } while (marks != 0);
        }
    }
    for (size_t k = found > kAhead ? found - kAhead : 0; k < found; ++k) {
        WriteEight(codes[k % kAhead], lands[k % kAhead][0], lands[k % kAhead][stride]);
    }
}

namespace {

using namespace growth;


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
    const FillMap::Planes planes = map.ForMerges();
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const uint32_t land = static_cast<uint32_t>(land_[c / 5] >> (kSlot * (c % 5))) & 0x1FFu;
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        planes.MergeRows9(planes.Land(xs[c]), y0, land, coast_[c], gainsLand);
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
    const FillMap::Planes planes = map.ForMerges();
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        planes.MergeRows9(planes.Land(xs[c]), y0, land_[c], coast_[c], gainsLand);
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

// The blocks of the bit-plane form: the packed reach where it is plain, the
// literal block elsewhere.
struct NearBlocks {
    static inline void Block(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
        if (!ReachIsPlain(g, cy)) {
            LiteralBlock(g, cx, cy, byColumn, words);
        } else if (byColumn) {
            PlaceBlockNear<true>(g, cx, cy, words);
        } else {
            PlaceBlockNear<false>(g, cx, cy, words);
        }
    }
};

// Squares apportioned from one look at the stream.
constexpr int kApportionBatch = 32;

}  // namespace

void ApportionInBatches(RandomSource& rng, bool wide, int32_t landBudget, int32_t progressInterval,
                        int32_t* massBudget, int32_t massCount, const Progress& progress) {
    const FixedRange count(static_cast<uint32_t>(massCount));
    int32_t* budget = massBudget;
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
            count.ReduceAll(words.Ahead(), batch, picks, wide);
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

int32_t FillOnBitPlanes(RandomSource& rng, const MapView& map, const int32_t* massBudget, int32_t massCount,
                        int32_t fragmentation, int32_t progressInterval, const Progress& progress) {
    FillMap fill(map);
    Growth g = MakeGrowth(fill, map, fragmentation, false);
    GrowLandMasses<NearBlocks>(g, rng, massBudget, massCount, progressInterval, progress);
    fill.WriteChanged();
    return g.landSquares;
}

}  // namespace tarnvale
