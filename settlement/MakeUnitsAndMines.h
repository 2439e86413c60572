// The settlement operation: places cities, hands them to the players and
// makes the special squares of the two game modes.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/OperationContext.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// The arguments of MakeUnitsAndMines as the host passes them, apart from the
// map, the players and the progress table.
struct UnitsArgs {
    int32_t width = 0;            // columns, >= 1
    int32_t height = 0;           // rows, >= 1
    uint32_t wrapY = 0;           // flag
    uint32_t wrapX = 0;           // flag
    int32_t cityCount = 0;        // cities to place; 0 or less places none
    int32_t citySize = 0;         // base size of a city
    int32_t citySizeSpread = 0;   // % of the base a size may differ by
    int32_t entryChance = 0;      // % chance (roll 1..100 below it) of an entry
    uint32_t clusterCities = 0;   // flag: nearest cities first / whole shares at once
    int32_t playerCount = 0;      // records in the player array; below 0 counts as 0
    uint32_t arg13 = 0;           // ignored
    uint32_t flagFirstCities = 0; // flag: set isFirstCity on first cities
    uint32_t markCities = 0;      // flag: run the marking step
    int32_t markCount = 0;        // cities to mark; 0 or above cityCount: drawn
    uint32_t makeCtfSpawns = 0;   // flag
    int32_t ctfSpawnCount = 0;    // spawn squares to make
    uint32_t makeKothRegion = 0;  // flag
    int32_t kothSquareCount = 0;  // the region lists this many squares plus one
};

// The three lists the operation appends to (the boundary's result lists).
struct SettlementLists {
    std::vector<UnitRecord>& units;
    std::vector<SquareRecord>& ctfSpawns;
    std::vector<SquareRecord>& kothRegion;
};

// Draws from and reports to what `context` holds; the city types are read
// from its rules after the opening reports, the terrain's classification when
// the land masses are defined. Appends to lists.units, ctfSpawns and
// kothRegion.
void MakeUnitsAndMinesOperation(const OperationContext& context, TerrainGrid grid, const UnitsArgs& args,
                                const PlayerRecord* players, const SettlementLists& lists);

}  // namespace tarnvale
