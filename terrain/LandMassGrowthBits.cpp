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
#include "terrain/LandMassGrowthWriteBack.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace tarnvale {

FillMap::FillMap(const MapView& map, bool wideLines, bool allSea)
    : width_(map.width),
      height_(map.height),
      stride_(static_cast<size_t>(map.height) / 8 + 2),
      bits_(new uint8_t[2 * stride_ * static_cast<size_t>(map.width)]()),
      grid_(map.grid),
      groups_(0),
      markRow_(0),
      marks_(nullptr),
      phase_(0),
      lineColumns_(nullptr),
      wholeFrom_(0),
      wholeTo_(0),
      wideLines_(wideLines),
      pastCaches_(map.WrittenPastCaches()) {
    uint32_t other = 0;  // rows read so far that hold neither `C`, `s` nor `S`
    for (int32_t x = 0; x < (allSea ? 0 : map.width); ++x) {
        const TerrainCode* codes = map.grid[x];
        uint8_t* column = Land(x);
        int32_t y = 0;
        for (; y + 16 <= map.height; y += 16) {
            const uint32_t l = SixteenMatch(codes + y, code::kLand);
            const uint32_t c = SixteenMatch(codes + y, code::kCoast);
            other |= ~(l | c | SixteenMatch(codes + y, code::kSea)) & 0xFFFFu;
            const uint32_t pair = PairOfRows(l, c);
            std::memcpy(column + 2 * (y >> 3), &pair, sizeof pair);
        }
        for (; y < map.height; ++y) {
            uint8_t* at = column + 2 * (y >> 3);
            at[0] = static_cast<uint8_t>(at[0] | (codes[y] == code::kLand ? 1u : 0u) << (y & 7));
            at[1] = static_cast<uint8_t>(at[1] | (codes[y] == code::kCoast ? 1u : 0u) << (y & 7));
            other |= codes[y] != code::kLand && codes[y] != code::kCoast && codes[y] != code::kSea ? 1u : 0u;
        }
    }
    // The groups follow the lines of column 0; other columns whose codes lie
    // the same way in their lines are written in whole lines too.
    const uintptr_t first = reinterpret_cast<uintptr_t>(map.grid[0]);
    const bool wholeLines = other == 0 && (first & 15u) == 0;
    phase_ = wholeLines ? static_cast<uint32_t>(first >> 4) & 3u : 0u;
    groups_ = (static_cast<size_t>(map.height + 7) / 8 + phase_ + 3) / 4;
    // A row of marks in whole machine words, with a spare byte for the two
    // bytes a block marks at once; and a spare row for the group after a
    // block's last.
    markRow_ = (static_cast<size_t>(map.width) + 8 + 8 * sizeof(uintptr_t) - 1) / (8 * sizeof(uintptr_t)) *
               sizeof(uintptr_t);
    marks_ = new uint8_t[markRow_ * (groups_ + 1)]();
    // The columns written in whole lines, a machine word of them per strip,
    // and the groups whose four bytes all hold rows of the map: from the
    // first that starts on row 0 or after, to the last that ends on the
    // last byte whose eight rows are all on the map.
    const size_t strips = markRow_ / sizeof(uintptr_t);
    lineColumns_ = new uintptr_t[strips]();
    if (wholeLines) {
        for (int32_t x = 0; x < map.width; ++x) {
            const uintptr_t address = reinterpret_cast<uintptr_t>(map.grid[x]);
            if ((address & 63u) != (first & 63u)) continue;
            const size_t c = static_cast<size_t>(x);
            lineColumns_[c / (8 * sizeof(uintptr_t))] |= uintptr_t{1} << (c % (8 * sizeof(uintptr_t)));
        }
        wholeFrom_ = (phase_ + 3) / 4;
        wholeTo_ = (static_cast<size_t>(map.height) / 8 + phase_) / 4;
    }
}

FillMap::~FillMap() {
    delete[] bits_;
    delete[] marks_;
    delete[] lineColumns_;
}

namespace {

#if defined(__SSE2__)
// Eight codes of a line from a land byte and a byte of coast that is not
// land, as kLineFromLand[land] ^ kLineFromCoast[coast]: lane r of the first
// `C` where bit r is set, else `S`; of the second `S` ^ `s` where bit r is
// set, else 0.
struct LineLanes {
    alignas(16) uint16_t lanes[256][8];
    constexpr LineLanes(uint16_t set, uint16_t clear) : lanes() {
        for (int b = 0; b < 256; ++b) {
            for (int r = 0; r < 8; ++r) lanes[b][r] = ((b >> r) & 1) ? set : clear;
        }
    }
};
constexpr LineLanes kLineFromLand{code::kLand, code::kSea};
constexpr LineLanes kLineFromCoast{static_cast<uint16_t>(code::kSea ^ code::kCoast), 0};
inline __m128i EightCodes(uint32_t land, uint32_t coastOnly) {
    return _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kLineFromLand.lanes[land])),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(kLineFromCoast.lanes[coastOnly])));
}
#endif

// A whole line for any processor: the 32 codes of the four land bytes and
// their coast bytes at `pairs` (GroupRows), on a map where every
// square that is neither land nor coast is sea: land `C`, coast that is not
// land `s`, the rest `S`. Every code follows from the planes, so nothing is
// read from the host's map. On a map that the caches shared by the cores
// cannot be expected to hold the 64 bytes at `codes` (a whole cache line)
// are written past the caches (kStream): no line of the host's map is read
// in to be written, and the host's map does not push the planes out of the
// caches. A smaller one stays in the caches for the stages after, which
// read it next.
struct LinesFromTables {
    template <bool kStream>
    static void Write(TerrainCode* codes, const uint8_t* pairs) {
        uint32_t l, c;
        GroupRows(pairs, l, c);  // bit r: row r of the line is land, and coast
        c &= ~l;                 // coast that is not land
#if defined(__SSE2__)
        __m128i* at = reinterpret_cast<__m128i*>(codes);
        for (int k = 0; k < 4; ++k) {
            const __m128i eight = EightCodes((l >> (8 * k)) & 0xFFu, (c >> (8 * k)) & 0xFFu);
            if (kStream) _mm_stream_si128(at + k, eight);
            else _mm_store_si128(at + k, eight);
        }
#else
        for (int r = 0; r < 32; ++r) {
            const uint32_t bit = uint32_t{1} << r;
            codes[r] = (l & bit) ? code::kLand : (c & bit) ? code::kCoast : code::kSea;
        }
#endif
    }
};

}  // namespace

void FillMap::WriteChanged() {
    const size_t strips = (static_cast<size_t>(width_) + kMarkBits - 1) / kMarkBits;
    const MarkedGroups groups{grid_,   marks_,   lineColumns_, bits_,      ColumnBytes(), strips,
                              groups_, markRow_, phase_,       wholeFrom_, wholeTo_,      height_};
    const bool stream = pastCaches_;
#if defined(TARNVALE_LINES_BY_AVX2)
    if (wideLines_) {
        WriteMarkedByAvx2(groups, stream);
        return;
    }
#endif
    if (stream) {
        WriteMarked<LinesFromTables, true>(groups);
#if defined(__SSE2__)
        _mm_sfence();  // the streamed lines are in place before the host reads its map
#endif
    } else {
        WriteMarked<LinesFromTables, false>(groups);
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
    // Merges the land and coast into the map and marks the groups whose
    // squares changed.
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
    uint32_t changed[kReach];
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const uint32_t land = static_cast<uint32_t>(land_[c / 5] >> (kSlot * (c % 5))) & 0x1FFu;
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        changed[c] = MergeRows9(planes.Land(xs[c]), y0, gainsLand ? land : 0, coast_[c]);
    }
    planes.MarkReach(xs[0], xs[8] == xs[0] + 8 ? nullptr : xs, y0, changed);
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
    uint32_t changed[kReach];
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        changed[c] = MergeRows9(planes.Land(xs[c]), y0, gainsLand ? land_[c] : 0, coast_[c]);
    }
    planes.MarkReach(xs[0], xs[8] == xs[0] + 8 ? nullptr : xs, y0, changed);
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
    const NineRows nine(y0);
    for (int c = 0; c < kReach; ++c) rows[c] = nine.Land(ReadPair(g.map.Land(xs[c]), y0));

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
    const int32_t before = g.landSquares;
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
            PrefetchNextCentre(g, words);
            next = kSquares;
            break;
        }
        words.Reserve(kSquares - next);
    }
    words.Skip(kSquares - next);
    if (g.landSquares != before) reach.Merge(g.map, xs, y0);  // a block that placed nothing changed nothing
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

int32_t FillOnBitPlanes(RandomSource& rng, bool wideLines, bool allSea, const MapView& map, const int32_t* massBudget,
                        int32_t massCount, int32_t fragmentation, int32_t progressInterval, const Progress& progress) {
    FillMap fill(map, wideLines, allSea);
    Growth g = MakeGrowth(fill, map, fragmentation, false);
    GrowLandMasses<NearBlocks>(g, rng, massBudget, massCount, progressInterval, progress);
    fill.WriteChanged();
    return g.landSquares;
}

}  // namespace tarnvale
