#include "settlement/AssignOwnersToCities.h"

namespace tarnvale {

void AssignOwnersToCitiesOperation(TerrainGrid, const AssignArgs&, CityRecord*, const TerrainTable&,
                                   const PlayerRecord*, const ProgressReporter*) {}

}  // namespace tarnvale
