// One step of a walk over the map (clumps and trails), on full 32-bit
// coordinates: the rule of StepLocation (grid/MapLocation.h) for maps of any
// size, inline because the walks take a step per square they write.
#pragma once

#include <cstdint>

namespace tarnvale {

// Moves (x, y) by (dx, dy), each -1..+1. Across an edge that wraps the walk
// comes back on the other side; across one that does not the step fails and
// (x, y) stays as it was, both coordinates.
inline bool StepWalk(int32_t& x, int32_t& y, int32_t dx, int32_t dy, int32_t width, int32_t height, bool wrapX,
                     bool wrapY) {
    int64_t nx = static_cast<int64_t>(x) + dx;
    int64_t ny = static_cast<int64_t>(y) + dy;
    if (nx < 0 || nx >= width) {
        if (!wrapX) return false;
        nx = nx < 0 ? nx + width : nx - width;
    }
    if (ny < 0 || ny >= height) {
        if (!wrapY) return false;
        ny = ny < 0 ? ny + height : ny - height;
    }
    x = static_cast<int32_t>(nx);
    y = static_cast<int32_t>(ny);
    return true;
}

}  // namespace tarnvale
