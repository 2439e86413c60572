// The filling with the coasts by bit deposit: the fast form for processors
// with fast pdep (compiled with popcnt, BMI1 and BMI2; chosen only where the
// processor has them and does pdep fast).
//
// The filling marks the words the stream has buffered with the outer ring's
// test (eight words at a time with AVX2 where the operation chose it, and
// again whenever the source refills: KeepMarks), the squares of a new land
// square's neighbourhood that are not land form a mask in the order they
// draw, and depositing the marks of the next words into that mask gives each
// square the test of its own word in one instruction. The blocks near the top
// and bottom rows and on the smallest maps take the literal rule, as in the
// bit-plane form.
//
// A block's reach (its 9 x 9 squares) is read with one 32-bit load per
// column, its land and coast side by side, and split by bit extraction. It
// is packed into two 64-bit words of
// land and two of coast, five columns of twelve bits in each, so that a new
// square's 5 x 5 neighbourhood is two shifts away. On 64-bit targets they
// are general registers; on 32-bit targets each lies in an SSE2 register,
// where a 64-bit shift by a variable count is one instruction, and the
// neighbourhood is gathered into 25 bits for the 32-bit deposit and spread
// back after it. The merge marks the groups of rows where the block laid
// land or new coast, several columns at once by bit extraction.
#include <immintrin.h>

#include "terrain/LandMassGrowthForms.h"
#include "terrain/LandMassGrowthWork.h"

#if defined(TARNVALE_FILL_BY_DEPOSIT)

namespace tarnvale {

namespace {

using namespace growth;

// The reach of a block for the bit-deposit path: the same squares as Reach,
// with the coast of a new land square found in a few instructions. The
// squares of the 5 x 5 neighbourhood that are not land are a mask in the
// order they draw (column by column, each from its first row), so the i-th
// of them draws the i-th word from the stream's position; depositing the
// marks of the next words (whether each word keeps an outer-ring square)
// into that mask gives every square the mark of its own word at once.
// The columns of a block's reach in the fill map: reach column c (map
// column cx - 2 + c, wrapped) has its land and coast bits at column[c].
struct ReachColumns {
    uint8_t* column[kReach];
    FillMap& map;
    int32_t cx;
    int32_t width;
    bool sideBySide;  // the columns do not wrap: column c is cx - 2 + c

    ReachColumns(FillMap& fill, int32_t centre, int32_t mapWidth)
        : map(fill), cx(centre), width(mapWidth),
          sideBySide(centre >= kCoastRadius && centre + kReach - kCoastRadius <= mapWidth) {
        if (sideBySide) {
            uint8_t* first = map.Land(cx - kCoastRadius);
            for (int c = 0; c < kReach; ++c) column[c] = first + map.ColumnBytes() * static_cast<size_t>(c);
        } else {
            for (int c = 0; c < kReach; ++c) column[c] = map.Land(WrapStep(cx, c - kCoastRadius, width));
        }
    }

    // Marks the groups whose rows `changed[c]` (bit r for row y0 + r)
    // changed in reach column c.
    void Mark(const FillMap::Planes& planes, int32_t y0, const uint32_t* changed) const {
        if (sideBySide) {
            planes.MarkReach(cx - kCoastRadius, nullptr, y0, changed);
            return;
        }
        int32_t xs[kReach];
        for (int c = 0; c < kReach; ++c) xs[c] = WrapStep(cx, c - kCoastRadius, width);
        planes.MarkReach(xs[0], xs, y0, changed);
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

// The open squares in the order of the block's coin flip, chosen without a
// branch: the flip is as likely either way, so a branch on it would be
// mispredicted at every other block.
inline uint32_t PickOrder(bool byColumn, uint32_t byColumns, uint32_t byRows) {
    const uint32_t pick = 0u - static_cast<uint32_t>(byColumn);
    return (byColumns & pick) | (byRows & ~pick);
}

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
#else
// The same for the packed words in SSE2 registers: the land bit, and the
// shift counts as the 64-bit shifts read them.
struct PackedSquare {
    uint64_t land0, land1;
    uint64_t first;  // 12 a
    uint64_t back;   // 60 - 12 a
    uint64_t row;    // b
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
                at[byColumn][k] = PackedSquare{c < 5 ? bit : 0, c < 5 ? 0 : bit, static_cast<uint64_t>(12 * a),
                                               static_cast<uint64_t>(60 - 12 * a), static_cast<uint64_t>(b)};
            }
        }
    }
};
constexpr PackedSquares kPackedSquares{};
#endif

class DepositReach {
public:
    DepositReach(const ReachColumns& columns, int32_t y0);
    void Merge(ReachColumns& columns, int32_t y0) const;
    // Whether the block square k (in the block's order, by column or by row)
    // is not land.
    uint32_t OpenSquares(bool byColumn) const;
    // Takes the coast of the reach from the block's reads before the block
    // lays its own (the merge marks only the groups where the block laid
    // new coast or land; on 32-bit targets the merge finds them as it
    // writes).
    void ReadCoast(int32_t y0);
    // Block square k becomes land, and its coast is laid from the marks of
    // the stream's next words; returns how many words the coast draws.
    int LandAndCoast(bool byColumn, int k, uintptr_t marks);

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
    static constexpr uint64_t kEachSlot = 0x0001001001001001ull;  // bit 0 of each of five slots
    static constexpr uint64_t kNineRows = 0x1FFu * kEachSlot;      // rows 0 .. 8 of each slot
    static constexpr uint64_t kFourSlots = (uint64_t{1} << (4 * kSlot)) - 1;
    uint64_t land0_ = 0, land1_ = 0;
    uint64_t coast0_ = 0, coast1_ = 0;  // bits 60 .. 63 of coast0_ and slot 4 of coast1_ are spill and mean nothing
    uint64_t firstLand0_ = 0, firstLand1_ = 0;    // the land when the block began
    uint64_t firstCoast0_ = 0, firstCoast1_ = 0;  // and the coast (ReadCoast)
    uint32_t pairs_[kReach];                      // the reads of the columns' land and coast
#else
    // The same packed words as on 64-bit targets, each in the low half of
    // an SSE2 register, where a 64-bit shift by a variable count is one
    // instruction. A coast's five columns of five rows are gathered into
    // 25 bits for the 32-bit deposit and spread back after it.
    static constexpr uint32_t kLowSlots = 0x1F01F01Fu;   // rows 0 .. 4 of slots 0 .. 2 in the low half
    static constexpr uint32_t kHighSlots = 0x001F01F0u;  // and of slots 3 and 4 in the high half
    // The outer ring of five columns of five rows, column i at bits 5 i.
    static constexpr uint32_t kOuterRing = 0x1F | 0x11u << 5 | 0x11u << 10 | 0x11u << 15 | 0x1Fu << 20;
    // Three columns' changed rows side by side, column j in the slot of ten
    // bits at bit 10 j (Merge).
    static constexpr int kMarkSlot = 10;
    static constexpr uint32_t kEachSlot = 1u | 1u << kMarkSlot | 1u << (2 * kMarkSlot);  // bit 0 of each slot
    static constexpr uint32_t kNineRows = 0x1FFu * kEachSlot;                            // rows 0 .. 8 of each slot
    static constexpr uint32_t kFlags = kNineRows + kEachSlot;                            // bit 9 of each slot
    // The nine rows in slot `slot` of the packed word whose halves are `low`
    // and `high`.
    static uint32_t Slot(uint32_t low, uint32_t high, int slot) {
        switch (slot) {
            case 0: return low & 0x1FFu;
            case 1: return (low >> 12) & 0x1FFu;
            case 2: return (low >> 24 | high << 8) & 0x1FFu;
            case 3: return (high >> 4) & 0x1FFu;
            default: return (high >> 16) & 0x1FFu;
        }
    }
    __m128i land0_, land1_;
    __m128i coast0_ = _mm_setzero_si128(), coast1_ = _mm_setzero_si128();  // with the same spill as there
    uint32_t block_[kBlockSide];  // land of the block's columns when it began, bit r: row r
#endif
};

#if UINTPTR_MAX > 0xFFFFFFFFu
inline DepositReach::DepositReach(const ReachColumns& columns, int32_t y0) {
    for (int c = 0; c < kReach; ++c) pairs_[c] = ReadPair(columns.column[c], y0);
    const NineRows rows(y0);
    for (int c = 0; c < 5; ++c) land0_ |= static_cast<uint64_t>(rows.Land(pairs_[c])) << (kSlot * c);
    for (int c = 5; c < kReach; ++c) land1_ |= static_cast<uint64_t>(rows.Land(pairs_[c])) << (kSlot * (c - 5));
    firstLand0_ = land0_;
    firstLand1_ = land1_;
}
inline void DepositReach::ReadCoast(int32_t y0) {
    const NineRows rows(y0);
    for (int c = 0; c < 5; ++c) firstCoast0_ |= static_cast<uint64_t>(rows.Coast(pairs_[c])) << (kSlot * c);
    for (int c = 5; c < kReach; ++c) firstCoast1_ |= static_cast<uint64_t>(rows.Coast(pairs_[c])) << (kSlot * (c - 5));
}
inline void DepositReach::Merge(ReachColumns& columns, int32_t y0) const {
    const FillMap::Planes planes = columns.map.ForMerges();
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const uint64_t land = c < 5 ? land0_ : land1_;
        const uint64_t coast = c < 5 ? coast0_ : coast1_;
        const int shift = kSlot * (c % 5);
        // Only the block's own columns gain land.
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        const uint32_t landRows = gainsLand ? static_cast<uint32_t>(land >> shift) & 0x1FFu : 0;
        const uint32_t coastRows = static_cast<uint32_t>(coast >> shift) & 0x1FFu;
        MergeRows9(columns.column[c], y0, landRows, coastRows);
    }
    // The rows where the block laid land or new coast.
    const uint64_t changed[2] = {(land0_ ^ firstLand0_) | (coast0_ & ~firstCoast0_ & kNineRows),
                                 (land1_ ^ firstLand1_) | (coast1_ & ~firstCoast1_ & kNineRows & kFourSlots)};
    if (!columns.sideBySide) {
        uint32_t rows[kReach];
        for (int c = 0; c < kReach; ++c) rows[c] = static_cast<uint32_t>(changed[c / 5] >> (kSlot * (c % 5))) & 0x1FFu;
        columns.Mark(planes, y0, rows);
        return;
    }
    // Which columns have such rows in the first group and which in the
    // next, five columns at a time: a slot's rows of a group, plus 0x1FF,
    // reach bit 9 of the slot when any is set.
    const uint64_t first = FillMap::Planes::FirstGroupRows(y0, planes.phase) * kEachSlot;
    const uint64_t next = first ^ kNineRows;
    const uint64_t flags = kNineRows + kEachSlot;  // bit 9 of each slot
    const uint32_t inFirst = static_cast<uint32_t>(_pext_u64(((changed[0] & first) + kNineRows) & flags, flags) |
                                                   _pext_u64(((changed[1] & first) + kNineRows) & flags, flags) << 5);
    const uint32_t inNext = static_cast<uint32_t>(_pext_u64(((changed[0] & next) + kNineRows) & flags, flags) |
                                                  _pext_u64(((changed[1] & next) + kNineRows) & flags, flags) << 5);
    planes.MarkColumns(columns.cx - kCoastRadius, y0, inFirst, inNext);
}
inline uint32_t DepositReach::OpenSquares(bool byColumn) const {
    // The block: slots 2 .. 6, rows 2 .. 6.
    const uint64_t block = ~((land0_ >> (2 * kSlot)) | (land1_ << (3 * kSlot))) >> kCoastRadius;
    uint32_t byColumns = 0, byRows = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const uint32_t notLand = static_cast<uint32_t>(block >> (kSlot * i)) & 0x1Fu;
        byColumns |= notLand << (kBlockSide * i);
        byRows |= kFive.spread[notLand] << i;
    }
    return PickOrder(byColumn, byColumns, byRows);
}
inline int DepositReach::LandAndCoast(bool byColumn, int k, uintptr_t marks) {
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
    uint32_t rows[kReach];
    const NineRows nine(y0);
    for (int c = 0; c < kReach; ++c) rows[c] = nine.Land(ReadPair(columns.column[c], y0));
    for (int i = 0; i < kBlockSide; ++i) block_[i] = rows[kCoastRadius + i];
    land0_ = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(rows[0] | rows[1] << 12 | rows[2] << 24)),
                                _mm_cvtsi32_si128(static_cast<int>(rows[2] >> 8 | rows[3] << 4 | rows[4] << 16)));
    land1_ = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(rows[5] | rows[6] << 12 | rows[7] << 24)),
                                _mm_cvtsi32_si128(static_cast<int>(rows[7] >> 8 | rows[8] << 4)));
}
// The merge finds the changed rows as it writes them: nothing to take
// first (the coast lies in the lines the block's reads brought in).
inline void DepositReach::ReadCoast(int32_t) {}
inline void DepositReach::Merge(ReachColumns& columns, int32_t y0) const {
    const FillMap::Planes planes = columns.map.ForMerges();
    // The packed words' halves.
    uint32_t halves[8];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(halves), land0_);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(halves + 2), land1_);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(halves + 4), coast0_);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(halves + 6), coast1_);
    uint32_t changed[kReach];
#pragma GCC unroll 9
    for (int c = 0; c < kReach; ++c) {
        const int w = 2 * (c / 5);
        const bool gainsLand = c >= kCoastRadius && c < kCoastRadius + kBlockSide;
        const uint32_t landRows = gainsLand ? Slot(halves[w], halves[w + 1], c % 5) : 0;
        const uint32_t coastRows = Slot(halves[w + 4], halves[w + 5], c % 5);
        changed[c] = MergeRows9(columns.column[c], y0, landRows, coastRows);
    }
    if (!columns.sideBySide) {
        columns.Mark(planes, y0, changed);
        return;
    }
    // Which columns changed rows in the first group and which in the next,
    // three columns at a time: the changed rows of each column in a slot of
    // ten bits, a slot's rows of a group plus 0x1FF reach the slot's tenth
    // bit when any is set.
    const uint32_t first = FillMap::Planes::FirstGroupRows(y0, planes.phase) * kEachSlot;
    const uint32_t next = first ^ kNineRows;
    uint32_t inFirst = 0, inNext = 0;
#pragma GCC unroll 3
    for (int w = 0; w < 3; ++w) {
        const uint32_t three =
            changed[3 * w] | changed[3 * w + 1] << kMarkSlot | changed[3 * w + 2] << (2 * kMarkSlot);
        inFirst |= _pext_u32(((three & first) + kNineRows) & kFlags, kFlags) << (3 * w);
        inNext |= _pext_u32(((three & next) + kNineRows) & kFlags, kFlags) << (3 * w);
    }
    planes.MarkColumns(columns.cx - kCoastRadius, y0, inFirst, inNext);
}
inline uint32_t DepositReach::OpenSquares(bool byColumn) const {
    uint32_t byColumns = 0, byRows = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const uint32_t notLand = ~(block_[i] >> kCoastRadius) & 0x1Fu;
        byColumns |= notLand << (kBlockSide * i);
        byRows |= kFive.spread[notLand] << i;
    }
    return PickOrder(byColumn, byColumns, byRows);
}
inline int DepositReach::LandAndCoast(bool byColumn, int k, uintptr_t marks) {
    const PackedSquare& sq = kPackedSquares.at[byColumn][k];
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sq.first));
    const __m128i back = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sq.back));
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sq.row));
    land0_ = _mm_or_si128(land0_, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sq.land0)));
    land1_ = _mm_or_si128(land1_, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sq.land1)));
    // Columns a .. a + 4 in slots 0 .. 4, their rows b .. b + 4 that are
    // not land at the bottom of each slot.
    const __m128i five = _mm_or_si128(_mm_srl_epi64(land0_, first), _mm_sll_epi64(land1_, back));
    const __m128i sea = _mm_andnot_si128(_mm_srl_epi64(five, row), _mm_set_epi32(0, 0, static_cast<int>(kHighSlots), static_cast<int>(kLowSlots)));
    const uint32_t sea25 = _pext_u32(static_cast<uint32_t>(_mm_cvtsi128_si32(sea)), kLowSlots) |
                           _pext_u32(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(sea, 32))), kHighSlots) << 15;
    const uint32_t coast25 = sea25 & ~(_pdep_u32(static_cast<uint32_t>(marks), sea25) & kOuterRing);
    const __m128i coast =
        _mm_sll_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(_pdep_u32(coast25, kLowSlots))),
                                         _mm_cvtsi32_si128(static_cast<int>(_pdep_u32(coast25 >> 15, kHighSlots)))),
                      row);
    coast0_ = _mm_or_si128(coast0_, _mm_sll_epi64(coast, first));
    coast1_ = _mm_or_si128(coast1_, _mm_srl_epi64(coast, back));
    return __builtin_popcount(sea25);
}
#endif

// A plain block by bit deposit: the same draws and the same squares as the
// bit-plane form's, with the buffered words marked against the keeping
// bound.
inline void PlaceBlockDeposit(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
    constexpr int kSquareCount = kBlockSide * kBlockSide;
    const int32_t y0 = cy - kCoastRadius;
    ReachColumns columns(g.map, cx, g.width);
    DepositReach reach(columns, y0);
    uint32_t open = reach.OpenSquares(byColumn);
    if (open == 0) {  // a block on land: its words decide nothing
        words.Reserve(kSquareCount);
        words.Skip(kSquareCount);
        return;
    }
    reach.ReadCoast(y0);
    int32_t remaining = g.remaining;
    int32_t placed = 0;
    int next = 0;  // the block square whose word is the stream's next
    // The marks stay in place while the stream does not refill: the loop's
    // Reserve is the only place where it can, and renews them when it does.
    g.keepMarks.Renew(words);
    while (open != 0) {
        // Enough words for the rest of the block and one coast.
        const int need = kSquareCount - next + kCoastDraws;
        if (__builtin_expect(words.Buffered() < need, 0)) {
            words.Reserve(need);
            g.keepMarks.Renew(words);
        }
        const int k = __builtin_ctz(open);
        open &= open - 1;
        words.Skip(k - next);
        next = k + 1;
        const bool place = g.place.Test(words.Peek(0));
        words.Skip(1);
        if (!place) continue;
        ++placed;
        words.Skip(reach.LandAndCoast(byColumn, k, g.keepMarks.Marked(words)));
        if (--remaining == 0) {  // the rest of the block draws nothing
            PrefetchNextCentre(g, words);
            next = kSquareCount;
            break;
        }
    }
    words.Skip(kSquareCount - next);
    g.remaining = remaining;
    g.landSquares += placed;
    if (placed != 0) reach.Merge(columns, y0);  // a block that placed nothing changed nothing
}

// The blocks of the bit-deposit form.
struct DepositBlocks {
    static inline void Block(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
        if (!ReachIsPlain(g, cy)) {
            LiteralBlock(g, cx, cy, byColumn, words);
        } else {
            PlaceBlockDeposit(g, cx, cy, byColumn, words);
        }
    }
};

// The walks with every block inlined, so that the stream's position stays in
// a register from block to block.
__attribute__((flatten)) void GrowByDeposit(Growth& g, RandomSource& rng, const int32_t* massBudget,
                                            int32_t massCount, int32_t progressInterval,
                                            const Progress& progress) {
    GrowLandMasses<DepositBlocks>(g, rng, massBudget, massCount, progressInterval, progress);
}

}  // namespace

int32_t FillByDeposit(RandomSource& rng, bool wideMarks, bool wideLines, bool allSea, const MapView& map,
                      const int32_t* massBudget, int32_t massCount, int32_t fragmentation, int32_t progressInterval,
                      const Progress& progress) {
    FillMap fill(map, wideLines, allSea);
    Growth g = MakeGrowth(fill, map, fragmentation, wideMarks);
    GrowByDeposit(g, rng, massBudget, massCount, progressInterval, progress);
    fill.WriteChanged();
    return g.landSquares;
}

}  // namespace tarnvale

#endif
