#include "grid/RandomSource.h"

#include <ctime>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvale {

namespace {
RandomSource gLibraryRandom;

constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kTemperB = 0x9D2C5680u;
constexpr uint32_t kTemperC = 0xEFC60000u;
constexpr int kShift = 397;  // the "middle word" distance of the recurrence
constexpr int kN = RandomSource::kStateWords;

inline uint32_t Mix(uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

inline uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & kTemperB;
    y ^= (y << 15) & kTemperC;
    y ^= y >> 18;
    return y;
}

#if defined(__SSE2__)
// Four words of the recurrence at once: mt[k..k+3] from mt[k..k+3],
// mt[k+1..k+4] and the four far words.
inline __m128i Mix4(__m128i upper, __m128i lower, __m128i far) {
    const __m128i y = _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi32(static_cast<int>(kUpperMask))),
                                   _mm_and_si128(lower, _mm_set1_epi32(static_cast<int>(kLowerMask))));
    // All ones where y is odd (0 - 1), else 0; y's lowest bit is lower's.
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(lower, _mm_set1_epi32(1)));
    const __m128i mag = _mm_and_si128(odd, _mm_set1_epi32(static_cast<int>(kMatrixA)));
    return _mm_xor_si128(_mm_xor_si128(far, _mm_srli_epi32(y, 1)), mag);
}

inline __m128i Temper4(__m128i y) {
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(static_cast<int>(kTemperB))));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(static_cast<int>(kTemperC))));
    return _mm_xor_si128(y, _mm_srli_epi32(y, 18));
}

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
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
    mt_[0] = s;
    for (int i = 1; i < kN; ++i) {
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    // The words of the old sequence still buffered are dropped; the next draw
    // regenerates the state from the seed.
    drawnBefore_ += pos_;
    pos_ = 0;
    end_ = 0;
    seeded_ = true;  // an explicit seed counts as the load's seeding
}

void RandomSource::TwistInto(int at) {
    // The in-place recurrence in three runs, so that no index needs a modulo:
    // k + 397 runs past the end at k = 227, k + 1 at k = 623. In the second
    // run the far word is one regenerated 227 words earlier, so four words at
    // a time never read a word of their own group. Each new word is tempered
    // into words_[at + k] as it is made.
    constexpr int kRun1 = kN - kShift;  // k = 0 .. 226: the far word is still old
    constexpr int kRun2 = kN - 1;       // k = 227 .. 622: the far word is already new
    uint32_t* out = words_ + at;
#if defined(__SSE2__)
    constexpr int kTail1 = kRun1 / 4 * 4;                     // 224: run 1 four at a time before it
    constexpr int kTail2 = kRun1 + (kRun2 - kRun1) / 4 * 4;   // 623: run 2 four at a time before it
    // Unrolled, so that the long dependency chain of one group (mix, then
    // temper) overlaps with the next groups'.
#pragma GCC unroll 4
    for (int k = 0; k < kTail1; k += 4) {
        const __m128i y = Mix4(Load4(mt_ + k), Load4(mt_ + k + 1), Load4(mt_ + k + kShift));
        Store4(mt_ + k, y);
        Store4(out + k, Temper4(y));
    }
    for (int k = kTail1; k < kRun1; ++k) out[k] = Temper(mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k + kShift]));
#pragma GCC unroll 4
    for (int k = kRun1; k < kTail2; k += 4) {
        const __m128i y = Mix4(Load4(mt_ + k), Load4(mt_ + k + 1), Load4(mt_ + k - kRun1));
        Store4(mt_ + k, y);
        Store4(out + k, Temper4(y));
    }
    for (int k = kTail2; k < kRun2; ++k) out[k] = Temper(mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k - kRun1]));
#else
    for (int k = 0; k < kRun1; ++k) out[k] = Temper(mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k + kShift]));
    for (int k = kRun1; k < kRun2; ++k) out[k] = Temper(mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k - kRun1]));
#endif
    out[kN - 1] = Temper(mt_[kN - 1] = Mix(mt_[kN - 1], mt_[0], mt_[kShift - 1]));
}

void RandomSource::Refill() {
    if (!seeded_) {
        // The first draw of the load seeds the generator, once.
        Seed(fixedSeed_ ? firstSeed_ : ClockSeed());
    }
    const int keep = end_ > pos_ ? end_ - pos_ : 0;  // below kLookahead
    for (int i = 0; i < keep; ++i) words_[i] = words_[pos_ + i];
    drawnBefore_ += pos_;
    pos_ = 0;
    TwistInto(keep);
    end_ = keep + kN;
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
