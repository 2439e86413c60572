// The library-wide random source: the 32-bit Mersenne Twister MT19937, word for
// word the reference generator (its seeding routine and its 32-bit draw).
//
// It is seeded lazily: the first Random(n) with n != 0 seeds it from the clock
// (whole seconds since 1970, low 32 bits), so each load of the library makes
// different worlds. Every random choice of every operation comes from here, in
// an order fixed by the operation, so a seed fixes the whole result.
//
// Speed matters: on big maps the draws are the work that cannot be avoided.
// The state is regenerated a whole block of 624 words at a time, in one pass
// without modulo: a copy of the new first word kept behind the state makes the
// wrap of k + 1 an ordinary read, so the pass splits into two runs (where the
// far word k + 397 is still old, and where it is already new). Each block is
// tempered in the same pass into a buffer of finished words, so a draw is one
// load from that buffer; a refill makes two blocks, one after the other. The
// regeneration has a plain form here (one word at a time, as the recurrence
// reads) and faster forms in files of their own (RandomSourceSse2.cpp: four
// words at a time); an operation installs the form it chose with UseRefill,
// and every form makes the same words.
// Random(n) is inline, so a constant n compiles to a multiplication; for an n
// that is fixed across a loop, FixedRange precomputes a reciprocal, and
// ChanceBelow decides "Random(n) < k" with one multiplication.
//
// Hot loops can draw through a WordStream, which keeps the read position in a
// local variable (a register) instead of the shared object, and which can look
// ahead at words not yet drawn: a loop that draws only on some squares can then
// decide without a branch whether it took the word. The source only makes
// words and draws them; a stage that wants tests of many words at once makes
// them itself from the words the stream looks ahead at (PercentBelowMarks),
// and knows from Refills() when the buffered words were replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarnvale {

// x % n for every 32-bit x, by one widening multiplication, for an n that stays
// the same over many reductions (division by invariant integers, the round-up
// method: q = (t + ((x - t) >> s1)) >> s2 with t the high half of m * x).
class FixedRange {
public:
    explicit FixedRange(uint32_t n);

    uint32_t n() const { return n_; }

    // out[i] = words[i] % n for i < count; n must not be 0. Eight at a time
    // (AVX2) when `wide`, which only a processor with AVX2 may ask for.
    void ReduceAll(const uint32_t* words, int count, uint32_t* out, bool wide) const;

    // x % n; n must not be 0.
    inline uint32_t Reduce(uint32_t x) const {
        const uint32_t t = static_cast<uint32_t>((static_cast<uint64_t>(multiplier_) * x) >> 32);
        const uint32_t q = (t + ((x - t) >> shift1_)) >> shift2_;
        return x - q * n_;
    }

private:
    uint32_t n_;           // the range, >= 1 for Reduce
    uint32_t multiplier_;  // floor(2^32 * (2^l - n) / n) + 1, l = ceil(log2 n)
    uint32_t shift1_;      // min(l, 1)
    uint32_t shift2_;      // max(l - 1, 0)
};

// Whether Random(n) would give a result below `below`, decided from the word
// by one multiplication, for an n and a bound that stay the same over many
// draws. With f = (floor(2^64 / n) + 1) * word mod 2^64, word % n is the high
// half of f * n for every 32-bit word (the direct computation of remainders),
// and it grows with f; so word % n < below exactly when f is below
// ceil(below * 2^64 / n). f is (word % n) * 2^64 / n plus at most word, so it
// never reaches 2^64 - 1, which thus serves as the bound that every word is
// below.
class ChanceBelow {
public:
    // n >= 2 and not a power of two (so n does not divide 2^64).
    ChanceBelow(uint32_t n, int64_t below);

    inline bool Test(uint32_t word) const { return multiplier_ * word < threshold_; }

private:
    uint64_t multiplier_;  // floor(2^64 / n) + 1
    uint64_t threshold_;   // ceil(below * 2^64 / n); 0 when below <= 0, 2^64 - 1 when below >= n
};

// Whether Random(100) would give a result below `below` (any value), the
// chance test of the terrain stages: on 64-bit targets by ChanceBelow's one
// multiplication and comparison; on 32-bit ones from the remainder itself (a
// multiplication for the constant 100), which needs fewer registers there
// than a 64-bit product and threshold.
class PercentBelow {
public:
    explicit PercentBelow(int32_t below) : below_(below), chance_(100, below) {}

    inline bool Test(uint32_t word) const {
        if (sizeof(void*) >= 8) return chance_.Test(word);
        return static_cast<int32_t>(word % 100u) < below_;
    }

private:
    int32_t below_;       // the bound, per cent
    ChanceBelow chance_;  // the same test by multiplication
};

// Bit i set when Random(100) of words[i] would give a result below `below`,
// for i < count (0 .. 64); eight words at a time (AVX2) when `wide`.
uint64_t PercentBelowBits(const uint32_t* words, int count, int32_t below, bool wide);

// The same test for words[0 .. count - 1], any count, as bytes: bit i % 8 of
// marks[i / 8] for words[i] (the bits past count in the last byte are 0).
// Eight words at a time (AVX2) when `wide`, else four at a time (SSE2) where
// the target has it.
void PercentBelowMarks(const uint32_t* words, int count, int32_t below, bool wide, uint8_t* marks);

// A form of the state's regeneration: regenerates mt[0 .. 623] in place
// `blocks` times, tempering block b into out[624 b .. 624 b + 623] (out on a
// 16-byte boundary). mt lies 3 words past a 16-byte boundary and has eight
// spare words behind it, mt[624 .. 631], which a form may use for a copy of
// the new mt[0 .. 7]. Every form makes the same words.
using RefillForm = void (*)(uint32_t* mt, uint32_t* out, int blocks);

// The plain regeneration, one word at a time: the form for any processor.
void RefillPlain(uint32_t* mt, uint32_t* out, int blocks);

class WordStream;

class RandomSource {
public:
    static constexpr int kStateWords = 624;
    // Words a WordStream may look ahead beyond its position (Reserve).
    static constexpr int kLookahead = 64;
    // Blocks of 624 words made per refill: the refill's fixed costs (the
    // mispredicted branch that ends the caller's loop, the calls, filling the
    // twist's pipeline) spread over more words.
    static constexpr int kBlocks = 2;
    // Words the buffer holds: a stream never has more readable at once.
    static constexpr int kBufferWords = kLookahead + kBlocks * kStateWords;

    // Draw 0 <= result < n; 0 without a draw when n is 0. The remainder's bias
    // is not corrected: that is the generator's contract.
    inline uint32_t Random(uint32_t n) {
        if (n == 0) return 0;
        return NextWord() % n;
    }
    // The same for an n fixed across a loop.
    inline uint32_t Random(const FixedRange& range) {
        if (range.n() == 0) return 0;
        return range.Reduce(NextWord());
    }

    // The regeneration form used from the next refill on (null: the plain
    // one). The forms make the same words, so an operation may install its
    // own while another one's words are buffered.
    void UseRefill(RefillForm form) { refill_ = form ? form : RefillPlain; }

    // The reference seeding routine. The library itself only seeds through the
    // first draw; tests and the world tool use SeedAtFirstDraw instead.
    void Seed(uint32_t s);

    // The next tempered 32-bit word, seeding from the clock first if needed.
    inline uint32_t NextWord() {
        if (pos_ >= end_) Refill();
        return words_[pos_++];
    }

    // Back to the state at load: never seeded, the clock decides the seed.
    void Reset();

    // Back to the state at load, except that the first draw seeds with `seed`
    // instead of reading the clock. Not reachable from the library's exports.
    void SeedAtFirstDraw(uint32_t seed);

    bool seeded() const { return seeded_; }

    // Refills made since construction: the buffered words not yet drawn stay
    // where they are, unchanged, for as long as this count does not change.
    uint32_t refills() const { return refills_; }

private:
    friend class WordStream;

    // mt[i] is state_[kStateOffset + i]: with the offset 3, mt[k + 1] and the
    // far words mt[k + 397] and mt[k - 227] start on 16-byte boundaries for
    // every k that is a multiple of 4, so the four-at-a-time twist loads them
    // as aligned operands.
    static constexpr int kStateOffset = 3;

    // Moves the words still buffered (fewer than kLookahead) to just before
    // words_[kLookahead] and regenerates and tempers kBlocks new blocks from
    // there on. Seeds first if this is the first draw of the load.
    void Refill();

    // The state mt[0 .. 623], then mt[624]: a copy of the new mt[0], written
    // during each twist as soon as it is made (four or eight at a time by the
    // SSE2 and AVX2 forms, so mt[624 .. 631] copy mt[0 .. 7]).
    alignas(16) uint32_t state_[kStateOffset + kStateWords + 8] = {};
    alignas(16) uint32_t words_[kBufferWords] = {};  // tempered words, drawn from pos_
    RefillForm refill_ = RefillPlain;  // the regeneration in use
    uint32_t refills_ = 0;        // refills made
    int32_t pos_ = 0;             // next word to draw in words_
    int32_t end_ = 0;             // words_[pos_ .. end_ - 1] are ready
    bool seeded_ = false;
    bool fixedSeed_ = false;
    uint32_t firstSeed_ = 0;
};

// Draws from a RandomSource through a local read position. While a stream is
// alive nothing else may draw from its source; its
// destructor hands the position back. Keep a stream's scope free of progress
// reports: a host's callback may start an operation of its own, which draws
// from the same source.
class WordStream {
public:
    explicit WordStream(RandomSource& source)
        : source_(source), at_(source.words_ + source.pos_), end_(source.words_ + source.end_) {}
    ~WordStream() { source_.pos_ = static_cast<int32_t>(at_ - source_.words_); }
    WordStream(const WordStream&) = delete;
    WordStream& operator=(const WordStream&) = delete;

    inline uint32_t NextWord() {
        if (__builtin_expect(at_ == end_, 0)) Refill();
        return *at_++;
    }
    inline uint32_t Random(uint32_t n) {
        if (n == 0) return 0;
        return NextWord() % n;
    }
    inline uint32_t Random(const FixedRange& range) {
        if (range.n() == 0) return 0;
        return range.Reduce(NextWord());
    }

    // Makes the next `count` words (1 .. kLookahead) readable with Peek. If
    // the source was never seeded this seeds it, as the first draw would.
    inline void Reserve(int count) {
        if (end_ - at_ < count) Refill();
    }
    // The word `ahead` draws from now (0: the next one), after Reserve.
    inline uint32_t Peek(int ahead) const { return at_[ahead]; }
    // The words Reserve made readable, as an array (Peek(i) is Ahead()[i]).
    inline const uint32_t* Ahead() const { return at_; }
    // Takes `count` words as drawn (after Reserve of at least that many).
    inline void Skip(int count) { at_ += count; }
    // Words readable with Peek now (at least the count of the last Reserve).
    inline int Buffered() const { return static_cast<int>(end_ - at_); }

    // The source's refill count (RandomSource::refills): the words from
    // Ahead() to Ahead() + Buffered() stay in place while it holds.
    inline uint32_t Refills() const { return source_.refills_; }

private:
    void Refill() {
        source_.pos_ = static_cast<int32_t>(at_ - source_.words_);
        source_.Refill();
        at_ = source_.words_ + source_.pos_;
        end_ = source_.words_ + source_.end_;
    }

    RandomSource& source_;
    const uint32_t* at_;
    const uint32_t* end_;
};

}  // namespace tarnvale
