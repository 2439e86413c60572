// The climate bands' rows by bit deposit: the fast form for processors with
// fast pdep and AVX2 (compiled with popcnt, BMI1 and BMI2; the tests of eight
// words at a time come from the random source's AVX2 form).
#include <immintrin.h>

#include "terrain/ClimateBandsForms.h"

#if defined(TARNVALE_BANDS_BY_DEPOSIT)

namespace tarnvale {

void WalkRowDeposit(WordStream& words, BandWord* row, size_t count, int32_t limit) {
    constexpr int kWordBits = static_cast<int>(8 * sizeof(BandWord));
    for (size_t b = 0; b < count; ++b) {
        const BandWord plain = row[b];
        if (plain == 0) continue;
        words.Reserve(kWordBits);
#if UINTPTR_MAX > 0xFFFFFFFFu
        const int taken = __builtin_popcountll(plain);
        row[b] = _pdep_u64(PercentBelowBits(words.Ahead(), taken, limit, true), plain);
#else
        const int taken = __builtin_popcount(plain);
        row[b] = _pdep_u32(static_cast<uint32_t>(PercentBelowBits(words.Ahead(), taken, limit, true)), plain);
#endif
        words.Skip(taken);
    }
}

}  // namespace tarnvale

#endif
