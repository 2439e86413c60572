// The climate bands on bit rows: the fast form for any processor.
//
// Speed: a band walks the map across its columns, but the host's map is
// stored column by column, so every square of a row lies in another column.
// The bands therefore work on a bit map of up to 256 of their rows at a time
// (one bit per square, a word of 64 squares of a row, 32 on 32-bit targets).
// The rows are read into it column by column (a word of rows of a column at a
// time, then a bit transpose of 64 x 64 or 32 x 32; the columns a little
// ahead are fetched meanwhile), walked row by row in the band's order over
// the set bits only, each taking the next word and keeping its bit when the
// square changes, and the changed squares are written back column by column
// (again with the columns a little ahead fetched meanwhile: the band rows
// held at a time are more than the nearer caches keep).
// Where the processor has fast bit deposit and AVX2, a word of plain squares
// takes the tests of its next words eight at a time and deposits them into
// its set bits at once.
// A band's rows are distinct, and each band is written back before the next
// one reads, so a later band finds the squares an earlier one changed.
#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "terrain/ClimateBands.h"
#include "terrain/ClimateBandsForms.h"

namespace tarnvale {

namespace {

using BitWord = BandWord;
constexpr int32_t kWordBits = static_cast<int32_t>(8 * sizeof(BitWord));  // squares per word, rows per block
constexpr int32_t kChunkRows = 256;    // band rows held in the bit map at a time (a multiple of kWordBits)
constexpr int32_t kReadAhead = 8;      // columns ahead whose band rows are fetched into the caches
constexpr int32_t kLineBytes = 64;     // bytes of a cache line

// Index of the lowest set bit (bits != 0).
inline int LowestBit(BitWord bits) {
    if (sizeof(BitWord) > sizeof(uint32_t)) return __builtin_ctzll(bits);
    return __builtin_ctz(static_cast<uint32_t>(bits));
}

// a[i] bit j becomes a[j] bit i (a square bit matrix of one word per row,
// transposed in place): the two off-diagonal quarters swap, then the quarters
// of each half, and so on down to single bits.
void Transpose(BitWord (&a)[kWordBits]) {
    BitWord mask = static_cast<BitWord>(~BitWord{0}) >> (kWordBits / 2);  // the low half
    for (int j = kWordBits / 2; j != 0; j >>= 1, mask ^= static_cast<BitWord>(mask << j)) {
        for (int k = 0; k < kWordBits; k = ((k | j) + 1) & ~j) {
            const BitWord t = ((a[k] >> j) ^ a[k | j]) & mask;
            a[k] ^= static_cast<BitWord>(t << j);
            a[k | j] ^= t;
        }
    }
}

// Asks for rows 0 .. n - 1 of a column to be brought into the caches: the
// columns lie far apart in memory, so the hardware cannot guess the next one.
inline void Prefetch(const TerrainCode* codes, int32_t n) {
    const char* bytes = reinterpret_cast<const char*>(codes);
    const int32_t size = n * static_cast<int32_t>(sizeof(TerrainCode));
    for (int32_t at = 0; at < size; at += kLineBytes) __builtin_prefetch(bytes + at);
}

// Bit j set when codes[j] is plain land, j < n (n = 1 .. kWordBits).
inline BitWord PlainRows(const TerrainCode* codes, int32_t n) {
    BitWord bits = 0;
    int32_t j = 0;
    for (; j + 16 <= n; j += 16) {
        bits |= static_cast<BitWord>(static_cast<BitWord>(SixteenMatch(codes + j, code::kLand)) << j);
    }
    for (; j < n; ++j) bits |= static_cast<BitWord>(BitWord{codes[j] == code::kLand ? 1u : 0u} << j);
    return bits;
}

// Writes `into` on codes[j] for every bit j of `bits`, j < n (n = 1 .. kWordBits).
inline void WriteRows(TerrainCode* codes, int32_t n, BitWord bits, TerrainCode into) {
    if (bits == 0) return;
#if defined(__SSE2__)
    if (n == kWordBits) {
        // Eight rows at a time: each row's bit spread to a whole lane, and the
        // lanes so marked take the new code.
        const __m128i lane = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
        // Every lane filled from a 32-bit value holding two copies: a 16-bit
        // value would be stored and read back as 32 bits, which stalls.
        const __m128i code = _mm_set1_epi32(static_cast<int>(uint32_t{into} * 0x00010001u));
        for (int32_t j = 0; j < kWordBits; j += 8) {
            const uint32_t byte = static_cast<uint32_t>(bits >> j) & 0xFFu;
            const __m128i eight = _mm_set1_epi32(static_cast<int>(byte * 0x00010001u));
            const __m128i mark = _mm_cmpeq_epi16(_mm_and_si128(eight, lane), lane);
            __m128i* at = reinterpret_cast<__m128i*>(codes + j);
            const __m128i old = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(mark, old), _mm_and_si128(mark, code)));
        }
        return;
    }
#endif
    (void)n;  // the bits lie below n
    while (bits != 0) {
        codes[LowestBit(bits)] = into;
        bits &= bits - 1;
    }
}

// Up to 256 rows of a band as bits: row r (r = 0 .. rows - 1) is map row
// lowRow + r, and bit i of word b is square x = kWordBits x b + i. Read from
// the map (bit set on plain land), then walked (a bit stays set where the
// square changes), then written back.
class BandRows {
public:
    explicit BandRows(int32_t width)
        : width_(width), words_((static_cast<size_t>(width) + kWordBits - 1) / kWordBits), bits_() {}

    void Read(const MapView& map, int32_t lowRow, int32_t rows) {
        Prepare(rows);
        for (size_t b = 0; b < words_; ++b) {
            const int32_t x0 = static_cast<int32_t>(b) * kWordBits;
            const int32_t columns = std::min(kWordBits, width_ - x0);
            // Each column of the block from its first row to its last (the
            // host's order in memory), a word of rows at a time ...
            for (int32_t i = 0; i < kWordBits; ++i) {
                if (i + kReadAhead < width_ - x0) Prefetch(map.grid[x0 + i + kReadAhead] + lowRow, rows);
                const TerrainCode* codes = i < columns ? map.grid[x0 + i] + lowRow : nullptr;
                for (int32_t g = 0; g < groups_; ++g) {
                    block_[g][i] = codes ? PlainRows(codes + g * kWordBits, GroupRows(g)) : 0;
                }
            }
            // ... then turned into a word of columns of each row.
            for (int32_t g = 0; g < groups_; ++g) {
                Transpose(block_[g]);
                for (int32_t j = 0; j < GroupRows(g); ++j) Row(g * kWordBits + j)[b] = block_[g][j];
            }
        }
    }

    void Write(const MapView& map, int32_t lowRow, TerrainCode into) {
        for (size_t b = 0; b < words_; ++b) {
            const int32_t x0 = static_cast<int32_t>(b) * kWordBits;
            const int32_t columns = std::min(kWordBits, width_ - x0);
            for (int32_t g = 0; g < groups_; ++g) {
                for (int32_t j = 0; j < kWordBits; ++j) block_[g][j] = j < GroupRows(g) ? Row(g * kWordBits + j)[b] : 0;
                Transpose(block_[g]);
            }
            for (int32_t i = 0; i < columns; ++i) {
                if (i + kReadAhead < width_ - x0) Prefetch(map.grid[x0 + i + kReadAhead] + lowRow, rows_);
                TerrainCode* codes = map.grid[x0 + i] + lowRow;
                for (int32_t g = 0; g < groups_; ++g) {
                    WriteRows(codes + g * kWordBits, GroupRows(g), block_[g][i], into);
                }
            }
        }
    }

    BitWord* Row(int32_t r) { return bits_.data() + static_cast<size_t>(r) * words_; }
    size_t words() const { return words_; }

private:
    void Prepare(int32_t rows) {
        rows_ = rows;
        groups_ = (rows + kWordBits - 1) / kWordBits;
        bits_.resize(static_cast<size_t>(rows) * words_);
    }
    int32_t GroupRows(int32_t g) const { return std::min(kWordBits, rows_ - g * kWordBits); }

    int32_t width_;               // squares per row
    size_t words_;                // words per row: width / kWordBits rounded up
    int32_t rows_ = 0;            // rows held, 1 .. 256
    int32_t groups_ = 0;          // blocks of kWordBits rows, rounded up
    std::vector<BitWord> bits_;   // rows_ x words_
    // One block of kWordBits columns of every group of rows: bit j of
    // block_[g][i] is row g x kWordBits + j of column i (or, transposed, the
    // other way round).
    BitWord block_[kChunkRows / kWordBits][kWordBits] = {};
};


// One row of a band: every set bit takes the next word and stays set when
// Random(100) on it is below the limit.
void WalkRow(WordStream& words, BitWord* row, size_t count, int32_t limit) {
    const PercentBelow changes(limit);
    for (size_t b = 0; b < count; ++b) {
        BitWord plain = row[b];
        if (plain == 0) continue;
        words.Reserve(kWordBits);
        BitWord changed = 0;
        int taken = 0;
        while (plain != 0) {
            const int i = LowestBit(plain);
            plain &= plain - 1;
            changed |= static_cast<BitWord>(BitWord{changes.Test(words.Peek(taken)) ? 1u : 0u} << i);
            ++taken;
        }
        words.Skip(taken);
        row[b] = changed;
    }
}

void LayBand(WordStream& words, bool deposit, BandRows& rows, const MapView& map, const Band& band) {
    (void)deposit;  // on targets without a bit-deposit form
    int64_t kLow = 0;
    int64_t kHigh = 0;
    BandRowsOnMap(band, map.height, &kLow, &kHigh);
    for (int64_t k0 = kLow; k0 < kHigh; k0 += kChunkRows) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kChunkRows, kHigh - k0));
        const int64_t first = band.firstRow + band.step * k0;  // map row of band row k0
        const int32_t lowRow = static_cast<int32_t>(band.step > 0 ? first : first - (n - 1));
        rows.Read(map, lowRow, n);
        for (int32_t k = 0; k < n; ++k) {
            const int64_t y = first + band.step * k;
            const int32_t distance = static_cast<int32_t>(band.firstDistance + (k0 + k));
            BitWord* row = rows.Row(static_cast<int32_t>(y - lowRow));
            const int32_t limit = BandLimit(band.base, band.ramp, distance, band.size);
#if defined(TARNVALE_BANDS_BY_DEPOSIT)
            if (deposit) {
                WalkRowDeposit(words, row, rows.words(), limit);
                continue;
            }
#endif
            WalkRow(words, row, rows.words(), limit);
        }
        rows.Write(map, lowRow, band.into);
    }
}

}  // namespace

void LayBandsOnBitRows(RandomSource& random, bool byDeposit, const MapView& map, const BandList& bands) {
    WordStream words(random);  // no progress report in this stage
    BandRows rows(map.width);
    for (int i = 0; i < bands.count; ++i) LayBand(words, byDeposit, rows, map, bands.band[i]);
}

}  // namespace tarnvale
