// Land-mass definition from runs of land.
//
// The scan-and-fill (DefineLandMasses.cpp) gives every connected group of
// land squares (through the eight neighbours, across the edges that wrap)
// the next number when the row-by-row scan meets its first square, and marks
// every other square not land. This form reaches the same entries reading
// the host's map once, in its own column order, and writing each entry once:
//
//   1. A bitmap of the land, row by row, a word of columns at a time; the
//      squares of cities on category 0 or 1 are land.
//   2. The runs of land of every row, read once into a table in scan order
//      (a run number each, its first and last column in 16 bits), kept at
//      the end of the land-mass grid's own entries where the rows written
//      in step 4 do not reach it before it is read.
//   3. Each run joined by union-find with the runs of the row above that
//      touch it (through the corners, and across an edge that wraps), the
//      lower run number always the root; a group's root is so its first run
//      in scan order, the run holding its first square. Per column of the
//      row above, a table says which of its runs end there or later and how
//      many start by it, so that the upper runs a run touches are found by
//      two look-ups without a branch on the coast's shape: the run takes the
//      first one's parent, and the first and the last are joined after the
//      row.
//   4. The runs again in scan order: a root takes the next land-mass number,
//      every other run its root's; each row is written once, runs and gaps.
//
// The land masses alone (for the owner engine, which reads no grid) stop
// after the numbering of step 4 without writing a row: each city finds its
// run among its row's runs, the cities taken row by row.
//
// When the numbers run out, at the group numbered 0xFFFD whose first square
// is S, the scan marks every square after S that it finds unvisited out of
// numbers. The numbered groups are complete, and each of their fills marked
// the non-land squares around it not land; so after S a square keeps
// kNotLand only when it touches a numbered square, and every other square
// after S, land of the later groups included, is out of numbers.
#include "ownership/DefineLandMassesByRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "grid/BitWord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvale {

namespace {

using namespace landmass;

constexpr uint32_t kNumberCount = kLastNumber - kFirstNumber + 1;  // 65 532

// One bit per square, row by row: row y is `rowWords` words, square x is bit
// x % kBitWordBits of word x / kBitWordBits; the bits past the last column
// are 0.
class RowBits {
public:
    RowBits(int32_t width, int32_t height)
        : rowWords_((static_cast<size_t>(width) + kBitWordBits - 1) / kBitWordBits),
          words_(rowWords_ * static_cast<size_t>(height), 0) {}

    size_t rowWords() const { return rowWords_; }
    BitWord* Row(int32_t y) { return words_.data() + static_cast<size_t>(y) * rowWords_; }
    const BitWord* Row(int32_t y) const { return words_.data() + static_cast<size_t>(y) * rowWords_; }
    void Set(int32_t x, int32_t y) {
        Row(y)[static_cast<size_t>(x) / kBitWordBits] |= BitWord{1} << (static_cast<size_t>(x) % kBitWordBits);
    }

private:
    size_t rowWords_;
    std::vector<BitWord> words_;
};

// The most land codes compared one by one when the land bitmap is made.
constexpr size_t kMostComparedCodes = 12;

// The land bitmap. Eight columns of the host's map are read side by side
// from top to bottom, each in its own order, and their bits written as one
// byte of each row's words (the targets are little-endian).
RowBits LandBits(const MapView& map, const TerrainTable& terrain, const std::vector<CitySite>& sites) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bytes of a word in column order");
    std::vector<uint8_t> landCode(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        landCode[c] = TerrainTable::IsLandCategory(terrain.Category(static_cast<uint16_t>(c))) ? 1 : 0;
    }
    const uint8_t* const isLand = landCode.data();
    RowBits land(map.width, map.height);
    const size_t rowBytes = land.rowWords() * sizeof(BitWord);
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(land.Row(0));
    const int32_t height = map.height;
#if defined(__SSE2__)
    // With a few land codes, sixteen rows of eight columns at a time by
    // comparing the codes with each of them; the rows left after the last
    // sixteen by the look-up below.
    std::vector<uint16_t> landCodes;
    for (uint32_t c = 0; c < 65536 && landCodes.size() <= kMostComparedCodes; ++c) {
        if (isLand[c]) landCodes.push_back(static_cast<uint16_t>(c));
    }
    const int32_t compared = landCodes.size() <= kMostComparedCodes ? height - height % 16 : 0;
    __m128i wanted[kMostComparedCodes];
    const size_t wantedCount = std::min(landCodes.size(), kMostComparedCodes);
    for (size_t i = 0; i < wantedCount; ++i) wanted[i] = _mm_set1_epi16(static_cast<short>(landCodes[i]));
    for (int32_t x = 0; x + 8 <= map.width; x += 8) {
        for (int32_t y = 0; y < compared; y += 16) {
            __m128i rows = _mm_setzero_si128();
            for (int c = 0; c < 8; ++c) {
                const TerrainCode* codes = map.grid[x + c] + y;
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
                const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 8));
                __m128i landLo = _mm_setzero_si128(), landHi = _mm_setzero_si128();
                for (size_t i = 0; i < wantedCount; ++i) {
                    landLo = _mm_or_si128(landLo, _mm_cmpeq_epi16(lo, wanted[i]));
                    landHi = _mm_or_si128(landHi, _mm_cmpeq_epi16(hi, wanted[i]));
                }
                rows = _mm_or_si128(rows, _mm_and_si128(_mm_packs_epi16(landLo, landHi),
                                                        _mm_set1_epi8(static_cast<char>(1 << c))));
            }
            uint8_t row[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), rows);
            uint8_t* out = bytes + x / 8 + static_cast<size_t>(y) * rowBytes;
            for (int j = 0; j < 16; ++j, out += rowBytes) *out = row[j];
        }
    }
#else
    const int32_t compared = 0;
#endif
    int32_t x = 0;
    for (; x + 8 <= map.width; x += 8) {
        const TerrainCode* const* k = map.grid + x;
        const TerrainCode *k0 = k[0], *k1 = k[1], *k2 = k[2], *k3 = k[3];
        const TerrainCode *k4 = k[4], *k5 = k[5], *k6 = k[6], *k7 = k[7];
        uint8_t* out = bytes + x / 8 + static_cast<size_t>(compared) * rowBytes;
        for (int32_t y = compared; y < height; ++y, out += rowBytes) {
            *out = static_cast<uint8_t>(isLand[k0[y]] | isLand[k1[y]] << 1 | isLand[k2[y]] << 2 | isLand[k3[y]] << 3 |
                                        isLand[k4[y]] << 4 | isLand[k5[y]] << 5 | isLand[k6[y]] << 6 |
                                        isLand[k7[y]] << 7);
        }
    }
    for (; x < map.width; ++x) {
        const TerrainCode* column = map.grid[x];
        uint8_t* out = bytes + x / 8;
        const int shift = x % 8;
        for (int32_t y = 0; y < height; ++y, out += rowBytes) *out |= static_cast<uint8_t>(isLand[column[y]] << shift);
    }
    for (const CitySite& s : sites) {
        const int32_t category = terrain.Category(map.grid[s.x][s.y]);
        if (category == 0 || category == 1) land.Set(s.x, s.y);
    }
    return land;
}

// The starts and the ends of the runs of set bits in word i of a row: the
// bits with no set bit to their left (right) in the row.
inline BitWord RunStarts(const BitWord* row, size_t i) {
    const BitWord carry = i > 0 ? row[i - 1] >> (kBitWordBits - 1) : 0;
    return row[i] & ~((row[i] << 1) | carry);
}
inline BitWord RunEnds(const BitWord* row, size_t i, size_t words) {
    const BitWord after = i + 1 < words ? row[i + 1] << (kBitWordBits - 1) : 0;
    return row[i] & ~((row[i] >> 1) | after);
}

// The runs of set bits of one row, left to right: run i covers columns
// columns[2i] .. columns[2i + 1]. Returns their number.
size_t RowRuns(const BitWord* row, size_t words, uint16_t* columns) {
    size_t n = 0, m = 0;
    for (size_t i = 0; i < words; ++i) {
        const int32_t base = static_cast<int32_t>(i * kBitWordBits);
        for (BitWord first = RunStarts(row, i); first != 0; first &= first - 1, n += 2) {
            columns[n] = static_cast<uint16_t>(base + LowestBit(first));
        }
        for (BitWord last = RunEnds(row, i, words); last != 0; last &= last - 1, m += 2) {
            columns[m + 1] = static_cast<uint16_t>(base + LowestBit(last));
        }
    }
    return n / 2;
}

// Every run of land of the map in scan order, read once: run r covers
// columns Start(r) .. End(r) of its row, and the runs of row y are First(y)
// up to First(y + 1). The table takes four bytes a run, and lies at the end
// of the land-mass grid's own entries where the rows written before a run
// is read cannot reach it; elsewhere in memory of its own.
struct LandRuns {
    LandRuns(const RowBits& land, int32_t height, LandMassGrid* grid) : rowFirst(static_cast<size_t>(height) + 1) {
        size_t runs = 0;
        for (int32_t y = 0; y < height; ++y) {
            rowFirst[static_cast<size_t>(y)] = static_cast<uint32_t>(runs);
            for (size_t i = 0; i < land.rowWords(); ++i) runs += CountBits(RunStarts(land.Row(y), i));
        }
        rowFirst[static_cast<size_t>(height)] = static_cast<uint32_t>(runs);
        count = runs;
        columns = grid != nullptr ? InGrid(*grid, height) : nullptr;
        if (columns == nullptr) {
            own.reset(new uint16_t[2 * runs + 2]);
            columns = own.get();
        }
        for (int32_t y = 0; y < height; ++y) {
            RowRuns(land.Row(y), land.rowWords(), columns + 2 * static_cast<size_t>(First(y)));
        }
    }
    size_t size() const { return count; }
    uint32_t First(int32_t y) const { return rowFirst[static_cast<size_t>(y)]; }
    size_t Count(int32_t y) const { return rowFirst[static_cast<size_t>(y) + 1] - rowFirst[static_cast<size_t>(y)]; }
    const uint16_t* Row(int32_t y) const { return columns + 2 * static_cast<size_t>(First(y)); }

    size_t count = 0;
    uint16_t* columns = nullptr;     // first and last column of each run, not cleared first
    std::unique_ptr<uint16_t[]> own;  // where the grid cannot hold them
    std::vector<uint32_t> rowFirst;

private:
    // The table at the end of the grid's entries, when every row y written
    // (with its writes up to eight entries past its end) stays below the
    // runs of the rows after it: the rows are written top to bottom, each
    // after its own runs are copied out.
    uint16_t* InGrid(LandMassGrid& grid, int32_t height) const {
        const size_t entries = grid.size(), width = static_cast<size_t>(grid.width());
        if (2 * count + 8 > entries) return nullptr;
        const size_t base = (entries - 2 * count) & ~size_t{1};  // entry index of run 0, four-byte aligned
        for (int32_t y = 0; y + 1 < height; ++y) {
            const size_t written = width * (static_cast<size_t>(y) + 1) + 8;
            if (base + 2 * static_cast<size_t>(First(y + 1)) < written) return nullptr;
        }
        return grid.data() + base;
    }
};

// Per value of a byte, per bit position k: the set bits at k or below, and
// those below k.
struct ByteCounts {
    uint8_t upTo[256][8];
    uint8_t below[256][8];
    constexpr ByteCounts() : upTo(), below() {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                below[b][k] = static_cast<uint8_t>(n);
                n += (b >> k) & 1;
                upTo[b][k] = static_cast<uint8_t>(n);
            }
        }
    }
};
constexpr ByteCounts kByteCounts;

// Which runs of a row reach each column, so that the runs of the row below
// that touch a column window are found by two look-ups, without a branch on
// the coast's shape: the runs reaching into columns lo..hi are run numbers
// first + from[lo] up to but not including first + past[hi], none when
// past[hi] <= from[lo].
//   from[c]: the runs of the row ending before column c;
//   past[c]: the runs of the row starting at column c or before it.
// A row of at most kWidestForRuns columns has at most 32 768 runs, so both
// fit 16 bits.
struct RowReach {
    explicit RowReach(size_t words) : from(words * kBitWordBits), past(words * kBitWordBits) {}

    void Read(const BitWord* row, size_t words, uint32_t firstRun, size_t runCount) {
        first = firstRun;
        count = runCount;
        uint16_t started = 0, ended = 0;
        uint16_t* f = from.data();
        uint16_t* p = past.data();
        for (size_t i = 0; i < words; ++i) {
            const BitWord starts = RunStarts(row, i), ends = RunEnds(row, i, words);
            for (int byte = 0; byte < kBitWordBits / 8; ++byte, f += 8, p += 8) {
                const unsigned sb = static_cast<unsigned>(starts >> (8 * byte)) & 0xFFu;
                const unsigned eb = static_cast<unsigned>(ends >> (8 * byte)) & 0xFFu;
                AddCounts(f, kByteCounts.below[eb], ended);
                AddCounts(p, kByteCounts.upTo[sb], started);
                started = static_cast<uint16_t>(started + kByteCounts.upTo[sb][7]);
                ended = static_cast<uint16_t>(ended + kByteCounts.upTo[eb][7]);
            }
        }
    }

    // into[k] = base + counts[k] for the eight columns of a byte.
    static void AddCounts(uint16_t* into, const uint8_t* counts, uint16_t base) {
#if defined(__SSE2__)
        const __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts)), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into), _mm_add_epi16(c, _mm_set1_epi16(static_cast<short>(base))));
#else
        for (int k = 0; k < 8; ++k) into[k] = static_cast<uint16_t>(base + counts[k]);
#endif
    }

    std::vector<uint16_t> from, past;
    uint32_t first = 0;  // the run number of the row's first run
    size_t count = 0;    // the row's runs
    int32_t firstStart = 0, lastEnd = 0;  // the first run's first column, the last run's last
};

// Union-find over run numbers in which every run points to a lower one or
// to itself, and a root is the lowest run number of its set.
class RunSets {
public:
    // Every run's entry is written before it is read (no clearing first).
    explicit RunSets(size_t runs) : parent_(new uint32_t[runs > 0 ? runs : 1]) {}

    uint32_t Parent(uint32_t run) const { return parent_[run]; }
    void SetParent(uint32_t run, uint32_t to) { parent_[run] = to; }
    // Joins the sets of runs a and b. Mostly both runs lie within two steps
    // of their roots, so that this takes no branch on the shape of the land:
    // the lower root becomes the root of both, and both runs point to it.
    void Join(uint32_t a, uint32_t b) {
        const uint32_t ra = Root(parent_[parent_[a]]);
        const uint32_t rb = Root(parent_[parent_[b]]);
        const uint32_t lo = std::min(ra, rb);
        parent_[std::max(ra, rb)] = lo;
        parent_[a] = lo;
        parent_[b] = lo;
    }
    // The entries, for the numbering pass.
    uint32_t* parents() { return parent_.get(); }

private:
    uint32_t Root(uint32_t r) {
        while (parent_[r] != r) {
            parent_[r] = parent_[parent_[r]];
            r = parent_[r];
        }
        return r;
    }
    std::unique_ptr<uint32_t[]> parent_;
};

// Two runs to be joined.
struct Reach {
    uint32_t from, past;
};

// Joins the runs of a row (run numbers from `first`, columns columns[2i] ..
// columns[2i + 1]) with those of the row above (`upper`) that touch them: lower run
// [a, b] touches every upper run reaching into columns a - 1 .. b + 1, and
// across a wrapping edge column 0 touches column width - 1. With `fresh`
// each lower run points to itself only through this call: it takes its
// first upper run's parent, or itself without one; the further upper runs
// it touches are gathered in `more` and joined after the row, so that the
// pass over the runs does not branch on them.
void JoinRows(RunSets& sets, uint32_t first, const uint16_t* columns, size_t count,
              const RowReach& upper, int32_t width, bool wrapX, bool fresh, std::vector<Reach>& more) {
    if (count == 0 || upper.count == 0) return;
    const int32_t last = width - 1;
    more.resize(count);
    Reach* const pairs = more.data();
    size_t m = 0;
    if (fresh) sets.SetParent(first, first);  // read below while run `first` is looked at
    for (size_t i = 0; i < count; ++i) {
        const int32_t lo = std::max(columns[2 * i] - 1, 0);
        const int32_t hi = std::min(columns[2 * i + 1] + 1, last);
        const uint32_t from = upper.first + upper.from[static_cast<size_t>(lo)];
        const uint32_t past = upper.first + upper.past[static_cast<size_t>(hi)];
        const uint32_t run = first + static_cast<uint32_t>(i);
        if (fresh) {
            const uint32_t to = sets.Parent(from);  // from <= run: at worst the row's own first run
            sets.SetParent(run, past > from ? to : run);
            // The first and the last upper run touched, joined after the
            // row; the rare ones between them now.
            pairs[m] = Reach{from, past - 1};
            m += past > from + 1 ? 1 : 0;
        } else {
            pairs[m] = Reach{run, from};
            m += past > from ? 1 : 0;
            if (past > from + 1) sets.Join(run, past - 1);
        }
        for (uint32_t r = from + 1; r + 1 < past; ++r) sets.Join(from, r);
    }
    for (size_t k = 0; k < m; ++k) sets.Join(pairs[k].from, pairs[k].past);
    if (wrapX) {
        const uint32_t upperLast = upper.first + static_cast<uint32_t>(upper.count - 1);
        if (columns[0] == 0 && upper.lastEnd == last) sets.Join(first, upperLast);
        if (columns[2 * count - 1] == last && upper.firstStart == 0) {
            sets.Join(first + static_cast<uint32_t>(count - 1), upper.first);
        }
    }
}

// The runs of every row joined into the connected groups of land.
RunSets JoinRuns(const RowBits& land, const LandRuns& runs, const MapView& map) {
    RunSets sets(runs.size());
    const size_t words = land.rowWords();
    std::vector<Reach> more;
    RowReach upper(words);
    for (int32_t y = 0; y < map.height; ++y) {
        const uint32_t next = runs.First(y);
        const size_t count = runs.Count(y);
        const uint16_t* const columns = runs.Row(y);
        if (y == 0 || upper.count == 0) {
            for (size_t i = 0; i < count; ++i) sets.SetParent(next + static_cast<uint32_t>(i), next + static_cast<uint32_t>(i));
        } else {
            JoinRows(sets, next, columns, count, upper, map.width, map.wrapX, true, more);
        }
        if (map.wrapX && count > 1 && columns[0] == 0 && columns[2 * count - 1] == map.width - 1) {
            sets.Join(next, next + static_cast<uint32_t>(count - 1));
        }
        upper.Read(land.Row(y), words, next, count);
        if (count > 0) {
            upper.firstStart = columns[0];
            upper.lastEnd = columns[2 * count - 1];
        }
    }
    // Row 0 lies below the last row when the map wraps across its height.
    if (map.wrapY && map.height > 1) {
        JoinRows(sets, 0, runs.Row(0), runs.Count(0), upper, map.width, map.wrapX, false, more);
    }
    return sets;
}

// Eight entries of one value at `at`.
inline void StoreEight(uint16_t* at, uint16_t value) {
    uint16_t eight[8];
    std::fill(eight, eight + 8, value);
    std::memcpy(at, eight, sizeof eight);
}

// A row's bits spread to their left and right neighbours (across the edge
// when the map wraps in x), or'ed into `into`.
void OrSpread(BitWord* into, const BitWord* row, size_t words, int32_t width, bool wrapX) {
    for (size_t i = 0; i < words; ++i) {
        BitWord v = row[i] | (row[i] << 1) | (row[i] >> 1);
        if (i > 0) v |= row[i - 1] >> (kBitWordBits - 1);
        if (i + 1 < words) v |= row[i + 1] << (kBitWordBits - 1);
        into[i] |= v;
    }
    if (wrapX) {
        const int32_t last = width - 1;
        if ((row[last / kBitWordBits] >> (last % kBitWordBits)) & 1u) into[0] |= 1u;
        if (row[0] & 1u) into[last / kBitWordBits] |= BitWord{1} << (last % kBitWordBits);
    }
}

// Clears the bits first..last (inclusive) of a row that are set in `drop`,
// a word at a time.
inline void DropBits(BitWord* row, int32_t first, int32_t last, BitWord drop) {
    const size_t from = static_cast<size_t>(first) / kBitWordBits, to = static_cast<size_t>(last) / kBitWordBits;
    for (size_t w = from; w <= to; ++w) {
        const BitWord low = w == from ? ~BitWord{0} << (first % kBitWordBits) : ~BitWord{0};
        const BitWord high = w == to ? ~BitWord{0} >> (kBitWordBits - 1 - last % kBitWordBits) : ~BitWord{0};
        row[w] &= ~(low & high & drop);
    }
}

// Clears the bits first..last (inclusive) of a row.
void ClearBits(BitWord* row, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) row[x / kBitWordBits] &= ~(BitWord{1} << (x % kBitWordBits));
}

// Entry k of the eight at `at` becomes kOutOfNumbers where bit k of `marks`
// is set. The eight are read and written together, the unmarked unchanged,
// unless they would reach `end`.
inline void MarkEight(uint16_t* at, unsigned marks, const uint16_t* end) {
    if (marks == 0) return;
#if defined(__SSE2__)
    if (at + 8 > end) {
        for (int k = 0; k < 8; ++k) {
            if ((marks >> k) & 1u) at[k] = kOutOfNumbers;
        }
        return;
    }
    const __m128i bit = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i marked = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(marks)), bit), bit);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i out = _mm_set1_epi16(static_cast<short>(kOutOfNumbers));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_andnot_si128(marked, old), _mm_and_si128(marked, out)));
#else
    for (int k = 0; k < 8; ++k) {
        if ((marks >> k) & 1u) at[k] = kOutOfNumbers;
    }
#endif
}

// After the numbers ran out at the first square (startX, startY) of the last
// numbered group: every square after it that touches no numbered square
// becomes kOutOfNumbers. `numbered` holds the squares of the numbered groups.
void MarkOutOfNumbers(uint16_t* entries, const RowBits& numbered, const MapView& map, int32_t startX, int32_t startY) {
    const size_t words = numbered.rowWords();
    const size_t width = static_cast<size_t>(map.width);
    const uint16_t* const end = entries + width * static_cast<size_t>(map.height);
    std::vector<BitWord> near(words);
    for (int32_t y = startY; y < map.height; ++y) {
        std::fill(near.begin(), near.end(), 0);
        OrSpread(near.data(), numbered.Row(y), words, map.width, map.wrapX);
        if (y > 0 || map.wrapY) OrSpread(near.data(), numbered.Row(y > 0 ? y - 1 : map.height - 1), words, map.width, map.wrapX);
        if (y + 1 < map.height || map.wrapY) {
            OrSpread(near.data(), numbered.Row(y + 1 < map.height ? y + 1 : 0), words, map.width, map.wrapX);
        }
        // The squares far from every numbered one, up to the last column and
        // after the last numbered group's first square.
        for (BitWord& w : near) w = ~w;
        const int32_t tail = map.width % kBitWordBits;
        if (tail != 0) near[words - 1] &= (BitWord{1} << tail) - 1;
        if (y == startY) ClearBits(near.data(), 0, startX);
        uint16_t* const row = entries + static_cast<size_t>(y) * width;
        for (size_t i = 0; i < words; ++i) {
            if (near[i] == 0) continue;
            for (int byte = 0; byte < kBitWordBits / 8; ++byte) {
                const unsigned far = static_cast<unsigned>(near[i] >> (8 * byte)) & 0xFFu;
                MarkEight(row + i * kBitWordBits + 8 * static_cast<size_t>(byte), far, end);
            }
        }
    }
}

// Gives run `run` its group's rank (0 for number 2) in place of its parent:
// runs are met in scan order and point to lower runs, so a run's parent has
// its group's rank already, and a root starts the next group. True for a
// root.
inline bool RankRun(uint32_t* rank, uint32_t run, uint32_t& groups) {
    const uint32_t parent = rank[run];
    const bool root = parent == run;
    rank[run] = root ? groups : rank[parent];
    groups += root ? 1 : 0;
    return root;
}

// The land masses, numbered, with their square counts, from `squares` per
// group in rank order; the groups the numbers do not reach are left out.
void AddLandMasses(LandMassTable& landMasses, const std::vector<int32_t>& squares) {
    const size_t numbered = std::min(squares.size(), static_cast<size_t>(kNumberCount));
    for (size_t g = 0; g < numbered; ++g) landMasses.Add().squareCount = squares[g];
}

}  // namespace

void NumberLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain) {
    RowBits land = LandBits(map, terrain, sites);
    const LandRuns runs(land, map.height, &landMassGrid);
    RunSets sets = JoinRuns(land, runs, map);
    uint32_t* const rank = sets.parents();  // becomes each run's group rank, 0 for number 2

    uint16_t* const entries = landMassGrid.data();
    uint16_t* const end = entries + landMassGrid.size();
    const size_t width = static_cast<size_t>(map.width);
    // The rows too near the grid's end for the writes past a run's end.
    std::vector<uint16_t> spare(width + 8);
    std::vector<uint16_t> rowRuns(2 * (width / 2 + 1));  // one row's runs, as in the table
    std::vector<int32_t> squares;  // per group
    squares.reserve(1024);
    uint32_t groups = 0;
    uint32_t run = 0;
    int32_t lastX = -1, lastY = -1;  // the first square of the group numbered 0xFFFD
    for (int32_t y = 0; y < map.height; ++y) {
        uint16_t* const target = entries + static_cast<size_t>(y) * width;
        const bool direct = target + width + 8 <= end;
        uint16_t* const row = direct ? target : spare.data();
        BitWord* const bits = land.Row(y);
        const size_t count = runs.Count(y);
        // The row's runs out of the table first, which the row may cover.
        std::memcpy(rowRuns.data(), runs.Row(y), 4 * count);
        // The row not land first, then its runs: eight entries at a time,
        // then eight not land again from the run's end on, which the next
        // run or row overwrites.
        size_t x = 0;
        for (; x + 8 <= width; x += 8) StoreEight(row + x, kNotLand);
        for (; x < width; ++x) row[x] = kNotLand;
        for (size_t i = 0; i < count; ++i, ++run) {
            if (RankRun(rank, run, groups)) {
                squares.push_back(0);
                if (groups == kNumberCount) {
                    lastX = rowRuns[2 * i];
                    lastY = y;
                }
            }
            const uint32_t g = rank[run];
            uint16_t* const from = row + rowRuns[2 * i];
            uint16_t* const to = row + rowRuns[2 * i + 1] + 1;
            squares[g] += static_cast<int32_t>(to - from);
            // A group the numbers did not reach is out of numbers.
            const uint16_t value = g < kNumberCount ? static_cast<uint16_t>(kFirstNumber + g) : kOutOfNumbers;
            for (uint16_t* at = from; at < to; at += 8) StoreEight(at, value);
            StoreEight(to, kNotLand);
            // A group out of numbers leaves the land bitmap, which from here
            // on holds the numbered squares only.
            if (groups > kNumberCount) DropBits(bits, rowRuns[2 * i], rowRuns[2 * i + 1], g >= kNumberCount ? ~BitWord{0} : 0);
        }
        if (!direct) std::copy(row, row + width, target);
    }
    AddLandMasses(landMasses, squares);
    if (groups >= kNumberCount) MarkOutOfNumbers(entries, land, map, lastX, lastY);
}

void NumberLandMassTableByRuns(LandMassTable& landMasses, const std::vector<CitySite>& sites, const MapView& map,
                               const TerrainTable& terrain) {
    const RowBits land = LandBits(map, terrain, sites);
    const LandRuns runs(land, map.height, nullptr);
    RunSets sets = JoinRuns(land, runs, map);
    uint32_t* const rank = sets.parents();
    std::vector<int32_t> squares;  // per group
    squares.reserve(1024);
    uint32_t groups = 0;
    for (uint32_t run = 0; run < runs.size(); ++run) {
        if (RankRun(rank, run, groups)) squares.push_back(0);
        squares[rank[run]] += runs.columns[2 * run + 1] - runs.columns[2 * run] + 1;
    }
    AddLandMasses(landMasses, squares);
    // Each city joins the land mass of the run its square lies in, if the
    // numbers reached that run's group: the last run of its row starting at
    // or before its column, if that run reaches the column. The cities are
    // looked up row by row (sorted by counting), so that the table is read
    // in its own order, and attached in their own order.
    const size_t rows = static_cast<size_t>(map.height);
    std::vector<uint32_t> rowCities(rows + 1, 0);
    for (const CitySite& s : sites) ++rowCities[static_cast<size_t>(s.y) + 1];
    for (size_t y = 0; y < rows; ++y) rowCities[y + 1] += rowCities[y];
    std::vector<uint32_t> byRow(sites.size());
    {
        std::vector<uint32_t> next(rowCities.begin(), rowCities.end() - 1);
        for (size_t i = 0; i < sites.size(); ++i) byRow[next[static_cast<size_t>(sites[i].y)]++] = static_cast<uint32_t>(i);
    }
    constexpr uint32_t kNoGroup = ~uint32_t{0};
    std::vector<uint32_t> groupOf(sites.size(), kNoGroup);
    for (size_t y = 0; y < rows; ++y) {
        const uint16_t* const row = runs.Row(static_cast<int32_t>(y));
        const size_t count = runs.Count(static_cast<int32_t>(y));
        for (uint32_t k = rowCities[y]; k < rowCities[y + 1]; ++k) {
            const int32_t x = sites[byRow[k]].x;
            size_t lo = 0, hi = count;  // the runs starting at or before x are those before hi
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (row[2 * mid] <= x) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (hi > 0 && row[2 * (hi - 1) + 1] >= x) groupOf[byRow[k]] = rank[runs.First(static_cast<int32_t>(y)) + hi - 1];
        }
    }
    for (size_t i = 0; i < sites.size(); ++i) {
        if (groupOf[i] < kNumberCount) {
            landMasses.Find(static_cast<uint16_t>(kFirstNumber + groupOf[i]))->cities.push_back(sites[i]);
        }
    }
}

}  // namespace tarnvale
