// The AVX2 forms of the random source's bulk tests: the percent test and the
// fixed-range reduction of eight words at a time. Compiled with AVX2; called
// only where the operation chose its wide forms, on processors that have it.
#include "vocabulary/RandomSourceForms.h"

#if defined(TARNVALE_X86_FORMS)

#include <immintrin.h>

#include <cstring>

namespace tarnvale {

namespace {

// The percent test without the remainder. With m = 0x51EB851F, where
// 100 * m = 2^37 + 28, the low 37 bits of word * m are
// f = (r * 2^37 + 28 * word) / 100 for r = word % 100, and 28 * word < 2^37
// keeps f of each r below the least f of r + 1. So r < below exactly when
// f < ceil(below * 2^37 / 100): one product and one 64-bit comparison a word.
struct PercentBound {
    __m256i reciprocal;  // m in each lane
    __m256i low37;       // the mask of f
    __m256i limit;       // ceil(below * 2^37 / 100), below held to 0 .. 100
};

inline PercentBound MakePercentBound(int32_t below) {
    const int64_t held = below < 0 ? 0 : below > 100 ? 100 : below;
    return {_mm256_set1_epi32(0x51EB851F), _mm256_set1_epi64x((int64_t{1} << 37) - 1),
            _mm256_set1_epi64x(((held << 37) + 99) / 100)};
}

// Whether word % 100 < below for the eight words from `words`, bit i for
// words[i]: the even lanes' products and the odd lanes' compared, the 64-bit
// answers blended back into one answer a word.
inline uint32_t BelowEight(const uint32_t* words, const PercentBound& b) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    const __m256i even = _mm256_and_si256(_mm256_mul_epu32(w, b.reciprocal), b.low37);
    const __m256i odd = _mm256_and_si256(_mm256_mul_epu32(_mm256_srli_epi64(w, 32), b.reciprocal), b.low37);
    const __m256i below = _mm256_blend_epi32(_mm256_cmpgt_epi64(b.limit, even), _mm256_cmpgt_epi64(b.limit, odd), 0xAA);
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(below)));
}

}  // namespace

int PercentMarksAvx2(const uint32_t* words, int count, int32_t below, uint8_t* marks) {
    const PercentBound bound = MakePercentBound(below);
    int i = 0;
    // 32 words a round, their marks stored as one 32-bit word.
    for (; i + 32 <= count; i += 32) {
        const uint32_t m = BelowEight(words + i, bound) | BelowEight(words + i + 8, bound) << 8 |
                           BelowEight(words + i + 16, bound) << 16 | BelowEight(words + i + 24, bound) << 24;
        std::memcpy(marks + (i >> 3), &m, sizeof m);
    }
    for (; i + 8 <= count; i += 8) marks[i >> 3] = static_cast<uint8_t>(BelowEight(words + i, bound));
    return i;
}

uint64_t PercentBitsAvx2(const uint32_t* words, int count, int32_t below, int* done) {
    const PercentBound bound = MakePercentBound(below);
    uint64_t bits = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) bits |= static_cast<uint64_t>(BelowEight(words + i, bound)) << i;
    *done = i;
    return bits;
}

// t, the high half of m * x, from the 64-bit products of the even and the odd
// lanes; then q and x - q * n as FixedRange::Reduce forms them.
int ReduceAvx2(const uint32_t* words, int count, uint32_t* out, uint32_t multiplier, uint32_t shift1,
               uint32_t shift2, uint32_t n) {
    const __m256i m = _mm256_set1_epi32(static_cast<int>(multiplier));
    const __m256i range = _mm256_set1_epi32(static_cast<int>(n));
    const __m128i s1 = _mm_cvtsi32_si128(static_cast<int>(shift1));
    const __m128i s2 = _mm_cvtsi32_si128(static_cast<int>(shift2));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i));
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, m), 32);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), m);
        const __m256i t = _mm256_blend_epi32(even, odd, 0xAA);
        const __m256i q = _mm256_srl_epi32(_mm256_add_epi32(t, _mm256_srl_epi32(_mm256_sub_epi32(x, t), s1)), s2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_sub_epi32(x, _mm256_mullo_epi32(q, range)));
    }
    return i;
}

}  // namespace tarnvale

#endif
