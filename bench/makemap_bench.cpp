// MakeMap on square maps of 256, 1024 and 4096 squares a side: every setting
// at 50 (resources on, wrapping in x only), and the expensive extremes, each
// with the other settings at 50: fragmentation 100 (the most land masses and
// draws), wetness 100 (the most clumps and trails) and elevation 100 (the
// largest stamps).
#include <benchmark/benchmark.h>

#include "bench/BenchKit.h"
#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "vocabulary/RandomSource.h"
#include "terrain/MakeMap.h"

namespace tarnvale::bench {
namespace {

constexpr uint32_t kSeed = 20240601u;

enum Setting : int { kAll50 = 0, kFragmentation100, kWetness100, kElevation100 };

MakeMapArgs ArgsFor(int32_t side, int setting) {
    MakeMapArgs a = DefaultMapArgs(side);
    if (setting == kFragmentation100) a.fragmentation = 100;
    if (setting == kWetness100) a.wetness = 100;
    if (setting == kElevation100) a.elevation = 100;
    return a;
}

void MakeMap(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    const MakeMapArgs args = ArgsFor(side, static_cast<int>(state.range(1)));
    MapHolder map(side, side, code::kSea);
    std::vector<ResourceRecord> resources;
    MeasureOptions options;
    options.squares = map.squares();
    RunMeasured(
        state, kSeed, [&] { resources = std::vector<ResourceRecord>(); },
        [&] { MakeMapOperation(NativeContext(LibraryRandom(), QuietProgress()), map.grid(), args, resources); }, options);
    state.counters["squares"] = static_cast<double>(map.squares());
}

// Arguments: side, setting (0 all at 50, 1 fragmentation 100, 2 wetness 100,
// 3 elevation 100).
BENCHMARK(MakeMap)
    ->ArgNames({"side", "setting"})
    ->ArgsProduct({{256, 1024, 4096}, {kAll50, kFragmentation100, kWetness100, kElevation100}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnvale::bench
