#include "vocabulary/RandomSource.h"

#include <ctime>

#include "vocabulary/Processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TARNVALE_WIDE_MARKS 1
#endif

namespace tarnvale {

namespace {
RandomSource gLibraryRandom;

constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kTemperB = 0x9D2C5680u;
constexpr uint32_t kTemperC = 0xEFC60000u;
constexpr int kShift = 397;  // the "middle word" distance of the recurrence
constexpr int kN = RandomSource::kStateWords;

#if !defined(__SSE2__)
// One word of the recurrence and its tempering, for targets without SSE2.
inline uint32_t Mix(uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & kUpperMask) | (lower & ~kUpperMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

inline uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & kTemperB;
    y ^= (y << 15) & kTemperC;
    y ^= y >> 18;
    return y;
}
#endif

#if defined(__SSE2__)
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
#endif

// Bit i - from set when words[i] % 100 < below, for i = from .. count - 1:
// the percent test one word at a time.
inline uint64_t BelowBitsOneByOne(const uint32_t* words, int from, int count, int32_t below) {
    uint64_t bits = 0;
    for (int i = from; i < count; ++i) {
        bits |= static_cast<uint64_t>(static_cast<int32_t>(words[i] % 100u) < below ? 1u : 0u) << (i - from);
    }
    return bits;
}

#if defined(TARNVALE_WIDE_MARKS)
// Whether word % 100 < below for the eight words from `words`, bit i for
// words[i] (AVX2): the quotient floor(word * 0x51EB851F / 2^37) from the
// 64-bit products of the even and the odd lanes.
__attribute__((target("avx2"))) inline uint32_t BelowEight(const uint32_t* words, __m256i bound) {
    const __m256i reciprocal = _mm256_set1_epi32(0x51EB851F);
    const __m256i hundred = _mm256_set1_epi32(100);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(w, reciprocal), 37);  // in the even lanes
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(w, 32), reciprocal), 5);  // odd
    const __m256i quotient = _mm256_blend_epi32(even, odd, 0xAA);
    const __m256i rest = _mm256_sub_epi32(w, _mm256_mullo_epi32(quotient, hundred));
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(bound, rest))));
}

__attribute__((target("avx2"))) uint64_t BelowBitsEight(const uint32_t* words, int count, int32_t below) {
    const __m256i bound = _mm256_set1_epi32(below);
    uint64_t bits = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) bits |= static_cast<uint64_t>(BelowEight(words + i, bound)) << i;
    if (i < count) bits |= BelowBitsOneByOne(words, i, count, below) << i;
    return bits;
}

// The marks of words[from .. to - 1] (from a multiple of 8) eight words at a
// time with AVX2, for processors that have it.
__attribute__((target("avx2"))) void MarkEight(const uint32_t* words, uint8_t* marks, int32_t from, int32_t to,
                                               int32_t below) {
    const __m256i bound = _mm256_set1_epi32(below);
    for (int32_t i = from; i < to; i += 8) marks[i >> 3] = static_cast<uint8_t>(BelowEight(words + i, bound));
}

// FixedRange::Reduce on eight words at a time with AVX2: t, the high half of
// m * x, from the 64-bit products of the even and the odd lanes.
__attribute__((target("avx2"))) int ReduceEight(const uint32_t* words, int count, uint32_t* out, uint32_t multiplier,
                                                uint32_t shift1, uint32_t shift2, uint32_t n) {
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
#endif

// Seconds since 1970-01-01 00:00 UTC, low 32 bits.
uint32_t ClockSeed() {
    const long long seconds = static_cast<long long>(std::time(nullptr));
    return static_cast<uint32_t>(seconds);
}
}  // namespace

FixedRange::FixedRange(uint32_t n) : n_(n), multiplier_(1), shift1_(0), shift2_(0) {
    if (n <= 1) return;  // n = 1: t = 0, q = x; n = 0 is never reduced
    uint32_t l = 0;      // ceil(log2 n), 1 .. 32
    while (l < 32 && (uint64_t{1} << l) < n) ++l;
    // (2^l - n) < n, so the product stays below 2^64.
    multiplier_ = static_cast<uint32_t>((((uint64_t{1} << l) - n) << 32) / n + 1);
    shift1_ = 1;
    shift2_ = l - 1;
}

uint64_t PercentBelowBits(const uint32_t* words, int count, int32_t below) {
#if defined(TARNVALE_WIDE_MARKS)
    if (Processor().avx2) return BelowBitsEight(words, count, below);
#endif
    return BelowBitsOneByOne(words, 0, count, below);
}

void FixedRange::ReduceAll(const uint32_t* words, int count, uint32_t* out) const {
    int i = 0;
#if defined(TARNVALE_WIDE_MARKS)
    if (Processor().avx2) i = ReduceEight(words, count, out, multiplier_, shift1_, shift2_, n_);
#endif
    for (; i < count; ++i) out[i] = Reduce(words[i]);
}

ChanceBelow::ChanceBelow(uint32_t n, int64_t below) : multiplier_(UINT64_MAX / n + 1), threshold_(0) {
    if (below <= 0) return;
    if (below >= static_cast<int64_t>(n)) {
        threshold_ = UINT64_MAX;
        return;
    }
    // 2^64 = n * q + r with 0 < r < n; below * 2^64 / n = below * q + below * r / n.
    const uint64_t q = UINT64_MAX / n;
    const uint64_t r = UINT64_MAX % n + 1;
    const uint64_t k = static_cast<uint64_t>(below);
    threshold_ = k * q + (k * r + n - 1) / n;
}

RandomSource& LibraryRandom() { return gLibraryRandom; }

void RandomSource::Seed(uint32_t s) {
    uint32_t* mt = state_ + kStateOffset;
    mt[0] = s;
    for (int i = 1; i < kN; ++i) {
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    // The words of the old sequence still buffered are dropped; the next draw
    // regenerates the state from the seed.
    drawnBefore_ += pos_;
    pos_ = 0;
    end_ = 0;
    seeded_ = true;  // an explicit seed counts as the load's seeding
}

void RandomSource::Twist(uint32_t* out, int blocks) {
    // The in-place recurrence: word k from mt[k], mt[k + 1] and the far word
    // mt[k + 397], where an index past 623 wraps to the word already made in
    // this pass. mt[624] receives a copy of the new mt[0] as soon as it is
    // made, so the wrap of k + 1 (at k = 623) reads mt[624]; the pass then
    // splits into two runs only, k = 0 .. 227, where the far word k + 397 is
    // still old (k = 227 reads the copy too), and k = 228 .. 623, where it is
    // the new word k - 227. Both lengths are multiples of 4.
    uint32_t* mt = state_ + kStateOffset;
    constexpr int kRun1 = kN - kShift + 1;  // 228: the first k of run 2
#if defined(__SSE2__)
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
#else
    for (int b = 0; b < blocks; ++b, out += kN) {
        out[0] = Temper(mt[0] = Mix(mt[0], mt[1], mt[kShift]));
        mt[kN] = mt[0];
        for (int k = 1; k < kRun1; ++k) out[k] = Temper(mt[k] = Mix(mt[k], mt[k + 1], mt[k + kShift]));
        for (int k = kRun1; k < kN; ++k) out[k] = Temper(mt[k] = Mix(mt[k], mt[k + 1], mt[k + kShift - kN]));
    }
#endif
}

void RandomSource::Refill() {
    if (!seeded_) {
        // The first draw of the load seeds the generator, once.
        Seed(fixedSeed_ ? firstSeed_ : ClockSeed());
    }
    // The words still buffered (fewer than kLookahead) move to just before
    // the new blocks, which always start on a 16-byte boundary.
    const int keep = end_ > pos_ ? end_ - pos_ : 0;
    for (int i = 0; i < keep; ++i) words_[kLookahead - keep + i] = words_[pos_ + i];
    drawnBefore_ += pos_ - (kLookahead - keep);
    pos_ = kLookahead - keep;
    Twist(words_ + kLookahead, kBlocks);
    end_ = kLookahead + kBlocks * kN;
    if (marking_) MarkWords(pos_, end_);
}

void RandomSource::StartMarks(int32_t below) {
    markBelow_ = below;
    marksWide_ = Processor().avx2;
    marking_ = true;
    if (end_ > pos_) MarkWords(pos_, end_);
}

void RandomSource::MarkWords(int32_t from, int32_t to) {
    int32_t i = from & ~7;
#if defined(TARNVALE_WIDE_MARKS)
    if (marksWide_) {
        MarkEight(words_, marks_, i, to, markBelow_);
        return;
    }
#endif
#if defined(__SSE2__)
    // word % 100 by the quotient floor(word * 0x51EB851F / 2^37), four words
    // at a time: the products of the even and the odd lanes, each 64 bits.
    const __m128i reciprocal = Splat(0x51EB851Fu);
    const __m128i bound = Splat(static_cast<uint32_t>(markBelow_));
    const __m128i oddHalves = _mm_set_epi32(-1, 0, -1, 0);
    const auto below4 = [&](const uint32_t* p) {
        const __m128i w = LoadAligned(p);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(w, reciprocal), 37);
        const __m128i odd = _mm_and_si128(_mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(w, 32), reciprocal), 5), oddHalves);
        const __m128i q4 = _mm_slli_epi32(_mm_or_si128(even, odd), 2);  // 4 * quotient
        const __m128i q100 = _mm_add_epi32(q4, _mm_add_epi32(_mm_slli_epi32(q4, 3), _mm_slli_epi32(q4, 4)));
        const __m128i below = _mm_cmpgt_epi32(bound, _mm_sub_epi32(w, q100));
        return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(below)));
    };
    for (; i < to; i += 8) marks_[i >> 3] = static_cast<uint8_t>(below4(words_ + i) | below4(words_ + i + 4) << 4);
#else
    for (; i < to; i += 8) marks_[i >> 3] = static_cast<uint8_t>(BelowBitsOneByOne(words_ + i, 0, 8, markBelow_));
#endif
}

void RandomSource::Reset() {
    pos_ = 0;
    end_ = 0;
    drawnBefore_ = 0;
    seeded_ = false;
    fixedSeed_ = false;
    firstSeed_ = 0;
}

void RandomSource::SeedAtFirstDraw(uint32_t seed) {
    Reset();
    fixedSeed_ = true;
    firstSeed_ = seed;
}

}  // namespace tarnvale
