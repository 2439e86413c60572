// The generator itself: raw words from ours and from std::mt19937 (the same
// sequence), and the reductions Random(n) makes of them. "Ours" draws
// through a WordStream, as the stages' loops do; Words_OursShared through the
// shared object.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "bench/BenchKit.h"
#include "vocabulary/ProcessorForms.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::bench {
namespace {

constexpr uint32_t kWordsPerIteration = 1u << 20;

void Words_Ours(benchmark::State& state) {
    RandomSource& rng = OperationsRandom();
    rng.SeedAtFirstDraw(5489u);
    for (auto _ : state) benchmark::DoNotOptimize(DrawRawWords(kWordsPerIteration));
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Words_Ours);

// The same words through the shared object's NextWord, whose read position
// lives in memory: each draw waits for the previous one's store.
void Words_OursShared(benchmark::State& state) {
    OperationsRandom().SeedAtFirstDraw(5489u);
    for (auto _ : state) benchmark::DoNotOptimize(DrawSharedWords(kWordsPerIteration));
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Words_OursShared);

// The same loop as DrawRawWords, on std::mt19937, aligned the same way.
__attribute__((noinline, aligned(64), optimize("align-loops=64"))) uint32_t DrawStdWords(std::mt19937& gen,
                                                                                      uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = count; i != 0; --i) {
        sum ^= static_cast<uint32_t>(gen());
        asm volatile("" : "+r"(sum));
    }
    return sum;
}

void Words_StdMt19937(benchmark::State& state) {
    std::mt19937 gen(5489u);
    for (auto _ : state) benchmark::DoNotOptimize(DrawStdWords(gen, kWordsPerIteration));
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Words_StdMt19937);

// Seconds of ours and of std::mt19937 over a whole run, in turn within
// every iteration so that their ratio holds while the machine's speed drifts.
struct InTurn {
    double ours = 0;
    double theirs = 0;
};

// Times `drawOurs` and then `words` words of std::mt19937 in every
// iteration; the iteration time is ours.
template <typename DrawOurs>
InTurn TimeInTurnWithStd(benchmark::State& state, uint32_t words, DrawOurs drawOurs) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 gen(5489u);
    InTurn total;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        drawOurs();
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(DrawStdWords(gen, words));
        const Clock::time_point t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        total.ours += a;
        total.theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words));
    return total;
}

// Nanoseconds per word over the run.
double PerWord(const benchmark::State& state, double seconds, uint32_t words) {
    return seconds * 1e9 / (static_cast<double>(state.iterations()) * words);
}

// The library's stream against std::mt19937. Target: ours_per_std <= 0.35.
void Words_OursVsStd(benchmark::State& state) {
    OperationsRandom().SeedAtFirstDraw(5489u);
    const InTurn t = TimeInTurnWithStd(state, kWordsPerIteration,
                                       [] { benchmark::DoNotOptimize(DrawRawWords(kWordsPerIteration)); });
    state.counters["ours_ns"] = PerWord(state, t.ours, kWordsPerIteration);
    state.counters["std_ns"] = PerWord(state, t.theirs, kWordsPerIteration);
    state.counters["ours_per_std"] = t.ours / t.theirs;
}
BENCHMARK(Words_OursVsStd)->UseManualTime();

// The same comparison for the stream's loop on a source that regenerates
// nothing: loop_per_std is the part of ours_per_std that no generator could
// save, the loop's own word per pass; the rest of ours_per_std is the
// regeneration's.
void Words_LoopVsStd(benchmark::State& state) {
    const InTurn t = TimeInTurnWithStd(state, kWordsPerIteration,
                                       [] { benchmark::DoNotOptimize(DrawIdleWords(kWordsPerIteration)); });
    state.counters["loop_ns"] = PerWord(state, t.ours, kWordsPerIteration);
    state.counters["loop_per_std"] = t.ours / t.theirs;
}
BENCHMARK(Words_LoopVsStd)->UseManualTime();

// The regeneration alone, with the form an operation on this processor
// installs, on a state of its own laid out as the source's (mt 3 words past a
// 16-byte boundary, eight spare words behind it), two blocks a call as a
// refill makes them; in turn with std::mt19937. regen_per_std is the other
// part of ours_per_std: ours_per_std is about loop_per_std + regen_per_std.
void Words_RegenerationVsStd(benchmark::State& state) {
    const RefillForm refill = ChooseForms().refill;
    constexpr int kBlocks = RandomSource::kBlocks;
    constexpr uint32_t kRefills = kWordsPerIteration / (kBlocks * RandomSource::kStateWords);
    constexpr uint32_t kWords = kRefills * kBlocks * RandomSource::kStateWords;
    alignas(32) static uint32_t stateWords[3 + RandomSource::kStateWords + 8];
    alignas(32) static uint32_t out[kBlocks * RandomSource::kStateWords];
    uint32_t* mt = stateWords + 3;
    std::mt19937 seeded(5489u);
    for (int i = 0; i < RandomSource::kStateWords; ++i) mt[i] = static_cast<uint32_t>(seeded());
    const InTurn t = TimeInTurnWithStd(state, kWords, [&] {
        for (uint32_t r = 0; r < kRefills; ++r) {
            refill(mt, out, kBlocks);
            benchmark::ClobberMemory();
        }
    });
    state.counters["regen_ns"] = PerWord(state, t.ours, kWords);
    state.counters["regen_per_std"] = t.ours / t.theirs;
}
BENCHMARK(Words_RegenerationVsStd)->UseManualTime();

// Random(n) with a constant n: the reduction compiles to a multiplication.
void Random_Constant100(benchmark::State& state) {
    OperationsRandom().SeedAtFirstDraw(5489u);
    for (auto _ : state) {
        WordStream words(OperationsRandom());
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kWordsPerIteration; ++i) sum += words.Random(100);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Random_Constant100);

// The land-mass count of a 4096 x 4096 map at fragmentation 50, known only
// at run time and the same for the whole loop, as while the land budget is
// apportioned.
volatile uint32_t gRunTimeRange = 44933u;

// Random(n) with that n: a division per draw.
void Random_RunTimeRange(benchmark::State& state) {
    OperationsRandom().SeedAtFirstDraw(5489u);
    const uint32_t n = gRunTimeRange;
    for (auto _ : state) {
        WordStream words(OperationsRandom());
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kWordsPerIteration; ++i) sum += words.Random(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Random_RunTimeRange);

// The same n through FixedRange: a multiplication per draw.
void Random_FixedRange(benchmark::State& state) {
    OperationsRandom().SeedAtFirstDraw(5489u);
    const FixedRange range(gRunTimeRange);
    for (auto _ : state) {
        WordStream words(OperationsRandom());
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kWordsPerIteration; ++i) sum += words.Random(range);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}
BENCHMARK(Random_FixedRange);

}  // namespace
}  // namespace tarnvale::bench
