// Shared pieces of the benchmarks: a heap meter, host-side maps and
// databases, and the measured run that puts every operation next to its
// floor.
//
// The floor of an operation is the time the library's own generator takes to
// produce the same number of raw 32-bit words as the operation drew. The
// random draws are the work no implementation can avoid; the ratio
// operation time / floor says how much the rest (walking the map, looking up
// squares, spacing, sorting) adds on top. Each iteration times the operation
// and then its floor right after it, so both see the same machine state.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "nativehost/MapHolder.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"
#include "terrain/MakeMap.h"

namespace tarnvale::bench {

// Heap bytes in use and the highest mark since the last ResetPeak, counted by
// the benchmark executable's global operator new and delete.
size_t HeapInUse();
size_t HeapPeak();
void ResetHeapPeak();

// MakeMap arguments: every setting at 50, resources on, wrapping in x only;
// the configuration of the terrain target.
MakeMapArgs DefaultMapArgs(int32_t side);

// A map made by MakeMap from `args` with `seed`, kept for the process: the
// settlement benchmarks run on it and must not change it.
MapHolder& CachedMap(const MakeMapArgs& args, uint32_t seed);

// The categories of every code the map maker writes: sea and coast 0, border
// 1, every land code a land category.
const TerrainTable& BenchTerrain();

// The two city types of the settlement benchmarks (one with entries).
const std::vector<CityType>& BenchCityTypes();

// A progress table whose callbacks do nothing, as a host that ignores
// progress would pass it: the calls are made, the reports cost what a call
// costs.
const ProgressReporter* QuietProgress();

// The library's generator with the regeneration form an operation on this
// processor installs: what the generator's own benchmarks draw from.
RandomSource& OperationsRandom();

// Draws `count` raw words from the library's generator through a WordStream
// (the floor's work), and the same through the shared object's NextWord.
uint32_t DrawRawWords(uint64_t count);
uint32_t DrawSharedWords(uint64_t count);
// DrawRawWords' loop on a source of its own that regenerates nothing: it
// draws the words already in its buffer again and again, so it costs what
// the loop costs without the regeneration.
uint32_t DrawIdleWords(uint64_t count);

// What one measured run reports besides the time.
struct MeasureOptions {
    int64_t squares = 0;         // map squares, for bytes per square (0: not reported)
    int64_t baselineBytes = 0;   // bytes of the op's own peak that the target allows (e.g. the
                                 // land-mass grid); reported as the peak beyond them per square
};

// Runs `op` once per iteration, `setup` untimed before it, with the library's
// generator seeded with `seed` at its first draw; times the op, then the raw
// floor for the words it drew. Sets the iteration time (use UseManualTime)
// and the counters draws, floor_ms, x_floor (op time / floor), x_shared (op
// time / the same words through the shared object's NextWord), peak_MiB and
// (with squares) B_per_sq and, with a baseline, work_B_per_sq.
// Returns the mean time of one run of the op, in seconds (0 without runs).
double RunMeasured(benchmark::State& state, uint32_t seed, const std::function<void()>& setup,
                 const std::function<void()>& op, const MeasureOptions& options);

}  // namespace tarnvale::bench
