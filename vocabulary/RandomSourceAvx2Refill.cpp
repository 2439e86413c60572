// The AVX2 form of the random source's regeneration: the plain form's
// recurrence eight words at a time. Compiled with AVX2; used where the
// operation chose it (processors that have AVX2).
//
// Group k (words k .. k + 7, k a multiple of 8) is made from mt[k .. k + 7],
// mt[k + 1 .. k + 8] and the far words. The new group 0 is copied behind the
// state, to mt[624 .. 631], as soon as it is made; so group 224, whose far
// words run from mt[621] past the end of the state, reads its last five there
// (the new mt[0 .. 4]), the groups 0 .. 224 all take their far words at
// k + 397, and the groups 232 .. 616 at k - 227, words made earlier in this
// pass. The last group's mt[624] is the copy of the new mt[0].
#include "vocabulary/RandomSourceForms.h"

#if defined(TARNVALE_X86_FORMS)

#include <immintrin.h>

namespace tarnvale {

namespace {

using recurrence::kMatrixA;
using recurrence::kN;
using recurrence::kShift;
using recurrence::kTemperB;
using recurrence::kTemperC;
using recurrence::kUpperMask;

inline __m256i Splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Eight words of the recurrence: upper = mt[k .. k + 7], lower = mt[k + 1 ..
// k + 8], far = the far words.
inline __m256i Mix8(__m256i upper, __m256i lower, __m256i far) {
    // The matrix where y is odd, else 0: y's lowest bit is lower's, so
    // lower << 31 is negative where y is odd and 0 where it is even, and the
    // sign instruction turns -A into A for a negative selector and into 0 for
    // a zero one. Two instructions, where a mask and an and take three.
    const __m256i mag = _mm256_xor_si256(_mm256_sign_epi32(Splat(0u - kMatrixA), _mm256_slli_epi32(lower, 31)), far);
    // y: upper's top bit and lower's 31 others.
    const __m256i y = _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(upper, lower), Splat(kUpperMask)), lower);
    return _mm256_xor_si256(_mm256_srli_epi32(y, 1), mag);
}

inline __m256i Temper8(__m256i y) {
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), Splat(kTemperB)));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), Splat(kTemperC)));
    return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

// Makes group k from its far words at `far`, stores it and its tempered words.
inline void Group(uint32_t* mt, uint32_t* out, int k, const uint32_t* far) {
    const __m256i v = Mix8(Load(mt + k), Load(mt + k + 1), Load(far));
    Store(mt + k, v);
    Store(out + k, Temper8(v));
}

}  // namespace

void RefillAvx2(uint32_t* mt, uint32_t* out, int blocks) {
    constexpr int kRun2 = 232;  // the first group whose far words are this pass's
    for (int b = 0; b < blocks; ++b, out += kN) {
        const __m256i first = Mix8(Load(mt), Load(mt + 1), Load(mt + kShift));
        Store(mt, first);
        Store(mt + kN, first);
        Store(out, Temper8(first));
        for (int k = 8; k < kRun2; k += 8) Group(mt, out, k, mt + k + kShift);
        for (int k = kRun2; k < kN; k += 8) Group(mt, out, k, mt + k + kShift - kN);
    }
}

}  // namespace tarnvale

#endif
