// The cold and hot bands as their rule is written, one band row at a time.
// The tests hold the library to these forms.
#pragma once

#include <cstdint>

#include "nativehost/MapHolder.h"
#include "terrain/ClimateBands.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::literal {

// The rule as written, on a twin generator.
inline void LiteralBands(MapHolder& map, const ClimateValues& c, RandomSource& rng) {
    TerrainGrid grid = map.grid();
    const int64_t w = map.width(), h = map.height();
    auto row = [&](int64_t y, int64_t distance, int32_t size, int32_t base, int32_t ramp, uint16_t into) {
        if (y < 0 || y >= h) return;
        const double d = static_cast<double>(distance), s = size;
        const int32_t limit = base - static_cast<int32_t>((d * d) / (s * s) * ramp);
        for (int64_t x = 0; x < w; ++x) {
            if (grid[x][y] != 'C') continue;
            if (static_cast<int32_t>(rng.Random(100)) < limit) grid[x][y] = into;
        }
    };
    for (int64_t y = 0; y < c.coldDepth; ++y) row(y, y, c.coldDepth, c.coldBase, c.coldRamp, 'N');
    for (int64_t y = h - 1; y >= h - c.coldDepth; --y) row(y, h - 1 - y, c.coldDepth, c.coldBase, c.coldRamp, 'N');
    const int64_t mid = h / 2;
    for (int64_t y = mid - c.hotReach; y <= mid + c.hotReach - 1; ++y) {
        row(y, y - mid, c.hotReach, c.hotBase, c.hotRamp, 'D');
    }
}

}  // namespace tarnvale::literal
