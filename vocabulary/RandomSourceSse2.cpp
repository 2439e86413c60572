// The SSE2 forms of the random source: the state regenerated four words at a
// time, and the percent test of four words at a time. Compiled with SSE2 on
// every x86 target; used where the operation chose them (RefillSse2 on every
// x86 processor, the marks when the eight-at-a-time form is not chosen).
//
// The regeneration is the plain one's recurrence four words at a time: mt[k]
// from mt[k], mt[k + 1] and the far word mt[k + 397] (in the second run the
// word k - 227 made in this pass). With the state 3 words past a 16-byte
// boundary, mt[k + 1] and the far words of every k that is a multiple of 4
// start on 16-byte boundaries, so they load as aligned operands; the two runs
// (k = 0 .. 227 and 228 .. 623) are multiples of four long.
#include "vocabulary/RandomSourceForms.h"

#if defined(TARNVALE_X86_FORMS)

#include <emmintrin.h>

namespace tarnvale {

namespace {

using recurrence::kMatrixA;
using recurrence::kN;
using recurrence::kShift;
using recurrence::kTemperB;
using recurrence::kTemperC;
using recurrence::kUpperMask;

inline __m128i Splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline __m128i LoadAligned(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadUnaligned(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreAligned(uint32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreUnaligned(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four words of the recurrence at once: mt[k .. k + 3] from upper =
// mt[k .. k + 3], lower = mt[k + 1 .. k + 4] and the far words far[0 .. 3]
// (on a 16-byte boundary).
inline __m128i Mix4(__m128i upper, __m128i lower, const uint32_t* far) {
    // All ones where y is odd; y's lowest bit is lower's.
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(lower, Splat(1)), Splat(1));
    const __m128i mag = _mm_xor_si128(_mm_and_si128(odd, Splat(kMatrixA)), LoadAligned(far));
    // y: upper's top bit and lower's 31 others.
    const __m128i y = _mm_xor_si128(_mm_and_si128(_mm_xor_si128(upper, lower), Splat(kUpperMask)), lower);
    return _mm_xor_si128(_mm_srli_epi32(y, 1), mag);
}

inline __m128i Temper4(__m128i y) {
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), Splat(kTemperB)));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), Splat(kTemperC)));
    return _mm_xor_si128(y, _mm_srli_epi32(y, 18));
}

// One step of the software pipeline that runs through the twist. On entry v
// holds group k (words k .. k + 3), mixed, and upper and lower hold the words
// the group after it is mixed from. The step stores and tempers group k, mixes
// the next group (its far words at `far`) into v, and loads the words of the
// group after that from ahead[0 .. 4]. So no mixing waits for its loads, and
// the long temper chain of one group runs beside the mixing of the next.
inline void Step(uint32_t* mt, uint32_t* out, int k, const uint32_t* far, const uint32_t* ahead, __m128i& v,
                 __m128i& upper, __m128i& lower) {
    StoreUnaligned(mt + k, v);
    const __m128i next = Mix4(upper, lower, far);
    upper = LoadUnaligned(ahead);
    lower = LoadAligned(ahead + 1);
    StoreAligned(out + k, Temper4(v));
    v = next;
}

}  // namespace

void RefillSse2(uint32_t* mt, uint32_t* out, int blocks) {
    constexpr int kRun1 = kN - kShift + 1;  // 228: the first k of run 2
    constexpr int kFar1 = kShift;       // far word of k, k + kFar1, in run 1
    constexpr int kFar2 = kShift - kN;  // and in run 2
    // The pipeline runs through all blocks; a step mixes the group after the
    // one it stores, so the step that stores k = 220 mixes run 2's first
    // group, and the one that stores a block's last group mixes the next
    // block's first.
    __m128i v = Mix4(LoadUnaligned(mt), LoadAligned(mt + 1), mt + kFar1);
    __m128i upper = LoadUnaligned(mt + 4);
    __m128i lower = LoadAligned(mt + 5);
    for (int b = 0; b < blocks; ++b, out += kN) {
        // Group 0 is mixed: its copy goes behind the state before any step
        // can read it (the step storing k = 220 mixes the far words
        // mt[621 .. 624], and the one storing k = 612 loads mt[621 .. 624]).
        StoreUnaligned(mt + kN, v);
        int k = 0;
        // Two steps at a time (56 steps mix groups 4 .. 224 in run 1, 98 mix
        // 228 .. 616 in run 2), so that v and the next group trade registers
        // instead of being copied.
        for (; k < kRun1 - 4; k += 8) {
            Step(mt, out, k, mt + k + 4 + kFar1, mt + k + 8, v, upper, lower);
            Step(mt, out, k + 4, mt + k + 8 + kFar1, mt + k + 12, v, upper, lower);
        }
        for (; k < kN - 8; k += 8) {
            Step(mt, out, k, mt + k + 4 + kFar2, mt + k + 8, v, upper, lower);
            Step(mt, out, k + 4, mt + k + 8 + kFar2, mt + k + 12, v, upper, lower);
        }
        // k = 616 mixes the last group, 620; the group after that is the next
        // block's first, mixed from this block's mt[0 .. 4] and mt[397 .. 400].
        Step(mt, out, k, mt + k + 4 + kFar2, mt, v, upper, lower);
        k += 4;
        if (b + 1 < blocks) {
            Step(mt, out, k, mt + kFar1, mt + 4, v, upper, lower);
        } else {
            StoreUnaligned(mt + k, v);
            StoreAligned(out + k, Temper4(v));
        }
    }
}

int PercentMarksSse2(const uint32_t* words, int count, int32_t below, uint8_t* marks) {
    // word % 100 by the quotient floor(word * 0x51EB851F / 2^37), four words
    // at a time: the products of the even and the odd lanes, each 64 bits.
    const __m128i reciprocal = Splat(0x51EB851Fu);
    const __m128i bound = Splat(static_cast<uint32_t>(below));
    const __m128i oddHalves = _mm_set_epi32(-1, 0, -1, 0);
    const auto below4 = [&](const uint32_t* p) {
        const __m128i w = LoadUnaligned(p);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(w, reciprocal), 37);
        const __m128i odd = _mm_and_si128(_mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(w, 32), reciprocal), 5), oddHalves);
        const __m128i q4 = _mm_slli_epi32(_mm_or_si128(even, odd), 2);  // 4 * quotient
        const __m128i q100 = _mm_add_epi32(q4, _mm_add_epi32(_mm_slli_epi32(q4, 3), _mm_slli_epi32(q4, 4)));
        const __m128i less = _mm_cmpgt_epi32(bound, _mm_sub_epi32(w, q100));
        return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(less)));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) marks[i >> 3] = static_cast<uint8_t>(below4(words + i) | below4(words + i + 4) << 4);
    return i;
}

}  // namespace tarnvale

#endif
