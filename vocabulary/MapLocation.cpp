/*
 * Applies the shared map geometry to 16-bit locations, handling the absent marker before
 * measuring.
 */
#include "vocabulary/MapLocation.h"

namespace tarnvale {

int32_t Distance(MapLocation a, MapLocation b, bool wrapX, bool wrapY, int32_t width, int32_t height) {
    if (a.x == kAbsentX || b.x == kAbsentX) return kFarAway;
    return SquareDistance(a.x, a.y, b.x, b.y, wrapX, wrapY, width, height);
}

bool StepLocation(MapLocation& location, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  bool wrapX, bool wrapY) {
    // StepSquare needs 32-bit references; working on copies leaves `location` untouched when the
    // step fails.
    int32_t x = location.x;
    int32_t y = location.y;
    if (!StepSquare(x, y, dx, dy, width, height, wrapX, wrapY)) return false;
    location.x = static_cast<uint16_t>(x);
    location.y = static_cast<uint16_t>(y);
    return true;
}

}  // namespace tarnvale
