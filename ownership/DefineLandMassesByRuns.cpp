// Land-mass definition from runs of land.
//
// The scan-and-fill (DefineLandMasses.cpp) gives every connected group of
// land squares (through the eight neighbours, across the edges that wrap)
// the next number when the row-by-row scan meets its first square, and marks
// every other square not land. This form reaches the same entries reading
// the host's map once, in its own column order, and writing each entry of
// the land-mass grid once:
//
//   1. A bitmap of the land, row by row, a word of columns at a time; the
//      squares of cities on category 0 or 1 are land. With AVX2 the codes
//      are looked up by their low and high four bits, 64 columns at a time
//      (DefineLandMassesLookUpAvx2.cpp); elsewhere compared with each land
//      code.
//   2. Pass 1, the rows from the top: each row's runs of land read from the
//      bitmap a byte of turns at a time, and with them, per column, the
//      turns before it, from which the row below finds the runs it touches
//      (through the corners, and across an edge that wraps) by two look-ups
//      without a branch on the coast's shape (with AVX2 eight runs at a
//      time, DefineLandMassesLookUpAvx2.cpp). A run touching none takes a
//      new label; any other takes its first upper run's label, and the
//      labels of the further upper runs it touches are joined with it by
//      union-find after the row, the lower label always the root. Labels
//      are given in scan order, so a group's root is the label of its first
//      run, the run holding its first square. Each run is kept with its
//      label, eight bytes a run, at the front of the land-mass grid's own
//      entries; with AVX2, whose rows take the runs' columns from the land
//      bitmap, its label alone, four bytes a run.
//   3. The labels numbered: the roots in order take the land-mass numbers,
//      every other label its root's.
//   4. Pass 2, the rows from the bottom: each row made once from its runs
//      and their labels (which lie below the rows written before them) and
//      the land bitmap, then copied into the grid past the caches. With
//      AVX2 eight squares at a time take their runs' values by a shuffle
//      (DefineLandMassesLookUpAvx2.cpp), written straight into the grid
//      past the caches where the row needs no out-of-numbers marking;
//      elsewhere each run's entries are written and the squares off land
//      made not land afterwards.
//
// The land masses alone (for the owner engine, which reads no grid) need no
// second pass and keep no label per run: the squares are counted per label
// in pass 1, and each city finds its run while its row is labelled.
//
// When the numbers run out, at the group numbered 0xFFFD whose first square
// is S, the scan marks every square after S that it finds unvisited out of
// numbers. The numbered groups are complete, and each of their fills marked
// the non-land squares around it not land; so after S a square keeps
// kNotLand only when it touches a numbered square, and every other square
// after S, land of the later groups included, is out of numbers. Pass 2
// marks them in each row before the row goes to the grid, from the
// numbered squares of the rows around it, each row's spread to its
// neighbours once, in the same pass that writes the row into the grid.
#include "ownership/DefineLandMassesByRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "grid/BitWord.h"
#include "ownership/DefineLandMassesLookUp.h"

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

// How far ahead in a column of the host's map the land bitmap asks for codes.
constexpr int32_t kCodesAhead = 512;

// The most land codes compared one by one when the land bitmap is made.
constexpr size_t kMostComparedCodes = 12;

#if defined(__SSE2__)
// Bit c of byte j: whether column c of the eight at `columns` is land in row
// y + j, by comparing the codes with kCount land codes (`want`: bytes when
// kByBytes, else 16-bit codes); with the count fixed, the comparisons unroll
// and nothing branches on them.
template <size_t kCount, bool kByBytes>
inline __m128i EightCompared(const TerrainCode* const* columns, int32_t y, const __m128i* want) {
    __m128i bits = _mm_setzero_si128();
    for (int c = 0; c < 8; ++c) {
        const TerrainCode* codes = columns[c] + y;
        // Each column is its own stream from memory: asked for some lines
        // ahead, so that the streams keep arriving together.
        _mm_prefetch(reinterpret_cast<const char*>(codes + kCodesAhead), _MM_HINT_T0);
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 8));
        __m128i land;
        if (kByBytes) {
            const __m128i narrow = _mm_packus_epi16(lo, hi);
            land = _mm_cmpeq_epi8(narrow, want[0]);
            for (size_t i = 1; i < kCount; ++i) land = _mm_or_si128(land, _mm_cmpeq_epi8(narrow, want[i]));
        } else {
            __m128i landLo = _mm_cmpeq_epi16(lo, want[0]), landHi = _mm_cmpeq_epi16(hi, want[0]);
            for (size_t i = 1; i < kCount; ++i) {
                landLo = _mm_or_si128(landLo, _mm_cmpeq_epi16(lo, want[i]));
                landHi = _mm_or_si128(landHi, _mm_cmpeq_epi16(hi, want[i]));
            }
            land = _mm_packs_epi16(landLo, landHi);
        }
        bits = _mm_or_si128(bits, _mm_and_si128(land, _mm_set1_epi8(static_cast<char>(1 << c))));
    }
    return bits;
}

// Rows 0 .. `rows` - 1 (a multiple of sixteen) of columns x .. x + 7 of the
// host's map into the land bitmap (`bytes`, a row every `rowBytes`) by
// EightCompared, a byte of each row at a time.
template <size_t kCount, bool kByBytes>
void ColumnsOf8(const MapView& map, int32_t x, int32_t rows, const __m128i* want, uint8_t* bytes, size_t rowBytes) {
    uint8_t* out = bytes + x / 8;
    for (int32_t y = 0; y < rows; y += 16) {
        uint8_t row[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), EightCompared<kCount, kByBytes>(map.grid + x, y, want));
        for (int j = 0; j < 16; ++j, out += rowBytes) *out = row[j];
    }
}
// The same for columns x .. x + 63, eight bytes of each row written
// together, so that a line of the bitmap is written once for eight bytes (a byte at a time, each row's line is gone
// from the nearest cache before its next byte comes).
template <size_t kCount, bool kByBytes>
void ColumnsOf64(const MapView& map, int32_t x, int32_t rows, const __m128i* want, uint8_t* bytes, size_t rowBytes) {
    uint8_t* const out = bytes + x / 8;
    for (int32_t y = 0; y < rows; y += 16) {
        __m128i eight[8];  // per group of eight columns, a byte per row
        for (int g = 0; g < 8; ++g) eight[g] = EightCompared<kCount, kByBytes>(map.grid + x + 8 * g, y, want);
        // The bytes of a row side by side: pairs, then fours, then eights;
        // words[4h + r] holds rows 8h + 2r and 8h + 2r + 1.
        uint64_t words[8][2];
        for (int half = 0; half < 2; ++half) {
            const auto pair = [&](int g) {
                return half == 0 ? _mm_unpacklo_epi8(eight[g], eight[g + 1]) : _mm_unpackhi_epi8(eight[g], eight[g + 1]);
            };
            const __m128i p01 = pair(0), p23 = pair(2), p45 = pair(4), p67 = pair(6);
            const __m128i q0 = _mm_unpacklo_epi16(p01, p23), q1 = _mm_unpackhi_epi16(p01, p23);
            const __m128i q2 = _mm_unpacklo_epi16(p45, p67), q3 = _mm_unpackhi_epi16(p45, p67);
            __m128i* const w = reinterpret_cast<__m128i*>(words[4 * half]);
            _mm_storeu_si128(w, _mm_unpacklo_epi32(q0, q2));
            _mm_storeu_si128(w + 1, _mm_unpackhi_epi32(q0, q2));
            _mm_storeu_si128(w + 2, _mm_unpacklo_epi32(q1, q3));
            _mm_storeu_si128(w + 3, _mm_unpackhi_epi32(q1, q3));
        }
        for (int r = 0; r < 16; ++r) {
            std::memcpy(out + static_cast<size_t>(y + r) * rowBytes, &words[r / 2][r % 2], sizeof(uint64_t));
        }
    }
}

// The land bitmap's rows 0 .. rows - 1 by comparisons, with `count` (1 ..
// kMostComparedCodes) land codes: the count rounded up to an even one, the
// last code compared twice when it is odd.
template <bool kByBytes>
void CompareAllColumns(const MapView& map, int32_t rows, size_t count, const __m128i* wanted, uint8_t* bytes,
                       size_t rowBytes) {
    static_assert(kMostComparedCodes == 12, "the cases below");
    auto each = [&](auto counted) {
        constexpr size_t kCount = decltype(counted)::value;
        __m128i want[kCount];
        for (size_t i = 0; i < kCount; ++i) want[i] = wanted[i];
        int32_t x = 0;
        for (; x + 64 <= map.width; x += 64) ColumnsOf64<kCount, kByBytes>(map, x, rows, want, bytes, rowBytes);
        for (; x + 8 <= map.width; x += 8) ColumnsOf8<kCount, kByBytes>(map, x, rows, want, bytes, rowBytes);
    };
    switch ((count + 1) / 2) {
        case 1: each(std::integral_constant<size_t, 2>{}); break;
        case 2: each(std::integral_constant<size_t, 4>{}); break;
        case 3: each(std::integral_constant<size_t, 6>{}); break;
        case 4: each(std::integral_constant<size_t, 8>{}); break;
        case 5: each(std::integral_constant<size_t, 10>{}); break;
        default: each(std::integral_constant<size_t, 12>{}); break;
    }
}
#endif

// Whether the land bitmap's look-up form takes these land codes (`isLand`
// per code): all of them lie in 1 .. 127.
bool LandCodesLow(const uint8_t* isLand) {
    if (isLand[0]) return false;
    for (uint32_t c = 128; c < 65536; ++c) {
        if (isLand[c]) return false;
    }
    return true;
}

// The land bitmap. Eight columns of the host's map are read side by side
// from top to bottom, each in its own order, and their bits written as one
// byte of each row's words (the targets are little-endian). With `byLookUp`
// and every land code in 1 .. 127, 32 rows at a time by table look-ups
// (DefineLandMassesLookUpAvx2.cpp).
RowBits LandBits(const MapView& map, const TerrainTable& terrain, const std::vector<CitySite>& sites, bool byLookUp) {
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
    int32_t compared = 0;
#if defined(TARNVALE_LAND_MASSES_BY_LOOK_UP)
    if (byLookUp && LandCodesLow(isLand)) {
        uint8_t lowFour[16] = {}, highFour[16] = {};
        for (uint32_t c = 1; c < 128; ++c) {
            if (isLand[c]) lowFour[c & 15] |= static_cast<uint8_t>(1u << (c >> 4));
        }
        for (int h = 0; h < 8; ++h) highFour[h] = static_cast<uint8_t>(1u << h);
        compared = height - height % 32;
        LandBitsByLookUp(map.grid, map.width, compared, lowFour, highFour, bytes, rowBytes);
        byLookUp = true;
    } else {
        byLookUp = false;
    }
#else
    byLookUp = false;
#endif
#if defined(__SSE2__)
    // With a few land codes, sixteen rows of eight columns at a time by
    // comparing the codes with each of them; the rows left after the last
    // sixteen by the look-up below. Where every land code lies in 1 .. 254,
    // the codes are first narrowed to bytes (those above 255 become 255,
    // those from 0x8000 on 0, neither a land code), sixteen compared at once.
    std::vector<uint16_t> landCodes;
    for (uint32_t c = 0; c < 65536 && landCodes.size() <= kMostComparedCodes; ++c) {
        if (isLand[c]) landCodes.push_back(static_cast<uint16_t>(c));
    }
    const bool few = !byLookUp && !landCodes.empty() && landCodes.size() <= kMostComparedCodes;
    if (few) compared = height - height % 16;
    const bool byBytes = std::all_of(landCodes.begin(), landCodes.end(), [](uint16_t c) { return c >= 1 && c <= 254; });
    __m128i wanted[kMostComparedCodes];
    const size_t wantedCount = std::min(landCodes.size(), kMostComparedCodes);
    for (size_t i = 0; few && i < kMostComparedCodes; ++i) {
        const uint16_t c = landCodes[std::min(i, wantedCount - 1)];
        wanted[i] = byBytes ? _mm_set1_epi8(static_cast<char>(c)) : _mm_set1_epi16(static_cast<short>(c));
    }
    if (few && byBytes) CompareAllColumns<true>(map, compared, wantedCount, wanted, bytes, rowBytes);
    if (few && !byBytes) CompareAllColumns<false>(map, compared, wantedCount, wanted, bytes, rowBytes);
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

// Per value of a byte: its set bits, and their positions from the lowest
// (the entries after them 0).
struct ByteTurns {
    uint8_t at[256][8];
    uint8_t upTo[256][8];  // the set bits at position k or below
    uint8_t count[256];
    constexpr ByteTurns() : at(), upTo(), count() {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                if ((b >> k) & 1) at[b][n++] = static_cast<uint8_t>(k);
                upTo[b][k] = static_cast<uint8_t>(n);
            }
            count[b] = static_cast<uint8_t>(n);
        }
    }
};
constexpr ByteTurns kByteTurns;

// The room RowRuns takes past the columns it gives.
constexpr size_t kRowRunsSpare = 8;

// The runs of set bits of one row, left to right: run i covers columns
// columns[2i] up to but not including columns[2i + 1]. The columns where the
// row turns from sea to land or back alternate as a run's first column and
// the column after its last, so one pass over those turns reads them all, a
// byte of them at a time: the byte's eight positions are written whatever
// its count, and the next byte's go after the count (no branch on the
// coast's shape). `columns` takes width + 1 + kRowRunsSpare entries at most.
// On the way, turnsBefore[c] (c = 0 .. words * kBitWordBits + 1) becomes the
// number of turns at columns before c, from which the row below finds the
// runs that touch its own (see LabelledRow). Returns the number of runs.
// Kept out of line, so that its loop has the registers to itself (the
// 32-bit targets have seven).
[[gnu::noinline]] size_t RowRuns(const BitWord* row, size_t words, int32_t width, uint16_t* columns,
                                 uint16_t* turnsBefore) {
    uint16_t* out = columns;
    uint16_t* before = turnsBefore + 1;  // turnsBefore[0] is 0
    turnsBefore[0] = 0;
    BitWord carry = 0;  // the last column of the word before
    const BitWord* const end = row + words;
#if defined(__SSE2__)
    // The byte's first column and the turns before it, in every lane.
    __m128i baseLanes = _mm_setzero_si128();
    __m128i soFarLanes = _mm_setzero_si128();
#endif
    for (uint32_t base = 0; row != end; ++row) {
        const BitWord w = *row;
        const BitWord turns = w ^ ((w << 1) | carry);
        carry = w >> (kBitWordBits - 1);
        for (int byte = 0; byte < kBitWordBits / 8; ++byte, base += 8, before += 8) {
            const unsigned b = static_cast<unsigned>(turns >> (8 * byte)) & 0xFFu;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i at = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kByteTurns.at[b])), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(at, baseLanes));
            const __m128i upTo = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kByteTurns.upTo[b])), zero);
            const __m128i turnsUpTo = _mm_add_epi16(upTo, soFarLanes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(before), turnsUpTo);
            // The next byte's: eight columns on, and the turns up to this
            // byte's last column (its last lane) in every lane.
            baseLanes = _mm_add_epi16(baseLanes, _mm_set1_epi16(8));
            soFarLanes = _mm_shuffle_epi32(_mm_shufflehi_epi16(turnsUpTo, 0xFF), 0xFF);
#else
            const uint32_t soFar = static_cast<uint32_t>(out - columns);
            for (int k = 0; k < 8; ++k) {
                out[k] = static_cast<uint16_t>(base + kByteTurns.at[b][k]);
                before[k] = static_cast<uint16_t>(soFar + kByteTurns.upTo[b][k]);
            }
#endif
            out += kByteTurns.count[b];
        }
    }
    // A run reaching the last column of a row that fills its last word.
    if (carry != 0) *out++ = static_cast<uint16_t>(width);
    *before = static_cast<uint16_t>(out - columns);
    return static_cast<size_t>(out - columns) / 2;
}

// Union-find over labels, each the label of the first run of a set of runs
// known to be connected: every label points to itself or to a lower one, so
// a root is the lowest label of its set, the one its first run in scan order
// was given. Per label it also keeps the squares of the runs labelled with
// it. A label's parent and squares lie side by side, eight bytes a label, so
// that counting a run's squares reads the line its parent is on.
class LabelSets {
public:
    static constexpr size_t kLabelBytes = 8;
    // The labels in memory of their own.
    LabelSets() = default;
    // The labels in `bytes` bytes at `room`, all 0, while they fit there;
    // then in memory of their own.
    LabelSets(unsigned char* room, size_t bytes) : at_(room), capacity_(bytes / kLabelBytes) {}

    size_t size() const { return count_; }
    void SetSize(size_t count) { count_ = count; }
    // Room for `more` new labels (and one spare) before the next Reserve.
    void Reserve(size_t more) {
        if (count_ + more + 1 > capacity_) Move(std::max(2 * capacity_, count_ + more + 1));
    }
    uint32_t Parent(uint32_t label) const { return Parent(at_, label); }
    void SetParent(uint32_t label, uint32_t parent) { SetParent(at_, label, parent); }
    int32_t Squares(uint32_t label) const {
        int32_t n;
        std::memcpy(&n, at_ + kLabelBytes * label + 4, 4);
        return n;
    }
    // A new label: its own root, with `squares` squares.
    void Start(uint32_t label, int32_t squares) {
        const uint32_t both[2] = {label, static_cast<uint32_t>(squares)};
        std::memcpy(at_ + kLabelBytes * label, both, kLabelBytes);
    }
    // The squares of a run labelled `label`, added to it.
    void AddSquares(uint32_t label, int32_t n) { AddSquares(at_, label, n); }
    // AddSquares for `count` runs, run i from columns[2i] to columns[2i + 1]
    // with labels[i].
    void AddRunSquares(const uint32_t* labels, const uint16_t* columns, size_t count) {
        unsigned char* const at = at_;  // held apart from the stores, which may be to anything
        for (size_t i = 0; i < count; ++i) AddSquares(at, labels[i], columns[2 * i + 1] - columns[2 * i]);
    }

    // Joins the sets of labels a and b: the lower root becomes the root of
    // both, and both labels point to it.
    void Join(uint32_t a, uint32_t b) { Join(at_, a, b); }

private:
    static uint32_t Parent(const unsigned char* at, uint32_t label) {
        uint32_t v;
        std::memcpy(&v, at + kLabelBytes * label, 4);
        return v;
    }
    static void SetParent(unsigned char* at, uint32_t label, uint32_t parent) {
        std::memcpy(at + kLabelBytes * label, &parent, 4);
    }
    static void AddSquares(unsigned char* at, uint32_t label, int32_t n) {
        int32_t v;
        std::memcpy(&v, at + kLabelBytes * label + 4, 4);
        v += n;
        std::memcpy(at + kLabelBytes * label + 4, &v, 4);
    }
    static uint32_t Root(unsigned char* at, uint32_t r) {
        for (uint32_t up = Parent(at, r); up != r; up = Parent(at, r)) {
            const uint32_t upper = Parent(at, up);
            SetParent(at, r, upper);
            r = upper;
        }
        return r;
    }
    static void Join(unsigned char* at, uint32_t a, uint32_t b) {
        const uint32_t ra = Root(at, Parent(at, Parent(at, a)));
        const uint32_t rb = Root(at, Parent(at, Parent(at, b)));
        // Without a branch: which root is the lower follows no pattern.
        const uint32_t aLower = 0u - (ra < rb ? 1u : 0u);
        const uint32_t lo = rb ^ ((ra ^ rb) & aLower);
        SetParent(at, ra ^ rb ^ lo, lo);
        SetParent(at, a, lo);
        SetParent(at, b, lo);
    }
    // To memory of its own with room for `room` labels, those given kept.
    void Move(size_t room) {
        std::vector<uint64_t> labels(room);
        if (count_ > 0) std::memcpy(labels.data(), at_, kLabelBytes * count_);
        own_.swap(labels);
        at_ = reinterpret_cast<unsigned char*>(own_.data());
        capacity_ = room;
    }
    unsigned char* at_ = nullptr;
    size_t capacity_ = 0;
    size_t count_ = 0;
    std::vector<uint64_t> own_;
};

// One row's runs with their labels, and where they lie.
struct LabelledRow {
    LabelledRow(int32_t width, size_t words)
        : columns(static_cast<size_t>(width) + 2 + kRowRunsSpare + kLabelledSpare),
          label(static_cast<size_t>(width) / 2 + 3 + kLabelledSpare),
          turnsBefore(words * kBitWordBits + 3) {}
    // Run i's label is labels()[i]; labels()[-1] and labels()[count] exist.
    // The runs' columns and labels have room for a group of eight runs
    // past the last (LabelFromAboveByLookUp), and the turns for one more.
    static constexpr size_t kLabelledSpare = 8;
    uint32_t* labels() { return label.data() + 1; }
    const uint32_t* labels() const { return label.data() + 1; }

    // The runs of this row that touch run [a, b) of the row below are runs
    // Before(a) up to but not including Reaching(b), none when Reaching(b)
    // <= Before(a):
    //   Before(c): the runs ending before column c - 1;
    //   Reaching(c): the runs starting at column c or before it.
    // The turns alternate as a run's first column and the column after its
    // last, first columns first: of the t turns before column c, t / 2 are
    // ends, and of those up to column c, half rounded up are starts.
    uint32_t Before(int32_t c) const { return turnsBefore[static_cast<size_t>(c)] >> 1; }
    uint32_t Reaching(int32_t c) const { return (turnsBefore[static_cast<size_t>(c) + 1] + 1u) >> 1; }
    int32_t FirstStart() const { return columns[0]; }
    int32_t LastEnd() const { return columns[2 * count - 1] - 1; }

    std::vector<uint16_t> columns;      // as RowRuns gives them
    std::vector<uint32_t> label;
    std::vector<uint16_t> turnsBefore;  // as RowRuns gives them; a row of at most kWidestForRuns columns has fewer than 65 536 turns
    size_t count = 0;
};

// The labels of a row's `count` runs (`columns` as RowRuns gives them) from
// the runs of the row above (its `turnsBefore` and `upperLabels`): a run
// touching none takes label `next`, which then moves on by one; any other
// run its first upper run's label. The runs whose further upper runs are to
// be joined with them (one more with another label, or two more or further)
// are listed in `joined`; returns how many there are. Each run's first
// upper run and the one past its last (from | past << 16) go to
// `upperRuns`, for the joins. Kept out of line with
// nothing live in its loop but the run, the next label and the end of the
// list, so that on the 32-bit targets (seven general registers) those stay
// in registers and only the arrays' starts are read from the stack.
[[gnu::noinline]] size_t LabelFromAbove(const uint16_t* columns, size_t count, const uint16_t* turnsBefore,
                                        const uint32_t* upperLabels, uint32_t* labels, uint32_t* joined,
                                        uint32_t* upperRuns, uint32_t& nextLabel) {
    uint32_t next = nextLabel;
    uint32_t* listed = joined;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t from = turnsBefore[columns[2 * i]] >> 1u;               // upper.Before
        const uint32_t past = (turnsBefore[columns[2 * i + 1] + 1] + 1u) >> 1u;  // upper.Reaching
        // Without a branch: whether a run touches the row above follows the
        // coast, which no prediction follows. All ones when it does.
        const uint32_t touches = static_cast<uint32_t>(static_cast<int32_t>(from - past) >> 31);
        const uint32_t label = next ^ ((upperLabels[from] ^ next) & touches);
        next += 1 + touches;
        labels[i] = label;
        upperRuns[i] = from | past << 16;
        // Of a run touching the row above (past - from upper runs), whether
        // its last upper run has another label or there are three or more.
        *listed = static_cast<uint32_t>(i);
        const uint32_t further = ((upperLabels[static_cast<int32_t>(past) - 1] != label) | (past - from > 2u)) ? 1u : 0u;
        listed += further & touches;
    }
    nextLabel = next;
    return static_cast<size_t>(listed - joined);
}

// Labels the runs of a row from those of the row above (`upper`, `upperLabels`)
// that touch them: lower run [a, b) touches every upper run reaching into
// columns a - 1 .. b, and across a wrapping edge column 0 touches column
// width - 1. A run touching none takes a new label; any other run takes the
// label of the first upper run it touches, and the further ones it touches
// are joined with it after the pass over the row, so that the pass does not
// branch on them; a run touching two upper runs of one label needs no join.
void LabelRow(LabelSets& sets, LabelledRow& row, const LabelledRow& upper, int32_t width, bool wrapX,
              bool byLookUp, std::vector<uint32_t>& more) {
    const uint32_t* const upperLabels = upper.labels();
    const size_t count = row.count;
    const uint16_t* const columns = row.columns.data();
    uint32_t* const labels = row.labels();
    sets.Reserve(count);
    const uint32_t first = static_cast<uint32_t>(sets.size());
    if (upper.count == 0) {
        for (size_t i = 0; i < count; ++i) {
            sets.Start(first + static_cast<uint32_t>(i), columns[2 * i + 1] - columns[2 * i]);
            labels[i] = first + static_cast<uint32_t>(i);
        }
        sets.SetSize(first + count);
    } else {
        const size_t room = count + LabelledRow::kLabelledSpare;
        if (more.size() < 2 * room) more.resize(2 * room);
        uint32_t* const joined = more.data();
        uint32_t* const upperRuns = joined + room;
        uint32_t next = first;
        const uint16_t* const turnsBefore = upper.turnsBefore.data();
#if defined(TARNVALE_LAND_MASSES_BY_LOOK_UP)
        const size_t m = byLookUp ? LabelFromAboveByLookUp(columns, count, turnsBefore, upperLabels, labels, joined, upperRuns, next)
                                  : LabelFromAbove(columns, count, turnsBefore, upperLabels, labels, joined, upperRuns, next);
#else
        static_cast<void>(byLookUp);
        const size_t m = LabelFromAbove(columns, count, turnsBefore, upperLabels, labels, joined, upperRuns, next);
#endif
        // The new labels are roots, and the squares are counted, after the
        // pass, where each run's label is at hand.
        for (uint32_t label = first; label < next; ++label) sets.SetParent(label, label);
        sets.AddRunSquares(labels, columns, count);
        sets.SetSize(next);
        for (size_t k = 0; k < m; ++k) {
            const size_t i = joined[k];
            const uint32_t from = upperRuns[i] & 0xFFFFu, past = upperRuns[i] >> 16;
            for (uint32_t r = from + 1; r < past; ++r) sets.Join(labels[i], upperLabels[r]);
        }
        if (wrapX && count > 0) {
            if (columns[0] == 0 && upper.LastEnd() == width - 1) sets.Join(labels[0], upperLabels[upper.count - 1]);
            if (columns[2 * count - 1] == width && upper.FirstStart() == 0) sets.Join(labels[count - 1], upperLabels[0]);
        }
    }
    // The first and the last run of a row touch across a wrapping edge.
    if (wrapX && count > 1 && columns[0] == 0 && columns[2 * count - 1] == width) {
        sets.Join(labels[0], labels[count - 1]);
    }
}

// Joins the runs of `row` with every run of the row above that touches them,
// as LabelRow does, where `row` is labelled already: row 0 below the last
// row, when the map wraps across its height.
void JoinLabelledRows(LabelSets& sets, const LabelledRow& row, const LabelledRow& upper, int32_t width, bool wrapX) {
    const uint32_t* const upperLabels = upper.labels();
    const size_t count = row.count;
    if (count == 0 || upper.count == 0) return;
    const uint16_t* const columns = row.columns.data();
    const uint32_t* const labels = row.labels();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t from = upper.Before(columns[2 * i]), past = upper.Reaching(columns[2 * i + 1]);
        for (uint32_t r = from; r < past; ++r) sets.Join(labels[i], upperLabels[r]);
    }
    if (wrapX) {
        if (columns[0] == 0 && upper.LastEnd() == width - 1) sets.Join(labels[0], upperLabels[upper.count - 1]);
        if (columns[2 * count - 1] == width && upper.FirstStart() == 0) sets.Join(labels[count - 1], upperLabels[0]);
    }
}

// Labels every run of the map, row by row from the top, into `sets`; calls
// `onRow(y, row)` with each row's runs and labels once they are given.
template <class OnRow>
void LabelRuns(LabelSets& sets, const RowBits& land, const MapView& map, bool byLookUp, OnRow&& onRow) {
    const size_t words = land.rowWords();
    std::vector<uint32_t> more;
    LabelledRow rows[2] = {LabelledRow(map.width, words), LabelledRow(map.width, words)};
    LabelledRow first(map.width, words);  // row 0, for a map that wraps across its height
    for (int32_t y = 0; y < map.height; ++y) {
        LabelledRow& row = rows[y & 1];
        const LabelledRow& above = rows[(y & 1) ^ 1];  // no runs above row 0
        row.count = RowRuns(land.Row(y), words, map.width, row.columns.data(), row.turnsBefore.data());
        LabelRow(sets, row, above, map.width, map.wrapX, byLookUp, more);
        onRow(y, static_cast<const LabelledRow&>(row));
        if (y == 0 && map.wrapY) first = row;
    }
    // Row 0 lies below the last row when the map wraps across its height.
    if (map.wrapY && map.height > 1) {
        JoinLabelledRows(sets, first, rows[(map.height - 1) & 1], map.width, map.wrapX);
    }
}

// The numbering of the labels: the value each label's squares take in the
// land-mass grid (its root's number in the order of the roots, or
// kOutOfNumbers once the numbers have run out), into `values`; each
// numbered group's squares are summed in `squares`. Returns the groups, and
// in `lastRoot` the root of the group numbered kLastNumber (when there is
// one).
uint32_t NumberLabels(const LabelSets& sets, std::vector<uint16_t>& values, std::vector<int32_t>& squares,
                      uint32_t& lastRoot) {
    values.assign(sets.size(), 0);
    // Per value a label can take, its squares: the numbers, and the bucket
    // of those out of numbers, which is let go.
    std::vector<int32_t> perValue(size_t{kOutOfNumbers} + 1, 0);
    uint32_t groups = 0;
    lastRoot = ~uint32_t{0};
    uint16_t* const value = values.data();
    for (uint32_t label = 0; label < sets.size(); ++label) {
        const uint32_t parent = sets.Parent(label);
        // Without a branch: whether a label is a root follows the coast. A
        // root takes the next number (in the order of the groups' first
        // runs), any other label its parent's value, a lower label's, which
        // is its root's.
        const uint32_t root = parent == label ? 1u : 0u;
        const uint16_t own = groups < kNumberCount ? static_cast<uint16_t>(kFirstNumber + groups) : kOutOfNumbers;
        const uint16_t inherited = value[parent];
        const uint16_t v = static_cast<uint16_t>(inherited ^ ((inherited ^ own) & (0u - root)));
        lastRoot = root != 0 && groups == kNumberCount - 1 ? label : lastRoot;
        groups += root;
        value[label] = v;
        perValue[v] += sets.Squares(label);
    }
    const uint32_t numbered = std::min(groups, kNumberCount);
    squares.assign(perValue.begin() + kFirstNumber, perValue.begin() + kFirstNumber + numbered);
    return groups;
}

// Every run in scan order with its label, eight bytes a run: its first
// column and the column after its last, then its label. Pass 2 writes the
// rows from the bottom up, each after reading its own runs, so the runs can
// lie at the front of the land-mass grid's own entries as long as those of
// the rows down to row y end before row y + 1 starts; where they would not,
// they move to memory of their own.
// With `labelsOnly`, each run is its label alone, four bytes a run.
class RunStore {
public:
    static constexpr size_t kRunBytes = 8;
    static constexpr size_t kLabelOnlyBytes = 4;
    // At most `limit` bytes at `entries`.
    RunStore(uint16_t* entries, int32_t width, size_t limit, bool labelsOnly)
        : at_(reinterpret_cast<unsigned char*>(entries)), width_(width), limit_(limit),
          runBytes_(labelsOnly ? kLabelOnlyBytes : kRunBytes) {}

    bool labelsOnly() const { return runBytes_ == kLabelOnlyBytes; }

    // Before the `rowRuns` runs of row y, `runs` runs into the map.
    void StartRow(int32_t y, size_t runs, size_t rowRuns) {
        const size_t needed = runs + rowRuns;
        if (!own_.empty() || at_ == nullptr) {
            if (own_.size() < needed) Move(runs, std::max(2 * own_.size(), needed + 1024));
        } else if (runBytes_ * needed > std::min(limit_, sizeof(uint16_t) * (static_cast<size_t>(y) + 1) * static_cast<size_t>(width_))) {
            Move(runs, std::max(2 * needed, size_t{1024}));
        }
    }
    // Run `run` covers columns[0] .. columns[1] - 1 and has `label`.
    // (Eight-byte runs only.)
    void Put(size_t run, const uint16_t* columns, uint32_t label) {
        std::memcpy(at_ + kRunBytes * run, columns, 4);
        std::memcpy(at_ + kRunBytes * run + 4, &label, 4);
    }
    // Runs `run` .. `run` + count - 1 have `labels`. (Four-byte runs only.)
    void PutLabels(size_t run, const uint32_t* labels, size_t count) {
        std::memcpy(at_ + kLabelOnlyBytes * run, labels, kLabelOnlyBytes * count);
    }
    const unsigned char* Run(size_t run) const { return at_ + runBytes_ * run; }
    uint32_t Label(size_t run) const {
        uint32_t label;
        std::memcpy(&label, Run(run) + runBytes_ - 4, 4);
        return label;
    }
    // The first column of run `run`. (Eight-byte runs only.)
    uint16_t Start(size_t run) const {
        uint16_t start;
        std::memcpy(&start, Run(run), 2);
        return start;
    }

private:
    // To memory of its own with room for `room` runs, the first `runs` kept.
    void Move(size_t runs, size_t room) {
        std::vector<uint64_t> bigger(room);
        if (runs > 0) std::memcpy(bigger.data(), at_, runBytes_ * runs);
        own_.swap(bigger);
        at_ = reinterpret_cast<unsigned char*>(own_.data());
    }
    unsigned char* at_;
    int32_t width_;
    size_t limit_;
    size_t runBytes_;
    std::vector<uint64_t> own_;  // a run or two a word
};

// Copies `n` entries into the grid at `to` past the caches (the grid is far
// larger than they are, and is not read again soon), the entries before the
// first sixteen-byte boundary and after the last one by plain stores.
void StreamEntries(uint16_t* to, const uint16_t* from, size_t n) {
#if defined(__SSE2__)
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15u) != 0; ++i) to[i] = from[i];
    for (; i + 8 <= n; i += 8) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    for (; i < n; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, n * sizeof(uint16_t));
#endif
}

// The values of `count` runs given as labels alone (`labels`, four bytes a
// run) into `runValue`; returns whether any of them is out of numbers. Kept
// out of line, so that on the 32-bit targets the loop's few values stay in
// registers rather than the flag going through the stack every run.
[[gnu::noinline]] unsigned GatherRunValues(const unsigned char* labels, size_t count, const uint16_t* value,
                                           uint16_t* runValue) {
    unsigned outOfNumbers = 0;
    for (size_t k = 0; k < count; ++k) {
        uint32_t label;
        std::memcpy(&label, labels + RunStore::kLabelOnlyBytes * k, 4);
        const uint16_t v = value[label];
        runValue[k] = v;
        outOfNumbers |= v == kOutOfNumbers ? 1u : 0u;
    }
    return outOfNumbers;
}

// Eight entries of one value at `at`.
inline void StoreEight(uint16_t* at, uint16_t value) {
    uint16_t eight[8];
    std::fill(eight, eight + 8, value);
    std::memcpy(at, eight, sizeof eight);
}

// Per value of a byte of the land bitmap, its eight squares' entries as
// they are or'ed with: kNotLand where a bit is clear, 0 where it is set.
struct SeaLanes {
    uint16_t lanes[256][8];
    constexpr SeaLanes() : lanes() {
        for (int b = 0; b < 256; ++b) {
            for (int k = 0; k < 8; ++k) lanes[b][k] = ((b >> k) & 1) ? 0 : kNotLand;
        }
    }
};
constexpr SeaLanes kSeaLanes;

// The entries of a row (`row`, which may be written up to its words of
// squares) whose squares are clear in `bits` become kNotLand; the others
// stay. kNotLand is all ones, so each square is or'ed with its lane.
void KeepLand(uint16_t* row, const BitWord* bits, size_t width) {
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(bits);
    const size_t blocks = (width + 7) / 8;
    for (size_t j = 0; j < blocks; ++j) {
        const uint16_t* const sea = kSeaLanes.lanes[bytes[j]];
        uint16_t* const at = row + 8 * j;
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sea))));
#else
        for (int k = 0; k < 8; ++k) at[k] |= sea[k];
#endif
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

// Clears the bits first..last (inclusive) of a row.
void ClearBits(BitWord* row, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) row[x / kBitWordBits] &= ~(BitWord{1} << (x % kBitWordBits));
}

// Per value of a byte of squares far from every numbered one, its eight
// squares' entries as they are and'ed with: kOutOfNumbers where a bit is
// set (which takes kNotLand, and kOutOfNumbers itself, to kOutOfNumbers),
// all ones where it is clear.
struct FarLanes {
    uint16_t lanes[256][8];
    constexpr FarLanes() : lanes() {
        for (int b = 0; b < 256; ++b) {
            for (int k = 0; k < 8; ++k) lanes[b][k] = ((b >> k) & 1) ? kOutOfNumbers : 0xFFFFu;
        }
    }
};
constexpr FarLanes kFarLanes;

// The numbered squares of rows spread to their left and right neighbours
// (OrSpread), each row's spread made once for the three rows it is near:
// kept for the last three rows asked for (row 0 apart, which lies below
// the last row when the map wraps across its height). A row is asked for
// once its numbered squares are final.
class NumberedSpreads {
public:
    explicit NumberedSpreads(size_t words) : words_(words), spreads_(4 * words) {}

    const BitWord* Of(const RowBits& numbered, const MapView& map, int32_t y) {
        const int slot = y == 0 ? 3 : y % 3;
        BitWord* const at = spreads_.data() + static_cast<size_t>(slot) * words_;
        if (rowOf_[slot] != y) {
            std::fill(at, at + words_, 0);
            OrSpread(at, numbered.Row(y), words_, map.width, map.wrapX);
            rowOf_[slot] = y;
        }
        return at;
    }

private:
    size_t words_;
    std::vector<BitWord> spreads_;
    int32_t rowOf_[4] = {-1, -1, -1, -1};
};

// Clears the bits of a row whose entries in `made` (the row as written)
// are kOutOfNumbers, sixteen at a time.
void DropOutOfNumbers(BitWord* bits, const uint16_t* made, size_t width) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i out = _mm_set1_epi16(static_cast<short>(kOutOfNumbers));
    for (; x + 16 <= width; x += 16) {
        const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(made + x)), out);
        const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(made + x + 8)), out);
        const BitWord drop = static_cast<BitWord>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))));
        bits[x / kBitWordBits] &= ~(drop << (x % kBitWordBits));
    }
#endif
    for (; x < width; ++x) {
        if (made[x] == kOutOfNumbers) bits[x / kBitWordBits] &= ~(BitWord{1} << (x % kBitWordBits));
    }
}

// After the numbers ran out at the first square (startX, startY) of the last
// numbered group: row y of the grid (`to`) becomes row y as made (`row`,
// which may be read up to a row's words of squares) with every square after
// that square that touches no numbered square kOutOfNumbers, written past the
// caches where `to` lies on a sixteen-byte boundary. `spreads` gives the
// numbered squares of rows y - 1 to y + 1 spread; `far` is a row's words of
// room.
void MarkRowOutOfNumbers(const uint16_t* row, uint16_t* to, const RowBits& numbered, const MapView& map, int32_t y,
                         int32_t startX, int32_t startY, NumberedSpreads& spreads, BitWord* far) {
    const size_t words = numbered.rowWords();
    const BitWord* const here = spreads.Of(numbered, map, y);
    std::copy(here, here + words, far);
    if (y > 0 || map.wrapY) {
        const BitWord* const above = spreads.Of(numbered, map, y > 0 ? y - 1 : map.height - 1);
        for (size_t i = 0; i < words; ++i) far[i] |= above[i];
    }
    if (y + 1 < map.height || map.wrapY) {
        const BitWord* const below = spreads.Of(numbered, map, y + 1 < map.height ? y + 1 : 0);
        for (size_t i = 0; i < words; ++i) far[i] |= below[i];
    }
    // The squares far from every numbered one, up to the last column and
    // after the last numbered group's first square.
    for (size_t i = 0; i < words; ++i) far[i] = ~far[i];
    const int32_t tail = map.width % kBitWordBits;
    if (tail != 0) far[words - 1] &= (BitWord{1} << tail) - 1;
    if (y == startY) ClearBits(far, 0, startX);
    // Eight squares at a time, without a branch on where the coast lies;
    // the squares after the last whole eight one by one, so that nothing is
    // written past the row.
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(far);
    const size_t width = static_cast<size_t>(map.width);
    const size_t blocks = width / 8;
#if defined(__SSE2__)
    const bool streamed = (reinterpret_cast<uintptr_t>(to) & 15u) == 0;
#endif
    for (size_t j = 0; j < blocks; ++j) {
        const uint16_t* const lane = kFarLanes.lanes[bytes[j]];
        const uint16_t* const at = row + 8 * j;
#if defined(__SSE2__)
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane)));
        if (streamed) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 8 * j), kept);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8 * j), kept);
        }
#else
        for (int k = 0; k < 8; ++k) to[8 * j + k] = static_cast<uint16_t>(at[k] & lane[k]);
#endif
    }
    for (size_t x = 8 * blocks; x < width; ++x) {
        to[x] = static_cast<uint16_t>(row[x] & kFarLanes.lanes[bytes[blocks]][x - 8 * blocks]);
    }
}

// The first square of the group whose root is `root`: the first run
// labelled with it, in the row where labels reached past it. Where the runs
// are labels alone, the row's runs are read from the land bitmap again.
void FirstSquareOf(uint32_t root, const std::vector<uint32_t>& labelsAfterRow, const std::vector<uint32_t>& rowRuns,
                   const RunStore& store, const RowBits& land, int32_t width, int32_t& x, int32_t& y) {
    const size_t row = static_cast<size_t>(
        std::upper_bound(labelsAfterRow.begin(), labelsAfterRow.end(), root) - labelsAfterRow.begin());
    size_t rowStart = 0;
    for (size_t r = 0; r < row; ++r) rowStart += rowRuns[r];
    size_t run = rowStart;
    while (store.Label(run) != root) ++run;
    y = static_cast<int32_t>(row);
    if (!store.labelsOnly()) {
        x = store.Start(run);
        return;
    }
    LabelledRow runs(width, land.rowWords());
    RowRuns(land.Row(y), land.rowWords(), width, runs.columns.data(), runs.turnsBefore.data());
    x = runs.columns[2 * (run - rowStart)];
}

// The land masses, numbered, with their square counts, from `squares` per
// numbered group in order.
void AddLandMasses(LandMassTable& landMasses, const std::vector<int32_t>& squares) {
    for (const int32_t n : squares) landMasses.Add().squareCount = n;
}

}  // namespace

void NumberLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain, bool byLookUp) {
#if !defined(TARNVALE_LAND_MASSES_BY_LOOK_UP)
    byLookUp = false;
#endif
    RowBits land = LandBits(map, terrain, sites, byLookUp);
    uint16_t* const entries = landMassGrid.data();
    const size_t width = static_cast<size_t>(map.width);

    // Pass 1: the runs labelled and joined, each run kept with its label.
    // The grid's own entries hold the runs in their first three quarters
    // and the labels in the last, as far as they fit (the entries are all
    // 0 on entry, as the labels' square counts start).
    const size_t gridBytes = sizeof(uint16_t) * landMassGrid.size();
    const size_t runBytes = (gridBytes / 4 * 3) & ~size_t{7};
    LabelSets sets(reinterpret_cast<unsigned char*>(entries) + runBytes, gridBytes - runBytes);
    RunStore store(entries, map.width, runBytes, byLookUp);
    std::vector<uint32_t> rowRuns(static_cast<size_t>(map.height));
    std::vector<uint32_t> labelsAfterRow(static_cast<size_t>(map.height));
    size_t runs = 0;
    LabelRuns(sets, land, map, byLookUp, [&](int32_t y, const LabelledRow& row) {
        store.StartRow(y, runs, row.count);
        if (byLookUp) {
            store.PutLabels(runs, row.labels(), row.count);
        } else {
            for (size_t i = 0; i < row.count; ++i) store.Put(runs + i, row.columns.data() + 2 * i, row.labels()[i]);
        }
        rowRuns[static_cast<size_t>(y)] = static_cast<uint32_t>(row.count);
        labelsAfterRow[static_cast<size_t>(y)] = static_cast<uint32_t>(sets.size());
        runs += row.count;
    });
    std::vector<int32_t> squares;
    uint32_t lastRoot = 0;
    std::vector<uint16_t> values;  // per label, out of the grid that pass 2 writes
    const uint32_t groups = NumberLabels(sets, values, squares, lastRoot);
    const uint16_t* const value = values.data();

    // Where the numbers ran out, the first square of the last numbered
    // group: the squares after it that touch no numbered square are marked
    // out of numbers as each row is written, once the rows around it hold
    // their numbered squares alone. Groups out of numbers lie in its row and
    // below, and it does not lie in row 0 (a row of at most kWidestForRuns
    // columns holds at most 32 768 runs), so the rows above it, row 0 below
    // the last row among them, hold their numbered squares alone from the
    // start.
    int32_t lastX = -1, lastY = -1;
    const bool ranOut = groups >= kNumberCount;
    if (ranOut) FirstSquareOf(lastRoot, labelsAfterRow, rowRuns, store, land, map.width, lastX, lastY);
    std::vector<BitWord> far(land.rowWords());
    NumberedSpreads spreads(ranOut ? land.rowWords() : 0);

    // Pass 2: the rows from the bottom up, each made in a row of its own
    // (each run's first sixteen entries, any further ones eight at a time,
    // the entries past a run's end overwritten by the next run; then every
    // square off the runs not land, from the land bitmap: no branch on a
    // run's length up to sixteen, nor on the coast's shape) and copied into
    // the grid once the row above it is made.
    std::vector<uint16_t> made[2] = {std::vector<uint16_t>(width + 16), std::vector<uint16_t>(width + 16)};
    // With look-ups, each row's run values in order, with room for one entry
    // before them and eight after.
    std::vector<uint16_t> rowValues(byLookUp ? width / 2 + 16 : 0);
    // Rows with nothing to mark go straight into the grid, past the caches,
    // where the grid's rows lie on sixteen-byte boundaries and are whole
    // blocks of eight; the others are made in a row of their own first.
    const bool streamable = byLookUp && width % 8 == 0 && (reinterpret_cast<uintptr_t>(entries) & 15u) == 0;
    const auto direct = [&](int32_t y) { return streamable && !(ranOut && y >= lastY); };
    auto finish = [&](int32_t y) {
        if (direct(y)) return;
        const uint16_t* const row = made[y & 1].data();
        uint16_t* const to = entries + static_cast<size_t>(y) * width;
        if (ranOut && y >= lastY) {
            MarkRowOutOfNumbers(row, to, land, map, y, lastX, lastY, spreads, far.data());
        } else {
            StreamEntries(to, row, width);
        }
    };
    for (int32_t y = map.height - 1; y >= 0; --y) {
        uint16_t* const out = made[y & 1].data();
        const size_t count = rowRuns[static_cast<size_t>(y)];
        runs -= count;
        const unsigned char* const last = store.Run(runs + count);
        unsigned outOfNumbers = 0;  // whether a run of the row is
#if defined(TARNVALE_LAND_MASSES_BY_LOOK_UP)
        if (byLookUp) {
            // The runs of the row above, read next, lie just before these.
            if (y > 0) {
                for (const unsigned char* at = store.Run(runs - rowRuns[static_cast<size_t>(y) - 1]); at < store.Run(runs);
                     at += 64) {
                    __builtin_prefetch(at);
                }
            }
            uint16_t* const runValue = rowValues.data() + 1;
            outOfNumbers = GatherRunValues(store.Run(runs), count, value, runValue);
            const uint8_t* const bits = reinterpret_cast<const uint8_t*>(land.Row(y));
            if (direct(y)) {
                GridRowByLookUpStreamed(entries + static_cast<size_t>(y) * width, bits, width / 8, runValue,
                                        kSeaLanes.lanes);
            } else {
                GridRowByLookUp(out, bits, (width + 7) / 8, runValue, kSeaLanes.lanes);
            }
        }
#endif
        for (const unsigned char* run = store.Run(runs); !byLookUp && run != last; run += RunStore::kRunBytes) {
            uint16_t columns[2];
            uint32_t label;
            std::memcpy(columns, run, 4);
            std::memcpy(&label, run + 4, 4);
            const uint16_t v = value[label];
            uint16_t* const from = out + columns[0];
            uint16_t* const to = out + columns[1];
            StoreEight(from, v);
            StoreEight(from + 8, v);
            for (uint16_t* at = from + 16; at < to; at += 8) StoreEight(at, v);
            outOfNumbers |= v == kOutOfNumbers ? 1u : 0u;
        }
        if (!byLookUp) KeepLand(out, land.Row(y), width);
        // Groups out of numbers leave the land bitmap, which from here on
        // holds the numbered squares only.
        if (outOfNumbers != 0) DropOutOfNumbers(land.Row(y), out, width);
        if (y + 1 < map.height) finish(y + 1);
    }
    finish(0);
#if defined(__SSE2__)
    _mm_sfence();
#endif
    AddLandMasses(landMasses, squares);
}

void NumberLandMassTableByRuns(LandMassTable& landMasses, const std::vector<CitySite>& sites, const MapView& map,
                               const TerrainTable& terrain, bool byLookUp) {
    const RowBits land = LandBits(map, terrain, sites, byLookUp);
    // The cities row by row (sorted by counting), so that each finds its run
    // while its row's runs are at hand: the last run of the row starting at
    // or before its column, if that run reaches the column.
    const size_t rows = static_cast<size_t>(map.height);
    std::vector<uint32_t> rowCities(rows + 1, 0);
    for (const CitySite& s : sites) ++rowCities[static_cast<size_t>(s.y) + 1];
    for (size_t y = 0; y < rows; ++y) rowCities[y + 1] += rowCities[y];
    std::vector<uint32_t> byRow(sites.size());
    {
        std::vector<uint32_t> next(rowCities.begin(), rowCities.end() - 1);
        for (size_t i = 0; i < sites.size(); ++i) byRow[next[static_cast<size_t>(sites[i].y)]++] = static_cast<uint32_t>(i);
    }
    constexpr uint32_t kNoLabel = ~uint32_t{0};
    std::vector<uint32_t> labelOf(sites.size(), kNoLabel);
    LabelSets sets;
    LabelRuns(sets, land, map, byLookUp, [&](int32_t y, const LabelledRow& row) {
        const uint16_t* const columns = row.columns.data();
        for (uint32_t k = rowCities[static_cast<size_t>(y)]; k < rowCities[static_cast<size_t>(y) + 1]; ++k) {
            const int32_t x = sites[byRow[k]].x;
            size_t lo = 0, hi = row.count;  // the runs starting at or before x are those before hi
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (columns[2 * mid] <= x) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (hi > 0 && columns[2 * (hi - 1) + 1] > x) labelOf[byRow[k]] = row.labels()[hi - 1];
        }
    });
    std::vector<int32_t> squares;
    uint32_t lastRoot = 0;
    std::vector<uint16_t> values;
    NumberLabels(sets, values, squares, lastRoot);
    AddLandMasses(landMasses, squares);
    for (size_t i = 0; i < sites.size(); ++i) {
        if (labelOf[i] == kNoLabel) continue;
        if (LandMass* mass = landMasses.Find(values[labelOf[i]])) mass->cities.push_back(sites[i]);
    }
}

}  // namespace tarnvale
