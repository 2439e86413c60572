// The random source: the reference sequence, draws of range 0, and the fast
// paths against plain references: the word buffer and the look-ahead stream
// against std::mt19937 (the same generator), and the precomputed reduction and
// chance tests against the % operator.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nativehost/DrawnWords.h"
#include "vocabulary/Processor.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/RandomSourceForms.h"

namespace tarnvale {
namespace {

// Every regeneration form this machine runs, and the forms taking turns from
// one refill to the next (an operation installs its own form while another's
// words are buffered), give the reference sequence.
TEST(RandomSource, LongSequenceMatchesStdMt19937) {
    std::vector<RefillForm> forms = {RefillPlain};
#if defined(TARNVALE_X86_FORMS)
    forms.push_back(RefillSse2);
    if (Processor().avx2) forms.push_back(RefillAvx2);
#endif
    for (size_t f = 0; f <= forms.size(); ++f) {
        const bool turns = f == forms.size();
        for (const uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 20240601u}) {
            RandomSource ours;
            ours.SeedAtFirstDraw(seed);
            ours.UseRefill(forms[turns ? 0 : f]);
            std::mt19937 ref(seed);
            for (int i = 0; i < 624 * 40 + 17; ++i) {
                if (turns && i % 97 == 0) ours.UseRefill(forms[(i / 97) % forms.size()]);
                ASSERT_EQ(ours.NextWord(), static_cast<uint32_t>(ref()))
                    << "seed " << seed << " word " << i << " form " << f;
            }
        }
    }
}

// Streams that look ahead, take some of the words and leave others, started
// and ended at every position of a block, give the reference sequence and
// move the source on by every word they take.
TEST(RandomSource, StreamLookAheadKeepsTheSequence) {
    RandomSource ours;
    ours.SeedAtFirstDraw(77u);
    std::mt19937 ref(77u);
    std::minstd_rand pattern(3);  // decides how the words are taken, not what they are
    uint64_t taken = 0;
    for (int round = 0; round < 3000; ++round) {
        if (pattern() % 3 == 0) {
            ASSERT_EQ(ours.Random(1000u), static_cast<uint32_t>(ref()) % 1000u);
            ++taken;
            continue;
        }
        WordStream stream(ours);
        const int steps = static_cast<int>(pattern() % 40);
        for (int s = 0; s < steps; ++s) {
            const int ahead = 1 + static_cast<int>(pattern() % RandomSource::kLookahead);
            stream.Reserve(ahead);
            std::vector<uint32_t> expect(static_cast<size_t>(ahead));
            std::mt19937 peekRef = ref;
            for (uint32_t& w : expect) w = static_cast<uint32_t>(peekRef());
            for (int i = 0; i < ahead; ++i) ASSERT_EQ(stream.Peek(i), expect[static_cast<size_t>(i)]);
            const int take = static_cast<int>(pattern() % static_cast<uint32_t>(ahead + 1));
            stream.Skip(take);
            for (int i = 0; i < take; ++i) ref();
            taken += static_cast<uint64_t>(take);
            ASSERT_EQ(stream.NextWord(), static_cast<uint32_t>(ref()));
            ++taken;
        }
    }
    EXPECT_EQ(WordsDrawnSince(77u, ours), taken);
    EXPECT_EQ(ours.NextWord(), static_cast<uint32_t>(ref()));
}

// Seeding again drops the words still buffered (here with words looked at
// but not taken just before) and starts the new sequence at once.
TEST(RandomSource, ReseedDropsBufferedWords) {
    for (const int before : {1, 623, 624, 1247, 1248, 1249, 5000}) {
        RandomSource ours;
        ours.SeedAtFirstDraw(3u);
        for (int i = 0; i < before; ++i) ours.NextWord();
        {
            WordStream stream(ours);
            stream.Reserve(RandomSource::kLookahead);
        }
        ours.Seed(11u);
        std::mt19937 ref(11u);
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(ours.NextWord(), static_cast<uint32_t>(ref())) << before << " " << i;
        EXPECT_EQ(WordsDrawnSince(11u, ours), 3000u) << before;
    }
}

TEST(RandomSource, StreamSeedsAtItsFirstDraw) {
    RandomSource ours;
    ours.SeedAtFirstDraw(9u);
    {
        WordStream stream(ours);
        stream.Reserve(5);
        EXPECT_TRUE(ours.seeded());
        std::mt19937 ref(9u);
        ref.discard(4);
        EXPECT_EQ(stream.Peek(4), static_cast<uint32_t>(ref()));
    }
    EXPECT_EQ(WordsDrawnSince(9u, ours), 0u);  // looked at, not taken
    std::mt19937 ref(9u);
    EXPECT_EQ(ours.NextWord(), static_cast<uint32_t>(ref()));
}

// The marks of runs of words of every length and start (so that each word
// lands in every lane), eight at a time where the processor can and four at
// a time, against comparing each word's remainder, for bounds inside and
// outside 0 .. 100; the bits past the run are 0. Words 90 .. 189 are the
// hundred largest words, every remainder once, where a test that reads the
// remainder from a product's fraction has the least room.
TEST(PercentBelowMarks, EqualsComparingEachRemainder) {
    std::mt19937 gen(8u);
    std::vector<uint32_t> words(200);
    for (uint32_t& w : words) w = static_cast<uint32_t>(gen());
    words[3] = 99u;
    words[4] = 100u;
    words[5] = 0xFFFFFFFFu;
    for (uint32_t j = 0; j < 100; ++j) words[90 + j] = 0xFFFFFFFFu - j;
    for (const bool wide : {false, Processor().avx2}) {
        for (const int32_t below : {-3, 0, 1, 45, 57, 99, 100, 260}) {
            for (int start = 0; start < 8; ++start) {
                for (const int count : {0, 1, 7, 8, 9, 24, 25, 63, 64, 65, 190}) {
                    std::vector<uint8_t> marks(static_cast<size_t>(count) / 8 + 1, 0xAA);
                    PercentBelowMarks(words.data() + start, count, below, wide, marks.data());
                    for (int i = 0; i < (count + 7) / 8 * 8; ++i) {
                        const bool expect =
                            i < count && static_cast<int32_t>(words[static_cast<size_t>(start + i)] % 100u) < below;
                        ASSERT_EQ((marks[static_cast<size_t>(i / 8)] >> (i % 8)) & 1u, expect ? 1u : 0u)
                            << "bound " << below << " start " << start << " count " << count << " word " << i
                            << " wide " << wide;
                    }
                }
            }
        }
    }
}

// The percent tests of up to 64 words at once, eight at a time (where the
// processor can) and one by one, for every count and bounds around 0 .. 100.
TEST(PercentBelowBits, EqualsComparingEachRemainder) {
    std::mt19937 gen(4u);
    std::vector<uint32_t> words(64);
    for (const bool wide : {false, Processor().avx2}) {
        for (int round = 0; round < 200; ++round) {
            for (uint32_t& w : words) w = static_cast<uint32_t>(gen());
            words[static_cast<size_t>(round % 64)] = round % 2 ? 0xFFFFFFFFu : 99u;
            const int32_t below = static_cast<int32_t>(gen() % 106) - 3;
            const int count = round % 65;
            uint64_t expect = 0;
            for (int i = 0; i < count; ++i) {
                expect |= static_cast<uint64_t>(static_cast<int32_t>(words[static_cast<size_t>(i)] % 100u) < below) << i;
            }
            ASSERT_EQ(PercentBelowBits(words.data(), count, below, wide), expect) << count << " words, bound " << below;
        }
    }
}

// Divisors where the reduction is hardest (powers of two and their
// neighbours, the top of the range) and ordinary ones, each with the words
// around its multiples and the ends of the 32-bit range.
TEST(FixedRange, EqualsRemainderForEveryKindOfDivisor) {
    std::vector<uint32_t> divisors;
    for (uint32_t n = 1; n <= 3000; ++n) divisors.push_back(n);
    for (int b = 1; b < 32; ++b) {
        const uint32_t p = uint32_t{1} << b;
        for (const uint32_t n : {p - 1, p, p + 1, p + 3, p / 3 * 2 + 1}) divisors.push_back(n);
    }
    for (const uint32_t n : {0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                             6700417u, 2097155u, 44933u, 65532u, 4096u * 4096u - 2u}) {
        divisors.push_back(n);
    }
    std::mt19937 gen(1u);
    for (int i = 0; i < 2000; ++i) divisors.push_back(static_cast<uint32_t>(gen()) | 1u);
    for (int i = 0; i < 2000; ++i) divisors.push_back(static_cast<uint32_t>(gen()) >> (gen() % 32));

    for (const uint32_t n : divisors) {
        if (n == 0) continue;
        const FixedRange range(n);
        std::vector<uint32_t> xs{0u, 1u, n - 1, n, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu};
        const uint32_t top = 0xFFFFFFFFu / n * n;  // the last multiple of n
        for (const uint32_t m : {n, n * 2, n * 3, top, top - n}) {
            xs.push_back(m - 1);
            xs.push_back(m);
            xs.push_back(m + 1);
        }
        for (int i = 0; i < 64; ++i) xs.push_back(static_cast<uint32_t>(gen()));
        for (const uint32_t x : xs) ASSERT_EQ(range.Reduce(x), x % n) << x << " % " << n;
        // The same words reduced all at once (eight at a time where the
        // processor can), from every start, so that each lands in every lane.
        std::vector<uint32_t> all(xs.size());
        for (const bool wide : {false, Processor().avx2}) {
            for (size_t start = 0; start < 8; ++start) {
                range.ReduceAll(xs.data() + start, static_cast<int>(xs.size() - start), all.data(), wide);
                for (size_t i = start; i < xs.size(); ++i) {
                    ASSERT_EQ(all[i - start], xs[i] % n) << xs[i] << " % " << n << " wide " << wide;
                }
            }
        }
    }
}

TEST(ChanceBelow, EqualsComparingTheRemainder) {
    std::mt19937 gen(2u);
    for (const uint32_t n : {3u, 5u, 6u, 7u, 10u, 100u, 101u, 1000u, 65531u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}) {
        std::vector<int64_t> bounds{-5, -1, 0, 1, 2, int64_t{n} / 2, int64_t{n} - 1, int64_t{n}, int64_t{n} + 7};
        for (int i = 0; i < 8; ++i) bounds.push_back(static_cast<int64_t>(gen() % n));
        for (const int64_t below : bounds) {
            const ChanceBelow chance(n, below);
            std::vector<uint32_t> words{0u, 1u, n - 1, n, n + 1, 0xFFFFFFFFu, 0xFFFFFFFFu / n * n, 0xFFFFFFFFu / n * n - 1};
            if (below > 0 && below < int64_t{n}) {
                for (const uint32_t m : {0u, n, 0xFFFFFFFFu / n * n - n}) {
                    words.push_back(m + static_cast<uint32_t>(below) - 1);  // just below the bound
                    words.push_back(m + static_cast<uint32_t>(below));      // at the bound
                }
            }
            for (int k = 0; k < 200; ++k) words.push_back(static_cast<uint32_t>(gen()));
            for (const uint32_t w : words) {
                ASSERT_EQ(chance.Test(w), static_cast<int64_t>(w % n) < below) << w << " % " << n << " < " << below;
            }
        }
    }
}

// Checked on every target: 64-bit ones take the multiplication, 32-bit ones
// the remainder.
TEST(PercentBelow, EqualsComparingTheRemainder) {
    std::mt19937 gen(3u);
    for (int32_t below = -3; below <= 103; ++below) {
        const PercentBelow chance(below);
        std::vector<uint32_t> words{0u, 1u, 99u, 100u, 0xFFFFFFFFu, 0xFFFFFFFFu / 100 * 100 - 1};
        for (int k = 0; k < 200; ++k) words.push_back(static_cast<uint32_t>(gen()));
        for (const uint32_t w : words) {
            ASSERT_EQ(chance.Test(w), static_cast<int32_t>(w % 100) < below) << w << " < " << below;
        }
    }
}

TEST(FixedRange, DrawsLikeRandom) {
    RandomSource a, b;
    a.SeedAtFirstDraw(4u);
    b.SeedAtFirstDraw(4u);
    const FixedRange range(44933u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(a.Random(range), b.Random(44933u));
    const FixedRange none(0u);
    EXPECT_EQ(a.Random(none), 0u);  // no draw, like Random(0)
    EXPECT_EQ(WordsDrawnSince(4u, a), WordsDrawnSince(4u, b));
}

TEST(RandomSource, ReferenceSequenceAcrossRegeneration) {
    RandomSource r;
    r.Seed(5489u);
    EXPECT_EQ(r.NextWord(), 3499211612u);
    RandomSource s;
    s.Seed(5489u);
    EXPECT_EQ(s.Random(1000), 612u);
    // The reference generator's 10000th word for seed 5489.
    RandomSource t;
    t.Seed(5489u);
    uint32_t w = 0;
    for (int i = 0; i < 10000; ++i) w = t.NextWord();
    EXPECT_EQ(w, 4123659995u);
}

TEST(RandomSource, ZeroRangeNeitherSeedsNorDraws) {
    RandomSource r;
    r.SeedAtFirstDraw(5489u);
    EXPECT_EQ(r.Random(0), 0u);
    EXPECT_FALSE(r.seeded());
    EXPECT_EQ(r.Random(1), 0u);  // consumes 3499211612
    EXPECT_TRUE(r.seeded());
    RandomSource ref;
    ref.Seed(5489u);
    ref.NextWord();
    EXPECT_EQ(r.NextWord(), ref.NextWord());
    RandomSource big;
    big.SeedAtFirstDraw(5489u);
    EXPECT_EQ(big.Random(0x80000000u), 3499211612u % 0x80000000u);
}

}  // namespace
}  // namespace tarnvale
