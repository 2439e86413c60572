// The library-wide random source: the 32-bit Mersenne Twister MT19937, word for
// word the reference generator (its seeding routine and its 32-bit draw).
//
// It is seeded lazily: the first Random(n) with n != 0 seeds it from the clock
// (whole seconds since 1970, low 32 bits), so each load of the library makes
// different worlds. Every random choice of every operation comes from here, in
// an order fixed by the operation, so a seed fixes the whole result.
//
// Speed matters: on big maps the draws are the work that cannot be avoided.
// The state is regenerated in one pass with the twist loop split where the
// indices wrap (no modulo), and Random(n) is inline so a constant n compiles
// to a multiplication.
#pragma once

#include <cstdint>

namespace tarnvale {

class RandomSource {
public:
    static constexpr int kStateWords = 624;

    // Draw 0 <= result < n; 0 without a draw when n is 0. The remainder's bias
    // is not corrected: that is the generator's contract.
    inline uint32_t Random(uint32_t n) {
        if (n == 0) return 0;
        return NextWord() % n;
    }

    // The reference seeding routine. The library itself only seeds through the
    // first draw; tests and the world tool use SeedAtFirstDraw instead.
    void Seed(uint32_t s);

    // The next tempered 32-bit word, seeding from the clock first if needed.
    inline uint32_t NextWord() {
        if (index_ >= kStateWords) Refill();
        uint32_t y = mt_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        ++drawn_;
        return y;
    }

    // Back to the state at load: never seeded, the clock decides the seed.
    void Reset();

    // Back to the state at load, except that the first draw seeds with `seed`
    // instead of reading the clock. Not reachable from the library's exports.
    void SeedAtFirstDraw(uint32_t seed);

    bool seeded() const { return seeded_; }

    // Number of words drawn since load (or the last Reset); for benchmarks.
    uint64_t wordsDrawn() const { return drawn_; }

private:
    // Seeds if this is the first draw, then regenerates the state.
    void Refill();
    void Twist();

    uint32_t mt_[kStateWords] = {};
    int index_ = kStateWords + 1;  // 625: never seeded
    bool seeded_ = false;
    bool fixedSeed_ = false;
    uint32_t firstSeed_ = 0;
    uint64_t drawn_ = 0;
};

// The one generator of the loaded library.
RandomSource& LibraryRandom();

// Random(n) on the library's generator; the form every stage uses.
inline uint32_t Random(uint32_t n) { return LibraryRandom().Random(n); }

}  // namespace tarnvale
