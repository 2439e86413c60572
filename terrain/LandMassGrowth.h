// Land masses: how much land a map gets, in how many pieces, and how each
// piece is grown on the all-sea map (see LandMasses.cpp for the algorithm).
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/ProcessorForms.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// Squares of land asked for: (width x height x landPercent) / 100, truncated.
// landPercent in 0..100; the product is formed in 64 bits, so the result is
// exact on every map whose area fits a signed 32-bit integer.
int32_t LandBudget(int32_t width, int32_t height, int32_t landPercent);

// Number of land masses for a fragmentation v in 0..100: 3 for v = 0, about
// area^(7/8) + 3 for v = 100.
int32_t LandMassCount(int32_t width, int32_t height, int32_t fragmentation);

// Squares (stage of apportioning) or land masses (stage of filling) between
// two progress values: landBudget / 1000, at least 1.
int32_t ProgressInterval(int32_t landBudget);

// Gives each of the landBudget squares to a land mass drawn uniformly, adding
// one to its entry of massBudget (which holds one counter per land mass, all
// 0 on entry). Reports a counter from 0 before every progressInterval-th
// square.
void ApportionLand(RandomSource& rng, const ProcessorForms& forms, int32_t landBudget, int32_t progressInterval, std::vector<int32_t>& massBudget,
                   const Progress& progress);

// What the map holds when the filling starts: any codes (the filling reads
// them), or `S` on every square, as the map maker has just written it (the
// filling's fast forms then read nothing of it).
enum class StartingMap { kAnyCodes, kAllSea };

// Grows every land mass in index order on a map of `S`, writing `C` and the
// coast `s` around it; wraps both ways whatever the map's own wrapping.
// Reports a counter from 0 before every progressInterval-th land mass; at
// each report the host's map holds every square laid so far. Returns the
// number of squares written as `C` (landSquareCount).
int32_t FillLandMasses(RandomSource& rng, const ProcessorForms& forms, const MapView& map, const std::vector<int32_t>& massBudget, int32_t fragmentation,
                       int32_t progressInterval, const Progress& progress, StartingMap start = StartingMap::kAnyCodes);

}  // namespace tarnvale
