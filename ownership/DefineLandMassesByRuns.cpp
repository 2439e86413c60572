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
//   2. The runs of land of each row get consecutive run numbers in scan
//      order; each run is joined by union-find with the runs of the row
//      above that touch it (through the corners, and across an edge that
//      wraps), the lower run number always the root. A group's root is so
//      its first run in scan order, the run holding its first square.
//   3. The runs again in scan order: a root takes the next land-mass number,
//      every other run its root's; each row is written once, runs and gaps.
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

#include "grid/BitWord.h"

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

// Clears the bits first..last (inclusive) of a row.
void ClearBits(BitWord* row, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) row[x / kBitWordBits] &= ~(BitWord{1} << (x % kBitWordBits));
}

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
    int32_t x = 0;
    for (; x + 8 <= map.width; x += 8) {
        const TerrainCode* const* k = map.grid + x;
        const TerrainCode *k0 = k[0], *k1 = k[1], *k2 = k[2], *k3 = k[3];
        const TerrainCode *k4 = k[4], *k5 = k[5], *k6 = k[6], *k7 = k[7];
        uint8_t* out = bytes + x / 8;
        for (int32_t y = 0; y < height; ++y, out += rowBytes) {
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

// The runs of set bits of one row, left to right: run i covers columns
// starts[i] .. ends[i]. Returns their number; each array must hold
// MaxRuns(width) entries.
inline size_t MaxRuns(int32_t width) { return static_cast<size_t>(width) / 2 + 1; }
size_t RowRuns(const BitWord* row, size_t words, int32_t* starts, int32_t* ends, uint32_t* before = nullptr) {
    size_t n = 0, m = 0;
    BitWord carry = 0;  // the last bit of the word before, at bit 0
    for (size_t i = 0; i < words; ++i) {
        if (before != nullptr) before[i] = static_cast<uint32_t>(n);
        const BitWord v = row[i];
        const BitWord after = i + 1 < words ? row[i + 1] << (kBitWordBits - 1) : 0;
        BitWord first = v & ~((v << 1) | carry);
        BitWord last = v & ~((v >> 1) | after);
        carry = v >> (kBitWordBits - 1);
        const int32_t base = static_cast<int32_t>(i * kBitWordBits);
        for (; first != 0; first &= first - 1) starts[n++] = base + LowestBit(first);
        for (; last != 0; last &= last - 1) ends[m++] = base + LowestBit(last);
    }
    return n;
}

// The runs of one row, held while the next row is joined to them, with what
// finds the run at a column: the row's bits and, per word, the runs that
// start before it.
struct RowOfRuns {
    RowOfRuns(int32_t width, size_t words) : starts(MaxRuns(width)), ends(MaxRuns(width)), before(words) {}
    void Read(const RowBits& land, int32_t y, uint32_t firstRun) {
        bits = land.Row(y);
        count = RowRuns(bits, before.size(), starts.data(), ends.data(), before.data());
        first = firstRun;
    }
    // The starts of runs among the bits of word w.
    BitWord StartsIn(size_t w) const {
        const BitWord carry = w > 0 ? bits[w - 1] >> (kBitWordBits - 1) : 0;
        return bits[w] & ~((bits[w] << 1) | carry);
    }
    // The run number of the run holding land square p.
    uint32_t RunAt(int32_t p) const {
        const size_t w = static_cast<size_t>(p) / kBitWordBits;
        const BitWord upTo = StartsIn(w) & ((BitWord{2} << (p % kBitWordBits)) - 1);
        return first + before[w] + CountBits(upTo) - 1;
    }
    // The first set bit in columns lo..hi, or -1.
    int32_t FirstIn(int32_t lo, int32_t hi) const {
        size_t w = static_cast<size_t>(lo) / kBitWordBits;
        const size_t last = static_cast<size_t>(hi) / kBitWordBits;
        BitWord m = bits[w] & (~BitWord{0} << (lo % kBitWordBits));
        while (m == 0) {
            if (w == last) return -1;
            m = bits[++w];
        }
        const int32_t p = static_cast<int32_t>(w * kBitWordBits) + LowestBit(m);
        return p <= hi ? p : -1;
    }
    // The runs that start in columns lo..hi.
    uint32_t StartsBetween(int32_t lo, int32_t hi) const {
        if (lo > hi) return 0;
        const size_t from = static_cast<size_t>(lo) / kBitWordBits, to = static_cast<size_t>(hi) / kBitWordBits;
        uint32_t n = 0;
        for (size_t w = from; w <= to; ++w) {
            BitWord m = StartsIn(w);
            if (w == from) m &= ~BitWord{0} << (lo % kBitWordBits);
            if (w == to) m &= (BitWord{2} << (hi % kBitWordBits)) - 1;
            n += CountBits(m);
        }
        return n;
    }

    const BitWord* bits = nullptr;
    std::vector<int32_t> starts, ends;
    std::vector<uint32_t> before;
    size_t count = 0;
    uint32_t first = 0;  // the run number of run 0
};

// Union-find over run numbers in which every run points to a lower one or
// to itself, and a root is the lowest run number of its set.
class RunSets {
public:
    explicit RunSets(size_t runs) : parent_(runs) {}

    // Run `run`, which points to itself, joins the set of the lower run `to`
    // (through `to`'s parent, which keeps the paths to the roots short); with
    // `to` equal to `run` it stays as it is.
    void Link(uint32_t run, uint32_t to) { parent_[run] = parent_[to]; }
    void Start(uint32_t run) { parent_[run] = run; }
    void Join(uint32_t a, uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a < b) {
            parent_[b] = a;
        } else {
            parent_[a] = b;
        }
    }
    // The entries, for the numbering pass.
    std::vector<uint32_t>& parents() { return parent_; }

private:
    uint32_t Root(uint32_t r) {
        while (parent_[r] != r) {
            parent_[r] = parent_[parent_[r]];
            r = parent_[r];
        }
        return r;
    }
    std::vector<uint32_t> parent_;
};

// Joins the runs of a row with those of the row above it that touch them:
// lower run [a, b] touches every upper run reaching into columns a - 1 ..
// b + 1, and across a wrapping edge column 0 touches column width - 1. The
// first upper square in that window names the first upper run it touches;
// the runs starting after it in the window follow it in number. A lower run
// that points to itself joins its first upper run by a link (unless `fresh`
// is false); only further upper runs need the roots.
void JoinRows(RunSets& sets, const RowOfRuns& lower, const RowOfRuns& upper, int32_t width, bool wrapX, bool fresh) {
    if (lower.count == 0 || upper.count == 0) return;
    const int32_t last = width - 1;
    for (size_t i = 0; i < lower.count; ++i) {
        const int32_t lo = std::max(lower.starts[i] - 1, 0);
        const int32_t hi = std::min(lower.ends[i] + 1, last);
        const size_t w = static_cast<size_t>(lo) / kBitWordBits;
        if (fresh && w == static_cast<size_t>(hi) / kBitWordBits) {
            // The reach within one word, as most are: without a branch on
            // what the row above holds there.
            const BitWord reach = (~BitWord{0} << (lo % kBitWordBits)) & ((BitWord{2} << (hi % kBitWordBits)) - 1);
            const BitWord land = upper.bits[w] & reach;
            const BitWord starts = upper.StartsIn(w);
            const BitWord upToFirst = land ^ (land - 1);  // every bit when there is no land
            const uint32_t run = lower.first + static_cast<uint32_t>(i);
            const uint32_t to = upper.first + upper.before[w] + CountBits(starts & upToFirst) - 1;
            sets.Link(run, land != 0 ? to : run);
            BitWord more = starts & reach & ~upToFirst;
            for (uint32_t k = 1; more != 0; more &= more - 1, ++k) sets.Join(run, to + k);
            continue;
        }
        const int32_t p = upper.FirstIn(lo, hi);
        if (p < 0) continue;
        const uint32_t run = lower.first + static_cast<uint32_t>(i);
        const uint32_t to = upper.RunAt(p);
        if (fresh) {
            sets.Link(run, to);
        } else {
            sets.Join(run, to);
        }
        for (uint32_t k = 1, more = upper.StartsBetween(p + 1, hi); k <= more; ++k) sets.Join(run, to + k);
    }
    if (wrapX) {
        const uint32_t lowerLast = lower.first + static_cast<uint32_t>(lower.count - 1);
        const uint32_t upperLast = upper.first + static_cast<uint32_t>(upper.count - 1);
        if (lower.starts[0] == 0 && upper.ends[upper.count - 1] == last) sets.Join(lower.first, upperLast);
        if (lower.ends[lower.count - 1] == last && upper.starts[0] == 0) sets.Join(lowerLast, upper.first);
    }
}

// The runs of every row joined into the connected groups of land.
RunSets JoinRuns(const RowBits& land, const MapView& map, size_t runCount) {
    RunSets sets(runCount);
    const size_t words = land.rowWords();
    RowOfRuns above(map.width, words), here(map.width, words), firstRow(map.wrapY ? map.width : 1, words);
    uint32_t next = 0;
    for (int32_t y = 0; y < map.height; ++y) {
        here.Read(land, y, next);
        for (size_t i = 0; i < here.count; ++i) sets.Start(next + static_cast<uint32_t>(i));
        next += static_cast<uint32_t>(here.count);
        if (y > 0) JoinRows(sets, here, above, map.width, map.wrapX, true);
        if (map.wrapX && here.count > 1 && here.starts[0] == 0 && here.ends[here.count - 1] == map.width - 1) {
            sets.Join(here.first, here.first + static_cast<uint32_t>(here.count - 1));
        }
        if (y == 0 && map.wrapY) firstRow = here;
        std::swap(above, here);
    }
    // Row 0 lies below the last row when the map wraps across its height.
    if (map.wrapY && map.height > 1) JoinRows(sets, firstRow, above, map.width, map.wrapX, false);
    return sets;
}

// The runs of land of a whole bitmap.
size_t CountRuns(const RowBits& land, int32_t height) {
    size_t runs = 0;
    for (int32_t y = 0; y < height; ++y) {
        const BitWord* row = land.Row(y);
        BitWord before = 0;
        for (size_t i = 0; i < land.rowWords(); ++i) {
            runs += CountBits(row[i] & ~((row[i] << 1) | before));
            before = row[i] >> (kBitWordBits - 1);
        }
    }
    return runs;
}

// Eight entries of one value at `at`.
inline void StoreEight(uint16_t* at, uint16_t value) {
    uint16_t eight[8];
    std::fill(eight, eight + 8, value);
    std::memcpy(at, eight, sizeof eight);
}

// Writes `value` into entries [from, to), eight at a time, never at or past
// `limit`.
inline void FillEntries(uint16_t* from, uint16_t* to, uint16_t value, uint16_t* limit) {
    for (; from < to && from + 8 <= limit; from += 8) StoreEight(from, value);
    for (; from < to; ++from) *from = value;
}

// Writes a run's entries [from, to) eight at a time, then the entries
// written past `to` back to kNotLand (what they hold until the next run).
inline void WriteRun(uint16_t* from, uint16_t* to, uint16_t value, uint16_t* limit) {
    uint16_t* at = from;
    for (; at < to && at + 8 <= limit; at += 8) StoreEight(at, value);
    for (; at < to; ++at) *at = value;
    if (to + 8 <= limit) {
        StoreEight(to, kNotLand);
    } else {
        std::fill(to, at, kNotLand);
    }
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

// After the numbers ran out at the first square (startX, startY) of the last
// numbered group: every square after it that touches no numbered square
// becomes kOutOfNumbers. `numbered` holds the squares of the numbered groups.
void MarkOutOfNumbers(uint16_t* entries, const RowBits& numbered, const MapView& map, int32_t startX, int32_t startY) {
    const size_t words = numbered.rowWords();
    std::vector<BitWord> near(words);
    std::vector<int32_t> starts(MaxRuns(map.width)), ends(MaxRuns(map.width));
    const size_t width = static_cast<size_t>(map.width);
    for (int32_t y = startY; y < map.height; ++y) {
        std::fill(near.begin(), near.end(), 0);
        OrSpread(near.data(), numbered.Row(y), words, map.width, map.wrapX);
        if (y > 0 || map.wrapY) OrSpread(near.data(), numbered.Row(y > 0 ? y - 1 : map.height - 1), words, map.width, map.wrapX);
        if (y + 1 < map.height || map.wrapY) {
            OrSpread(near.data(), numbered.Row(y + 1 < map.height ? y + 1 : 0), words, map.width, map.wrapX);
        }
        // The squares far from every numbered one, past the last column cut off.
        for (BitWord& w : near) w = ~w;
        const int32_t tail = map.width % kBitWordBits;
        if (tail != 0) near[words - 1] &= (BitWord{1} << tail) - 1;
        if (y == startY) ClearBits(near.data(), 0, startX);
        uint16_t* row = entries + static_cast<size_t>(y) * width;
        const size_t count = RowRuns(near.data(), words, starts.data(), ends.data());
        for (size_t i = 0; i < count; ++i) std::fill(row + starts[i], row + ends[i] + 1, kOutOfNumbers);
    }
}

}  // namespace

void NumberLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain) {
    RowBits land = LandBits(map, terrain, sites);
    RunSets sets = JoinRuns(land, map, CountRuns(land, map.height));
    std::vector<uint32_t>& rank = sets.parents();  // becomes each run's group rank, 0 for number 2

    uint16_t* const entries = landMassGrid.data();
    uint16_t* const end = entries + landMassGrid.size();
    const size_t width = static_cast<size_t>(map.width);
    std::vector<int32_t> starts(MaxRuns(map.width)), ends(MaxRuns(map.width));
    std::vector<int32_t> squares;  // per numbered group
    squares.reserve(1024);
    uint32_t groups = 0;
    uint32_t run = 0;
    int32_t lastX = -1, lastY = -1;  // the first square of the group numbered 0xFFFD
    for (int32_t y = 0; y < map.height; ++y) {
        uint16_t* const row = entries + static_cast<size_t>(y) * width;
        BitWord* const bits = land.Row(y);
        const size_t count = RowRuns(bits, land.rowWords(), starts.data(), ends.data());
        // The row not land first, then its runs.
        FillEntries(row, row + width, kNotLand, end);
        for (size_t i = 0; i < count; ++i, ++run) {
            // Runs are met in scan order and point to lower runs, so a run's
            // parent has its group's rank already.
            const uint32_t parent = rank[run];
            const bool first = parent == run;
            const uint32_t g = first ? groups++ : rank[parent];
            rank[run] = g;
            uint16_t* const from = row + starts[i];
            uint16_t* const to = row + ends[i] + 1;
            if (g >= kNumberCount) {
                // A group the numbers did not reach: out of the land bitmap,
                // which from here on holds the numbered squares only.
                WriteRun(from, to, kOutOfNumbers, end);
                ClearBits(bits, starts[i], ends[i]);
                continue;
            }
            if (first) {
                squares.push_back(0);
                if (g == kNumberCount - 1) {
                    lastX = starts[i];
                    lastY = y;
                }
            }
            squares[g] += static_cast<int32_t>(to - from);
            WriteRun(from, to, static_cast<uint16_t>(kFirstNumber + g), end);
        }
    }
    for (const int32_t n : squares) landMasses.Add().squareCount = n;
    if (groups >= kNumberCount) MarkOutOfNumbers(entries, land, map, lastX, lastY);
}

}  // namespace tarnvale
