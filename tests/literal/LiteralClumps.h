// The clumps as their rule is written, one draw at a time.
// The tests hold the library to these forms.
#pragma once

#include <cstdint>

#include "nativehost/MapHolder.h"
#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::literal {

// The rule as written, on a twin generator.
inline void LiteralClumps(MapHolder& map, bool wrapX, bool wrapY, int32_t amount, RandomSource& rng) {
    TerrainGrid grid = map.grid();
    const int32_t w = map.width(), h = map.height();
    int32_t failures = 0;
    while (amount != 0 && failures < 20000) {
        int32_t x = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(w)));
        int32_t y = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(h)));
        bool wrote = false;
        while (grid[x][y] == 'C' && amount > 0) {
            grid[x][y] = 'f';
            --amount;
            wrote = true;
            const int32_t d = static_cast<int32_t>(rng.Random(8));
            if (!StepSquare(x, y, DirectionDx(d), DirectionDy(d), w, h, wrapX, wrapY)) break;
        }
        if (!wrote) ++failures;
    }
}

}  // namespace tarnvale::literal
