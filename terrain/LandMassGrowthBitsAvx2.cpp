// The filling's write-back with AVX2 (compiled with AVX2; chosen only where
// the processor has it): each whole line of the host's map made from its
// land and coast bytes by byte shuffles and written in two 32-byte stores.
//
// The three codes differ only in two bits: `C` is `s` - 0x30 and `S` is
// `s` - 0x20. A line's 64 bits of land and of "not coast" are broadcast, a
// shuffle gives each 16-bit lane of a row the row's land byte and its
// not-coast byte, a test of the row's bit turns each byte into 0 or -1, and
// one multiply-add of those bytes by 0x10 and 0x20 gives each lane what it
// takes from `s`: 0x10 + 0x20 for land, 0x20 for sea, nothing for coast.
#include <immintrin.h>

#include "terrain/LandMassGrowthWriteBack.h"

#if defined(TARNVALE_LINES_BY_AVX2)

namespace tarnvale {

namespace {

// Byte pairs of the shuffle for rows 0 .. 15 and 16 .. 31 of a line: each
// 16-bit lane takes the land byte of its row (bytes 0 .. 3 of the
// broadcast) and the not-coast byte (bytes 4 .. 7).
inline __m256i RowBytes(int first) {
    const char lo = static_cast<char>(first), hi = static_cast<char>(first + 1);
    const char nlo = static_cast<char>(first + 4), nhi = static_cast<char>(first + 5);
    return _mm256_setr_epi8(lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo, lo, nlo,  //
                            hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi, hi, nhi);
}

struct LinesByShuffles {
    template <bool kStream>
    static void Write(TerrainCode* codes, const uint8_t* land, size_t stride) {
        const uint32_t l = FourBytes(land);
        const uint32_t notCoast = ~(FourBytes(land + stride) & ~l);  // rows that are land or sea
        const __m256i both = _mm256_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(notCoast) << 32 | l));
        // Lane k of either half of a register: bit k in both of its bytes.
        const __m256i bit = _mm256_setr_epi8(1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, -128, -128,  //
                                             1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, -128, -128);
        const __m256i weights = _mm256_set1_epi16(0x2010);  // the land byte times 0x10, the not-coast byte times 0x20
        const __m256i coast = _mm256_set1_epi16(static_cast<short>(code::kCoast));
        __m256i* at = reinterpret_cast<__m256i*>(codes);
        for (int half = 0; half < 2; ++half) {
            const __m256i bytes = _mm256_shuffle_epi8(both, RowBytes(2 * half));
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
