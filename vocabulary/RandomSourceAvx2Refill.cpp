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
//
// The 78 groups of a block go two at a time: the two mixes and the two temper
// chains are independent, so each one's instructions fill the gaps of the
// other's, and the loop's own steps count half as often. The pair 224, 232
// straddles the two runs and takes one far word of each. Each pair is
// tempered one step after it is made, beside the mixing of the next pair.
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

// The words of v, kept in a register. Mix8 uses its lower words three times,
// and left to itself the compiler reads them from memory for each use: three
// unaligned reads of 32 bytes, half of which cross a cache line and cost two.
inline __m256i InRegister(__m256i v) {
    asm("" : "+x"(v));
    return v;
}

// Eight words of the recurrence: upper = mt[k .. k + 7], lower = mt[k + 1 ..
// k + 8], far = the far words.
inline __m256i Mix8(__m256i upper, __m256i lower, __m256i far) {
    // The matrix where y is odd, else 0: y's lowest bit is lower's, and the
    // variable permute takes each word from {0, A, 0, A} by the two lowest
    // bits of lower's word, so it picks A exactly where that bit is 1. One
    // instruction, where a shift and a sign take two.
    const __m256i matrix = _mm256_setr_epi32(0, static_cast<int>(kMatrixA), 0, static_cast<int>(kMatrixA), 0,
                                             static_cast<int>(kMatrixA), 0, static_cast<int>(kMatrixA));
    const __m256i mag = _mm256_xor_si256(
        _mm256_castps_si256(_mm256_permutevar_ps(_mm256_castsi256_ps(matrix), lower)), far);
    // y: upper's top bit and lower's 31 others.
    const __m256i y = _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(upper, lower), Splat(kUpperMask)), lower);
    return _mm256_xor_si256(_mm256_srli_epi32(y, 1), mag);
}

// Tempers two groups, a step of one beside the same step of the other, so
// that the two chains of ten dependent instructions advance together.
inline void Temper2(__m256i& a, __m256i& b) {
    a = _mm256_xor_si256(a, _mm256_srli_epi32(a, 11));
    b = _mm256_xor_si256(b, _mm256_srli_epi32(b, 11));
    a = _mm256_xor_si256(a, _mm256_and_si256(_mm256_slli_epi32(a, 7), Splat(kTemperB)));
    b = _mm256_xor_si256(b, _mm256_and_si256(_mm256_slli_epi32(b, 7), Splat(kTemperB)));
    a = _mm256_xor_si256(a, _mm256_and_si256(_mm256_slli_epi32(a, 15), Splat(kTemperC)));
    b = _mm256_xor_si256(b, _mm256_and_si256(_mm256_slli_epi32(b, 15), Splat(kTemperC)));
    a = _mm256_xor_si256(a, _mm256_srli_epi32(a, 18));
    b = _mm256_xor_si256(b, _mm256_srli_epi32(b, 18));
}

// One step of the pipeline that runs through a block: on entry a and b hold
// groups k - 16 and k - 8, made and stored but not yet tempered. The step
// makes and stores groups k and k + 8 from their far words at farA and farB,
// then tempers a and b into out and hands the new pair back in them. So the
// mixing of one pair sits beside the temper chains of the pair before it.
inline void Step(uint32_t* mt, uint32_t* out, int k, const uint32_t* farA, const uint32_t* farB, __m256i& a,
                 __m256i& b) {
    const __m256i nextA = Mix8(Load(mt + k), InRegister(Load(mt + k + 1)), Load(farA));
    const __m256i nextB = Mix8(Load(mt + k + 8), InRegister(Load(mt + k + 9)), Load(farB));
    Store(mt + k, nextA);
    Store(mt + k + 8, nextB);
    Temper2(a, b);
    Store(out + k - 16, a);
    Store(out + k - 8, b);
    a = nextA;
    b = nextB;
}

}  // namespace

void RefillAvx2(uint32_t* mt, uint32_t* out, int blocks) {
    constexpr int kStraddle = 224;  // the pair of the last group of run 1 and the first of run 2
    constexpr int kFar1 = kShift;       // far words of group k at k + kFar1 in run 1
    constexpr int kFar2 = kShift - kN;  // and in run 2
    for (int block = 0; block < blocks; ++block, out += kN) {
        // Groups 0 and 8; the copy of group 0 goes behind the state before
        // the straddling pair reads it.
        __m256i a = Mix8(Load(mt), InRegister(Load(mt + 1)), Load(mt + kFar1));
        __m256i b = Mix8(Load(mt + 8), InRegister(Load(mt + 9)), Load(mt + 8 + kFar1));
        Store(mt + kN, a);
        Store(mt, a);
        Store(mt + 8, b);
        int k = 16;
        for (; k < kStraddle; k += 16) Step(mt, out, k, mt + k + kFar1, mt + k + 8 + kFar1, a, b);
        Step(mt, out, k, mt + k + kFar1, mt + k + 8 + kFar2, a, b);
        for (k += 16; k < kN; k += 16) Step(mt, out, k, mt + k + kFar2, mt + k + 8 + kFar2, a, b);
        // The last pair, groups 608 and 616.
        Temper2(a, b);
        Store(out + kN - 16, a);
        Store(out + kN - 8, b);
    }
}

}  // namespace tarnvale

#endif
