// How far a random source has drawn, found from the outside by hosts that
// know its seed (tests, benchmarks): the source itself only makes words and
// draws, and keeps no count.
#pragma once

#include <cstdint>

#include "vocabulary/RandomSource.h"

namespace tarnvale {

// Words `source` has drawn since it was seeded with `seed` (by Seed or
// SeedAtFirstDraw): where in that seed's sequence its next words stand, 0
// when it has not drawn yet. The sequence is replayed from its start until
// its words match the next words of a copy of `source`; kNotFromSeed after
// kReplayLimit words without a match.
constexpr uint64_t kReplayLimit = uint64_t{1} << 34;
constexpr uint64_t kNotFromSeed = UINT64_MAX;
uint64_t WordsDrawnSince(uint32_t seed, const RandomSource& source);

}  // namespace tarnvale
