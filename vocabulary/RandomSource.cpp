#include "vocabulary/RandomSource.h"

#include <ctime>

#include "vocabulary/RandomSourceForms.h"

namespace tarnvale {

namespace {

using recurrence::kMatrixA;
using recurrence::kN;
using recurrence::kShift;
using recurrence::kTemperB;
using recurrence::kTemperC;
using recurrence::kUpperMask;
static_assert(kN == RandomSource::kStateWords, "the recurrence runs over the whole state");

// One word of the recurrence: the upper bit of mt[k], the lower 31 of
// mt[k + 1], shifted and mixed with the far word mt[k + 397].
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

// Bit i - from set when words[i] % 100 < below, for i = from .. count - 1:
// the percent test one word at a time.
inline uint64_t BelowBitsOneByOne(const uint32_t* words, int from, int count, int32_t below) {
    uint64_t bits = 0;
    for (int i = from; i < count; ++i) {
        bits |= static_cast<uint64_t>(static_cast<int32_t>(words[i] % 100u) < below ? 1u : 0u) << (i - from);
    }
    return bits;
}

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

uint64_t PercentBelowBits(const uint32_t* words, int count, int32_t below, bool wide) {
    uint64_t bits = 0;
    int i = 0;
#if defined(TARNVALE_X86_FORMS)
    if (wide) bits = PercentBitsAvx2(words, count, below, &i);
#else
    (void)wide;
#endif
    if (i < count) bits |= BelowBitsOneByOne(words, i, count, below) << i;
    return bits;
}

void PercentBelowMarks(const uint32_t* words, int count, int32_t below, bool wide, uint8_t* marks) {
    int i = 0;
#if defined(TARNVALE_X86_FORMS)
    i = wide ? PercentMarksAvx2(words, count, below, marks) : PercentMarksSse2(words, count, below, marks);
#else
    (void)wide;
#endif
    for (; i < count; i += 8) {
        const int n = count - i < 8 ? count - i : 8;
        marks[i >> 3] = static_cast<uint8_t>(BelowBitsOneByOne(words, i, i + n, below));
    }
}

void FixedRange::ReduceAll(const uint32_t* words, int count, uint32_t* out, bool wide) const {
    int i = 0;
#if defined(TARNVALE_X86_FORMS)
    if (wide) i = ReduceAvx2(words, count, out, multiplier_, shift1_, shift2_, n_);
#else
    (void)wide;
#endif
    for (; i < count; ++i) out[i] = Reduce(words[i]);
}

void RefillPlain(uint32_t* mt, uint32_t* out, int blocks) {
    // The in-place recurrence: word k from mt[k], mt[k + 1] and the far word
    // mt[k + 397], where an index past 623 wraps to the word already made in
    // this pass. mt[624] receives a copy of the new mt[0] as soon as it is
    // made, so the wrap of k + 1 (at k = 623) reads mt[624]; the pass then
    // splits into two runs only, k = 0 .. 227, where the far word k + 397 is
    // still old (k = 227 reads the copy too), and k = 228 .. 623, where it is
    // the new word k - 227.
    constexpr int kRun1 = kN - kShift + 1;  // 228: the first k of run 2
    for (int b = 0; b < blocks; ++b, out += kN) {
        out[0] = Temper(mt[0] = Mix(mt[0], mt[1], mt[kShift]));
        mt[kN] = mt[0];
        for (int k = 1; k < kRun1; ++k) out[k] = Temper(mt[k] = Mix(mt[k], mt[k + 1], mt[k + kShift]));
        for (int k = kRun1; k < kN; ++k) out[k] = Temper(mt[k] = Mix(mt[k], mt[k + 1], mt[k + kShift - kN]));
    }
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

void RandomSource::Seed(uint32_t s) {
    uint32_t* mt = state_ + kStateOffset;
    mt[0] = s;
    for (int i = 1; i < kN; ++i) {
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    // The words of the old sequence still buffered are dropped; the next draw
    // regenerates the state from the seed.
    pos_ = 0;
    end_ = 0;
    seeded_ = true;  // an explicit seed counts as the load's seeding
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
    pos_ = kLookahead - keep;
    refill_(state_ + kStateOffset, words_ + kLookahead, kBlocks);
    end_ = kLookahead + kBlocks * kN;
    ++refills_;
}

void RandomSource::Reset() {
    pos_ = 0;
    end_ = 0;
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
