#include "grid/RandomSource.h"

#include <ctime>

namespace tarnvale {

namespace {
RandomSource gLibraryRandom;

constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr int kShift = 397;  // the "middle word" distance of the recurrence

inline uint32_t Mix(uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

// Seconds since 1970-01-01 00:00 UTC, low 32 bits.
uint32_t ClockSeed() {
    const long long seconds = static_cast<long long>(std::time(nullptr));
    return static_cast<uint32_t>(seconds);
}
}  // namespace

RandomSource& LibraryRandom() { return gLibraryRandom; }

void RandomSource::Seed(uint32_t s) {
    mt_[0] = s;
    for (int i = 1; i < kStateWords; ++i) {
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    index_ = kStateWords;
    seeded_ = true;  // an explicit seed counts as the load's seeding
}

void RandomSource::Twist() {
    // The in-place recurrence in three runs, so that no index needs a modulo:
    // k + 397 runs past the end at k = 227, k + 1 at k = 623.
    constexpr int n = kStateWords;
    int k = 0;
    for (; k < n - kShift; ++k) mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k + kShift]);
    for (; k < n - 1; ++k) mt_[k] = Mix(mt_[k], mt_[k + 1], mt_[k + kShift - n]);
    mt_[n - 1] = Mix(mt_[n - 1], mt_[0], mt_[kShift - 1]);
    index_ = 0;
}

void RandomSource::Refill() {
    if (!seeded_) {
        // The first draw of the load seeds the generator, once.
        Seed(fixedSeed_ ? firstSeed_ : ClockSeed());
        seeded_ = true;
    } else if (index_ > kStateWords) {
        Seed(5489u);  // the reference default; unreachable through Random
    }
    Twist();
}

void RandomSource::Reset() {
    index_ = kStateWords + 1;
    seeded_ = false;
    fixedSeed_ = false;
    firstSeed_ = 0;
    drawn_ = 0;
}

void RandomSource::SeedAtFirstDraw(uint32_t seed) {
    Reset();
    fixedSeed_ = true;
    firstSeed_ = seed;
}

}  // namespace tarnvale
