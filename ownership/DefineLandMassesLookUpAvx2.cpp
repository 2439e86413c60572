// The land bitmap, the land-mass grid's rows, and the labels of a row's
// runs, by table look-ups and gathers with AVX2 (compiled with AVX2; chosen
// only where the processor has it).
//
// The land bitmap: eight columns of the host's map are read side by side,
// 32 rows at a time: each column's codes are narrowed to bytes (those above 255 become 255 and those from 0x8000 on 0, neither a
// land code), each byte's low and high four bits look up a bit set of their
// own, and the byte is land where the two sets meet. The columns' bits are
// gathered as one byte per row, as the comparisons with each land code do.
//
// The labels of a row's runs: eight runs at a time, the counts of the row
// above's turns before each run's ends and the labels of the upper runs
// they touch gathered, the new labels numbered by the lanes below each, and
// the runs to be joined further picked out by a table of lanes: no branch
// on the coast's shape, as in the plain form, and a fifth of its work.
//
// Only what this file defines is compiled with AVX2, and all of it but the
// form itself lies in an unnamed namespace, so no code made for newer
// instructions can stand in for the other forms'.
#include "ownership/DefineLandMassesLookUp.h"

#if defined(TARNVALE_LAND_MASSES_BY_LOOK_UP)

#include <immintrin.h>

#include <cstring>

namespace tarnvale {

namespace {

// How far ahead in a column the codes are asked for.
constexpr int32_t kCodesAhead = 512;

// Whether each of 32 rows of column `codes` is not land, 0 or -1 per byte,
// rows 0 .. 7 and 16 .. 23 in the low lane and 8 .. 15 and 24 .. 31 in the
// high one (the narrowing packs each lane by itself).
inline __m256i LandOf(const uint16_t* codes, __m256i lowFour, __m256i highFour) {
    _mm_prefetch(reinterpret_cast<const char*>(codes + kCodesAhead), _MM_HINT_T0);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + 16));
    const __m256i narrow = _mm256_packus_epi16(a, b);
    const __m256i four = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(narrow, four);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(narrow, 4), four);
    const __m256i meet = _mm256_and_si256(_mm256_shuffle_epi8(lowFour, low), _mm256_shuffle_epi8(highFour, high));
    return _mm256_cmpeq_epi8(meet, _mm256_setzero_si256());  // -1 where not land
}

// Bit c of byte j: whether column c of the eight at `k` is land in row
// y + j, with the rows in the order LandOf gives them.
inline __m256i EightColumns(const uint16_t* const* k, int32_t y, __m256i low, __m256i high) {
    __m256i bits = _mm256_setzero_si256();
    for (int c = 0; c < 8; ++c) {
        bits = _mm256_or_si256(bits, _mm256_andnot_si256(LandOf(k[c] + y, low, high),
                                                         _mm256_set1_epi8(static_cast<char>(1 << c))));
    }
    return bits;
}

// Per byte of run starts: the byte pairs of a shuffle that give entry k the
// run value t words on, t the starts at position k or below; and the starts.
struct RunPicks {
    uint8_t pick[256][16];
    uint8_t count[256];
    constexpr RunPicks() : pick(), count() {
        for (int b = 0; b < 256; ++b) {
            int t = 0;
            for (int k = 0; k < 8; ++k) {
                t += (b >> k) & 1;
                pick[b][2 * k] = static_cast<uint8_t>(2 * t);
                pick[b][2 * k + 1] = static_cast<uint8_t>(2 * t + 1);
            }
            count[b] = static_cast<uint8_t>(t);
        }
    }
};
constexpr RunPicks kRunPicks;

// Per set of eight lanes (a byte, lane k bit k): for each lane, how many
// lanes of the set lie below it; the set's lanes in order (then 0); and how
// many there are.
struct LaneSets {
    uint8_t below[256][8];
    uint8_t lanes[256][8];
    uint8_t count[256];
    constexpr LaneSets() : below(), lanes(), count() {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                below[b][k] = static_cast<uint8_t>(n);
                if ((b >> k) & 1) lanes[b][n++] = static_cast<uint8_t>(k);
            }
            count[b] = static_cast<uint8_t>(n);
        }
    }
};
constexpr LaneSets kLaneSets;

// The eight byte entries at `at` as 32-bit lanes.
inline __m256i EightBytes(const uint8_t* at) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

}  // namespace

size_t LabelFromAboveByLookUp(const uint16_t* columns, size_t count, const uint16_t* turnsBefore,
                              const uint32_t* upperLabels, uint32_t* labels, uint32_t* joined, uint32_t* upperRuns,
                              uint32_t& nextLabel) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i two = _mm256_set1_epi32(2);
    const int* const turns = reinterpret_cast<const int*>(turnsBefore);
    const int* const upper = reinterpret_cast<const int*>(upperLabels);
    uint32_t next = nextLabel;
    uint32_t* listed = joined;
    for (size_t i = 0; i < count; i += 8) {
        // The lanes past the last run read run [0, 0), and count for nothing.
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), lane);
        const __m256i runs =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + 2 * i)), valid);
        const __m256i starts = _mm256_and_si256(runs, low16);
        const __m256i ends = _mm256_srli_epi32(runs, 16);
        // The upper runs before and reaching, as the plain form has them.
        const __m256i from = _mm256_srli_epi32(_mm256_and_si256(_mm256_i32gather_epi32(turns, starts, 2), low16), 1);
        const __m256i turnsToEnd = _mm256_and_si256(_mm256_i32gather_epi32(turns, _mm256_add_epi32(ends, one), 2), low16);
        const __m256i past = _mm256_srli_epi32(_mm256_add_epi32(turnsToEnd, one), 1);
        const __m256i touches = _mm256_cmpgt_epi32(past, from);
        const __m256i firstUpper = _mm256_i32gather_epi32(upper, from, 4);
        const __m256i lastUpper = _mm256_i32gather_epi32(upper, _mm256_sub_epi32(past, one), 4);
        // The runs touching none take the next labels in order.
        const unsigned fresh =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(touches, valid))));
        const __m256i freshLabels = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(next)), EightBytes(kLaneSets.below[fresh]));
        const __m256i label = _mm256_blendv_epi8(freshLabels, firstUpper, touches);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(labels + i), label);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(upperRuns + i), _mm256_or_si256(from, _mm256_slli_epi32(past, 16)));
        next += kLaneSets.count[fresh];
        // The runs to be joined further: the last upper run of another
        // label, or three upper runs or more.
        const __m256i differ = _mm256_andnot_si256(_mm256_cmpeq_epi32(lastUpper, label), touches);
        const __m256i many = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_sub_epi32(past, from), two), touches);
        const unsigned further = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(_mm256_or_si256(differ, many), valid))));
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)), EightBytes(kLaneSets.lanes[further]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(listed), index);
        listed += kLaneSets.count[further];
    }
    nextLabel = next;
    return static_cast<size_t>(listed - joined);
}

namespace {

// GridRowByLookUp's blocks; with kStreamed each block goes to `out` past the
// caches (`out` on a sixteen-byte boundary).
template <bool kStreamed>
inline void GridRowBlocks(uint16_t* out, const uint8_t* land, size_t blocks, const uint16_t* runValues,
                          const uint16_t (*sea)[8]) {
    // The values from the run reaching into the block from before it on.
    const uint16_t* window = runValues - 1;
    unsigned before = 0;  // whether the square before the block is land
    for (size_t j = 0; j < blocks; ++j, out += 8) {
        const unsigned bits = land[j];
        const unsigned starts = bits & ~((bits << 1) | before) & 0xFFu;
        before = bits >> 7;
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
        const __m128i picked =
            _mm_shuffle_epi8(values, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRunPicks.pick[starts])));
        const __m128i entries = _mm_or_si128(picked, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sea[bits])));
        if (kStreamed) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(out), entries);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), entries);
        }
        window += kRunPicks.count[starts];
    }
}

}  // namespace

void GridRowByLookUp(uint16_t* out, const uint8_t* land, size_t blocks, const uint16_t* runValues,
                     const uint16_t (*sea)[8]) {
    GridRowBlocks<false>(out, land, blocks, runValues, sea);
}

void GridRowByLookUpStreamed(uint16_t* out, const uint8_t* land, size_t blocks, const uint16_t* runValues,
                             const uint16_t (*sea)[8]) {
    GridRowBlocks<true>(out, land, blocks, runValues, sea);
}

void LandBitsByLookUp(const uint16_t* const* columns, int32_t width, int32_t rows, const uint8_t* lowFour,
                      const uint8_t* highFour, uint8_t* bytes, size_t rowBytes) {
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lowFour)));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(highFour)));
    int32_t x = 0;
    // 64 columns at a time: eight bytes of each row written together, so
    // that a line of the bitmap is written once for eight bytes (a byte at
    // a time, each row's line is gone from the nearest cache before its
    // next byte comes).
    for (; x + 64 <= width; x += 64) {
        const uint16_t* const* const k = columns + x;
        uint8_t* const out = bytes + x / 8;
        for (int32_t y = 0; y < rows; y += 32) {
            __m256i eight[8];  // per group of eight columns, a byte per row
            for (int g = 0; g < 8; ++g) eight[g] = EightColumns(k + 8 * g, y, low, high);
            // The bytes of a row side by side: pairs, then fours, then
            // eights. Each lane is interleaved by itself, so result r holds
            // rows 2r, 2r + 1, 2r + 8 and 2r + 9 (r < 4), or those rows
            // plus 8 (r >= 4), as the lanes held them.
            alignas(32) uint64_t words[8][4];
            for (int half = 0; half < 2; ++half) {
                const auto pair = [&](int g) {
                    return half == 0 ? _mm256_unpacklo_epi8(eight[g], eight[g + 1])
                                     : _mm256_unpackhi_epi8(eight[g], eight[g + 1]);
                };
                const __m256i p01 = pair(0), p23 = pair(2), p45 = pair(4), p67 = pair(6);
                const __m256i q0 = _mm256_unpacklo_epi16(p01, p23), q1 = _mm256_unpackhi_epi16(p01, p23);
                const __m256i q2 = _mm256_unpacklo_epi16(p45, p67), q3 = _mm256_unpackhi_epi16(p45, p67);
                __m256i* const w = reinterpret_cast<__m256i*>(words[4 * half]);
                _mm256_store_si256(w, _mm256_unpacklo_epi32(q0, q2));
                _mm256_store_si256(w + 1, _mm256_unpackhi_epi32(q0, q2));
                _mm256_store_si256(w + 2, _mm256_unpacklo_epi32(q1, q3));
                _mm256_store_si256(w + 3, _mm256_unpackhi_epi32(q1, q3));
            }
            for (int r = 0; r < 8; ++r) {
                const int first = 2 * r + (r >= 4 ? 8 : 0);
                const int row[4] = {first, first + 1, first + 8, first + 9};
                for (int q = 0; q < 4; ++q) {
                    std::memcpy(out + static_cast<size_t>(y + row[q]) * rowBytes, &words[r][q], sizeof(uint64_t));
                }
            }
        }
    }
    for (; x + 8 <= width; x += 8) {
        const uint16_t* const* const k = columns + x;
        uint8_t* out = bytes + x / 8;
        for (int32_t y = 0; y < rows; y += 32) {
            // The narrowing packed each lane by itself: the quarters in row order.
            const __m256i bits = _mm256_permute4x64_epi64(EightColumns(k, y, low, high), 0xD8);
            alignas(32) uint8_t row[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(row), bits);
            for (int j = 0; j < 32; ++j, out += rowBytes) *out = row[j];
        }
    }
}

}  // namespace tarnvale

#endif
