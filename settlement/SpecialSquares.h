// The special squares of two game modes: the capture-the-flag spawn squares
// and the king-of-the-hill region.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"
#include "settlement/CityPlacement.h"
#include "vocabulary/SquareRecord.h"

namespace tarnvale {

// Draws in a row that land on city squares after which spawn making stops.
constexpr int32_t kSpawnRedrawLimit = 10000;

// Appends `spawnCount` random squares that hold no city of this call to
// `spawns`; a spawn may be water, touch a city or repeat an earlier spawn.
void MakeCtfSpawns(RandomSource& rng, const MapView& map, int32_t spawnCount, const CitySquares& cities,
                   std::vector<SquareRecord>& spawns);

// Draws the centre of the region and, unless kothSquareCount is below 0,
// appends the region around it (see AppendKothRegion).
void MakeKothRegion(RandomSource& rng, const MapView& map, int32_t kothSquareCount, std::vector<SquareRecord>& region);

// The region around centre (cx, cy): passes r = 0, 1, 2, ... each list the
// whole (2r + 1) x (2r + 1) block, column offsets -r..r outside and row
// offsets -r..r inside, until kothSquareCount + 1 squares are listed. Along
// an axis that wraps a coordinate is taken modulo the map size; along one
// that does not, squares off the map are skipped and not counted.
void AppendKothRegion(int32_t width, int32_t height, bool wrapX, bool wrapY, int32_t cx, int32_t cy,
                      int32_t kothSquareCount, std::vector<SquareRecord>& region);

}  // namespace tarnvale
