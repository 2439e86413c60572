// The owner-assignment operation: runs the owner engine on the host's own
// cities and writes owner, isFirstCity, size and entryId back in place.
#pragma once

#include <cstdint>

#include "grid/OperationContext.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

struct AssignArgs {
    int32_t width = 0;             // columns, >= 1
    int32_t height = 0;            // rows, >= 1
    uint32_t wrapY = 0;            // flag
    uint32_t wrapX = 0;            // flag
    int32_t cityCount = 0;         // records in hostCities; 0 or less: nothing happens
    uint32_t clusterCities = 0;    // flag
    uint32_t flagFirstCities = 0;  // flag
    int32_t playerCount = 0;       // records in players; below 0 counts as 0
};

// Draws from and reports to what `context` holds; the terrain is classified
// by the rules current when the land masses are defined.
void AssignOwnersToCitiesOperation(const OperationContext& context, TerrainGrid grid, const AssignArgs& args,
                                   CityRecord* hostCities, const PlayerRecord* players);

}  // namespace tarnvale
