#include "settlement/MakeUnitsAndMines.h"

namespace tarnvale {

void MakeUnitsAndMinesOperation(TerrainGrid, const UnitsArgs&, const std::vector<CityType>&, const TerrainTable&,
                                const PlayerRecord*, const ProgressReporter*, ResultLists&) {}

}  // namespace tarnvale
