// The fast forms of the land-mass stages, each in a file of its own
// (LandMassGrowthBits.cpp, LandMassGrowthDeposit.cpp). LandMassGrowth.cpp
// holds the plain rules and calls these where the operation chose them; each
// gives the plain rule's map, count, progress values and draws.
#pragma once

#include <cstdint>

#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// The apportioning with the draws of a run between reports reduced 32 at a
// time by the land-mass count (eight at a time with AVX2 when `wide`).
void ApportionInBatches(RandomSource& rng, bool wide, int32_t landBudget, int32_t progressInterval,
                        int32_t* massBudget, int32_t massCount, const Progress& progress);

// The filling on bit planes, a block's reach in registers; the host's map
// written back in whole lines made with AVX2 when `wideLines`, and not read
// at the start when `allSea` (every square is `S`).
int32_t FillOnBitPlanes(RandomSource& rng, bool wideLines, bool allSea, const MapView& map, const int32_t* massBudget,
                        int32_t massCount, int32_t fragmentation, int32_t progressInterval, const Progress& progress);

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_FILL_BY_DEPOSIT 1
// The same with the coasts by bit deposit, for processors with fast pdep;
// the keeping marks eight words at a time (AVX2) when `wideMarks`, and whole
// lines made with AVX2 when `wideLines`.
int32_t FillByDeposit(RandomSource& rng, bool wideMarks, bool wideLines, bool allSea, const MapView& map, const int32_t* massBudget,
                      int32_t massCount, int32_t fragmentation, int32_t progressInterval, const Progress& progress);
#endif

}  // namespace tarnvale
