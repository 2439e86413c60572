#include "terrain/MakeMap.h"

namespace tarnvale {

void MakeMapOperation(TerrainGrid, const MakeMapArgs&, const ProgressReporter*, std::vector<ResourceRecord>&) {}

}  // namespace tarnvale
