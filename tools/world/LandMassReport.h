// The land masses of a world as the ownership engine sees them, found by the
// engine's own definition: groups of land squares connected through their
// eight neighbours, across the edges that wrap. A square is land when its
// terrain category is not 0, 1 or 5, or when a city stands on it and its
// category is 0 or 1. Land masses are numbered 2, 3, ... in the order a
// row-by-row scan first meets them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

struct LandMassInfo {
    int32_t number = 0;   // 2, 3, ... in scan order
    int64_t squares = 0;  // land squares in the mass
};

struct LandAnalysis {
    std::vector<int32_t> massIndex;     // per square, row by row: index into masses, -1 = not land
    std::vector<LandMassInfo> masses;   // in number order
    int64_t landSquares = 0;            // squares in any land mass
    int64_t terrainLandSquares = 0;     // squares whose terrain category is land (no city rule)

    int32_t MassAt(const World& w, int32_t x, int32_t y) const {
        return massIndex[static_cast<size_t>(y) * w.width + x];
    }
};

LandAnalysis AnalyseLand(const World& world, const Rules& rules);

}  // namespace tarnvale::tool
