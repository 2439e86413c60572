#include "bench/BenchKit.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <tuple>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "nativehost/DrawnWords.h"
#include "vocabulary/ProcessorForms.h"
#include "vocabulary/RandomSource.h"

// ---------------------------------------------------------------------------
// Heap meter. Every allocation of the process goes through these operators;
// each block carries its size in a 16-byte header (keeping malloc's 16-byte
// alignment), so the bytes in use are exact. The benchmarks are single-
// threaded.
namespace {

constexpr size_t kHeader = 16;
size_t gInUse = 0;
size_t gPeak = 0;

void* Allocate(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    gInUse += size;
    if (gInUse > gPeak) gPeak = gInUse;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    gInUse -= *static_cast<size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace tarnvale::bench {

size_t HeapInUse() { return gInUse; }
size_t HeapPeak() { return gPeak; }
void ResetHeapPeak() { gPeak = gInUse; }

MakeMapArgs DefaultMapArgs(int32_t side) {
    MakeMapArgs a;
    a.width = side;
    a.height = side;
    a.wrapX = 1;
    a.wrapY = 0;
    a.waterPercent = 50;
    a.temperature = 50;
    a.fragmentation = 50;
    a.wetness = 50;
    a.elevation = 50;
    a.resourceLevel = 50;
    a.makeResources = 1;
    return a;
}

MapHolder& CachedMap(const MakeMapArgs& args, uint32_t seed) {
    using Key = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t>;
    static std::map<Key, std::unique_ptr<MapHolder>> maps;
    const Key key{args.width, args.height, args.fragmentation, args.wetness, args.elevation, args.temperature, seed};
    std::unique_ptr<MapHolder>& slot = maps[key];
    if (!slot) {
        slot = std::make_unique<MapHolder>(args.width, args.height, code::kSea);
        std::vector<ResourceRecord> resources;
        LibraryRandom().SeedAtFirstDraw(seed);
        MakeMapOperation(NativeContext(LibraryRandom(), nullptr), slot->grid(), args, resources);
    }
    return *slot;
}

const TerrainTable& BenchTerrain() {
    static const TerrainTable table = [] {
        TerrainTable t;
        t.Add(code::kSea, 0);
        t.Add(code::kCoast, 0);
        t.Add(code::kBorder, 1);
        t.Add(code::kLand, 2);
        t.Add(code::kHills, 3);
        t.Add(code::kMountains, 3);
        t.Add(code::kPeaks, 4);
        t.Add(code::kCold, 2);
        t.Add(code::kHot, 2);
        t.Add(code::kClump, 6);
        t.Add(code::kTrail, 7);
        t.Add(code::kTrail2, 7);
        return t;
    }();
    return table;
}

const std::vector<CityType>& BenchCityTypes() {
    static const std::vector<CityType> types{CityType{17, {513, 514}}, CityType{20, {}}};
    return types;
}

namespace {
void TARNVALE_CALL IgnoreText(const char*) {}
void TARNVALE_CALL IgnoreValue(int32_t) {}
const ProgressReporter kQuiet{IgnoreText, IgnoreText, IgnoreText, IgnoreValue};
}  // namespace

const ProgressReporter* QuietProgress() { return &kQuiet; }

// The floor's loop. Not inlined into the caller, so that it is compiled on
// its own, as a stage's loop over its draws would be. The words are taken one
// at a time through a stream, the way the stages' loops draw, and each is used
// (the empty asm keeps the compiler from reading them four at a time). The
// count is 32-bit, so that a 32-bit target keeps it in a register. The loops
// start on a 64-byte boundary: placed at random they ran up to 40 % slower
// from one build to the next.
namespace {
// A regeneration that makes nothing: a source using it hands out the words
// already in its buffer again and again, at the cost of the drawing alone.
void RefillNothing(uint32_t*, uint32_t*, int) {}

RandomSource& IdleRandom() {
    static RandomSource idle = [] {
        RandomSource source;
        source.SeedAtFirstDraw(5489u);
        source.UseRefill(RefillNothing);
        return source;
    }();
    return idle;
}

// One loop for every source it is given (the source is a template argument,
// so that the library's loop compiles to the same code as with no choice).
template <RandomSource& (*Source)()>
__attribute__((noinline, aligned(64), optimize("align-loops=64"))) uint32_t DrawStreamPiece(uint32_t count) {
    WordStream words(Source());
    uint32_t sum = 0;
    for (uint32_t i = count; i != 0; --i) {
        sum ^= words.NextWord();
        asm volatile("" : "+r"(sum));
    }
    return sum;
}

__attribute__((noinline, aligned(64), optimize("align-loops=64"))) uint32_t DrawSharedPiece(uint32_t count) {
    RandomSource& rng = LibraryRandom();
    uint32_t sum = 0;
    for (uint32_t i = count; i != 0; --i) {
        sum ^= rng.NextWord();
        asm volatile("" : "+r"(sum));
    }
    return sum;
}

template <typename Piece>
uint32_t InPieces(uint64_t count, Piece piece) {
    uint32_t sum = 0;
    for (; count > 0x40000000u; count -= 0x40000000u) sum ^= piece(0x40000000u);
    return sum ^ piece(static_cast<uint32_t>(count));
}
}  // namespace

RandomSource& OperationsRandom() {
    RandomSource& random = LibraryRandom();
    random.UseRefill(ChooseForms().refill);
    return random;
}

uint32_t DrawRawWords(uint64_t count) { return InPieces(count, DrawStreamPiece<LibraryRandom>); }
uint32_t DrawIdleWords(uint64_t count) { return InPieces(count, DrawStreamPiece<IdleRandom>); }
uint32_t DrawSharedWords(uint64_t count) { return InPieces(count, DrawSharedPiece); }

double RunMeasured(benchmark::State& state, uint32_t seed, const std::function<void()>& setup,
                 const std::function<void()>& op, const MeasureOptions& options) {
    using Clock = std::chrono::steady_clock;
    double opSeconds = 0;
    double floorSeconds = 0;
    double sharedSeconds = 0;
    uint64_t draws = 0;
    size_t peak = 0;
    int64_t runs = 0;
    uint64_t drawn = 0;  // words one run draws: every run draws the same, so counted after the first
    for (auto _ : state) {
        setup();
        LibraryRandom().SeedAtFirstDraw(seed);
        ResetHeapPeak();
        const size_t before = HeapInUse();
        const Clock::time_point t0 = Clock::now();
        op();
        const Clock::time_point t1 = Clock::now();
        const size_t opPeak = HeapPeak() - before;
        if (runs == 0) drawn = WordsDrawnSince(seed, LibraryRandom());

        // The floor: the same number of raw words from the same generator,
        // through a stream and through the shared object's NextWord.
        LibraryRandom().SeedAtFirstDraw(seed);
        const Clock::time_point f0 = Clock::now();
        benchmark::DoNotOptimize(DrawRawWords(drawn));
        const Clock::time_point f1 = Clock::now();
        LibraryRandom().SeedAtFirstDraw(seed);
        const Clock::time_point s0 = Clock::now();
        benchmark::DoNotOptimize(DrawSharedWords(drawn));
        const Clock::time_point s1 = Clock::now();

        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        opSeconds += seconds;
        floorSeconds += std::chrono::duration<double>(f1 - f0).count();
        sharedSeconds += std::chrono::duration<double>(s1 - s0).count();
        draws += drawn;
        if (opPeak > peak) peak = opPeak;
        ++runs;
    }
    if (runs == 0) return 0.0;
    state.counters["draws"] = static_cast<double>(draws) / static_cast<double>(runs);
    state.counters["floor_ms"] = floorSeconds * 1000.0 / static_cast<double>(runs);
    if (draws > 0) {
        state.counters["x_floor"] = opSeconds / floorSeconds;
        state.counters["x_shared"] = opSeconds / sharedSeconds;
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    if (options.squares > 0) {
        const double squares = static_cast<double>(options.squares);
        state.counters["B_per_sq"] = static_cast<double>(peak) / squares;
        if (options.baselineBytes > 0) {
            const double beyond = static_cast<double>(peak) - static_cast<double>(options.baselineBytes);
            state.counters["work_B_per_sq"] = beyond / squares;
        }
    }
    return opSeconds / static_cast<double>(runs);
}

}  // namespace tarnvale::bench
