// The climate bands' rows by bit deposit: the fast form for processors with
// fast pdep and AVX2 (compiled with popcnt, BMI1 and BMI2; the tests of eight
// words at a time come from the random source's AVX2 form).
#include <immintrin.h>

#include "terrain/ClimateBandsForms.h"

#if defined(TARNVALE_BANDS_BY_DEPOSIT)

namespace tarnvale {

namespace {

// The tests are made for whole groups of eight words: the words past the
// ones taken are readable (64 are reserved) and their tests are never
// deposited, so no word is left to be tested one at a time.
inline int TestedWords(int taken) { return (taken + 7) & ~7; }

}  // namespace

void WalkRowDeposit(WordStream& words, BandWord* row, size_t count, int32_t limit) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    for (size_t b = 0; b < count; ++b) {
        const BandWord plain = row[b];
        if (plain == 0) continue;
        words.Reserve(64);
        const int taken = __builtin_popcountll(plain);
        row[b] = _pdep_u64(PercentBelowBits(words.Ahead(), TestedWords(taken), limit, true), plain);
        words.Skip(taken);
    }
#else
    // Two 32-bit words of squares take their tests from one set of up to 64:
    // the first word's plain squares the first tests, the second's the rest.
    size_t b = 0;
    for (; b + 2 <= count; b += 2) {
        const uint32_t low = row[b];
        const uint32_t high = row[b + 1];
        if ((low | high) == 0) continue;
        words.Reserve(64);
        const int takenLow = __builtin_popcount(low);
        const int taken = takenLow + __builtin_popcount(high);
        const uint64_t tests = PercentBelowBits(words.Ahead(), TestedWords(taken), limit, true);
        row[b] = _pdep_u32(static_cast<uint32_t>(tests), low);
        row[b + 1] = _pdep_u32(static_cast<uint32_t>(tests >> takenLow), high);
        words.Skip(taken);
    }
    if (b < count && row[b] != 0) {
        const uint32_t plain = row[b];
        words.Reserve(64);
        const int taken = __builtin_popcount(plain);
        const uint64_t tests = PercentBelowBits(words.Ahead(), TestedWords(taken), limit, true);
        row[b] = _pdep_u32(static_cast<uint32_t>(tests), plain);
        words.Skip(taken);
    }
#endif
}

}  // namespace tarnvale

#endif
