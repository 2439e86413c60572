#include "nativehost/DrawnWords.h"

namespace tarnvale {

namespace {
// Consecutive words that must agree: a false match of 96 bits is out of reach.
constexpr int kMatchWords = 3;
}  // namespace

uint64_t WordsDrawnSince(uint32_t seed, const RandomSource& source) {
    if (!source.seeded()) return 0;
    RandomSource ahead = source;  // the source itself is not moved on
    uint32_t next[kMatchWords];
    for (uint32_t& w : next) w = ahead.NextWord();

    RandomSource replay;
    replay.SeedAtFirstDraw(seed);
    uint32_t window[kMatchWords];  // the replay's words n .. n + 2, word n at window[n % 3]
    for (uint32_t& w : window) w = replay.NextWord();
    for (uint64_t n = 0; n < kReplayLimit; ++n) {
        bool same = true;
        for (int i = 0; i < kMatchWords && same; ++i) same = window[(n + i) % kMatchWords] == next[i];
        if (same) return n;
        window[n % kMatchWords] = replay.NextWord();
    }
    return kNotFromSeed;
}

}  // namespace tarnvale
