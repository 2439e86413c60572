// Land-mass definition from runs of land: the numbering of the scan-and-fill
// (DefineLandMasses.cpp) computed from a bitmap of the land, row by row.
#pragma once

#include <vector>

#include "vocabulary/CoreDatabases.h"
#include "vocabulary/TerrainGrid.h"
#include "ownership/LandMass.h"
#include "vocabulary/CityRecords.h"

namespace tarnvale {

// The widest map the runs form takes: a run's columns, and the count of a
// row's turns from sea to land and back (one more than its columns at
// most), are kept in 16 bits.
constexpr int32_t kWidestForRuns = 65534;

// Phases 1 and 2 of the definition, on a map at most kWidestForRuns wide:
// adds every land mass to `landMasses` with its square count and writes
// every square's final entry into `landMassGrid` (all kUnvisited on entry),
// exactly as the scan and its fills leave them, also where the numbers run
// out. Attaches no city. With `landBitsByLookUp` (for processors with
// AVX2), the land bitmap by table look-ups where the land codes allow it.
void NumberLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain, bool landBitsByLookUp = false);

// The land masses alone, on a map at most kWidestForRuns wide: the same
// table as NumberLandMassesByRuns gives, with every city attached to its
// land mass, and no grid.
void NumberLandMassTableByRuns(LandMassTable& landMasses, const std::vector<CitySite>& sites, const MapView& map,
                               const TerrainTable& terrain, bool landBitsByLookUp = false);

}  // namespace tarnvale
