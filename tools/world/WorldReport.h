// The report on a world: whether its starts are fair.
#pragma once

#include <string>

#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

// Land share, land masses, and per player the cities, their total size, the
// land mass, the first city and the distance to the nearest rival first city.
std::string Report(const World& world, const Rules& rules);

}  // namespace tarnvale::tool
