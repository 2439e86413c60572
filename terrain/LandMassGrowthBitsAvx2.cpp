// The filling's write-back with AVX2 (compiled with AVX2; chosen only where
// the processor has it): each whole line of the host's map made from its
// land and coast bytes by byte shuffles and written in two 32-byte stores.
//
// The three codes differ only in two bits: `C` is `s` - 0x30 and `S` is
// `s` - 0x20. A line's eight plane bytes, each coast byte made "not coast"
// (land or sea), are broadcast, a shuffle gives each 16-bit lane of a row the
// row's land byte and its not-coast byte, a test of the row's bit turns each
// byte into 0 or -1, and
// one multiply-add of those bytes by 0x10 and 0x20 gives each lane what it
// takes from `s`: 0x10 + 0x20 for land, 0x20 for sea, nothing for coast.
#include <immintrin.h>

#include "terrain/LandMassGrowthWriteBack.h"

#if defined(TARNVALE_LINES_BY_AVX2)

namespace tarnvale {

namespace {

// Byte pairs of the shuffle for rows 0 .. 15 and 16 .. 31 of a line: each
// 16-bit lane takes the land byte of its row (the even bytes of the
// broadcast) and the not-coast byte after it.
inline __m256i RowBytes(int first) {
    const char lo = static_cast<char>(first), hi = static_cast<char>(first + 2);
    const char nlo = static_cast<char>(first + 1), nhi = static_cast<char>(first + 3);
    return _mm256_setr_epi8(lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo,  //
                            hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi);
}

struct LinesByShuffles {
    template <bool kStream>
    static void Write(TerrainCode* codes, const uint8_t* pairs) {
        // The eight plane bytes, each coast byte made the rows that are
        // not coast, or land: in each 16-bit pair, the land byte under its
        // coast byte clears it, and the rest is inverted.
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs));
        const __m128i coastOnly = _mm_andnot_si128(_mm_slli_epi16(eight, 8), eight);
        const __m128i notCoast = _mm_xor_si128(coastOnly, _mm_set1_epi16(static_cast<short>(0xFF00)));
        const __m256i lanes = _mm256_broadcastq_epi64(notCoast);
        // Lane k of either half of a register: bit k in both of its bytes.
        const __m256i bit = _mm256_setr_epi8(1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, -128, -128,  //
                                             1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, -128, -128);
        const __m256i weights = _mm256_set1_epi16(0x2010);  // the land byte times 0x10, the not-coast byte times 0x20
        const __m256i coast = _mm256_set1_epi16(static_cast<short>(code::kCoast));
        __m256i* at = reinterpret_cast<__m256i*>(codes);
        for (int half = 0; half < 2; ++half) {
            const __m256i bytes = _mm256_shuffle_epi8(lanes, RowBytes(4 * half));
            const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);  // -1 where the row's bit is set
            const __m256i line = _mm256_add_epi16(coast, _mm256_maddubs_epi16(weights, set));
            if (kStream) _mm256_stream_si256(at + half, line);
            else _mm256_store_si256(at + half, line);
        }
    }
};

}  // namespace

void WriteMarkedByAvx2(const MarkedGroups& map, bool stream) {
    if (stream) {
        WriteMarked<LinesByShuffles, true>(map);
        _mm_sfence();  // the streamed lines are in place before the host reads its map
    } else {
        WriteMarked<LinesByShuffles, false>(map);
    }
}

}  // namespace tarnvale

#endif
