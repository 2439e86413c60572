#include "vocabulary/MapLocation.h"

namespace tarnvale {

namespace {
constexpr int32_t kDx[kDirectionCount] = {0, +1, +1, +1, 0, -1, -1, -1};
constexpr int32_t kDy[kDirectionCount] = {-1, -1, 0, +1, +1, +1, 0, -1};

int32_t AxisDistance(uint16_t a, uint16_t b, bool wrap, int32_t size) {
    const int32_t d = a > b ? a - b : b - a;
    if (!wrap) return d;
    const int64_t other = static_cast<int64_t>(size) - d;
    return other < d ? static_cast<int32_t>(other) : d;
}

// Brings n into 0 .. size - 1 by whole sizes, or reports that it left the map.
bool WrapAxis(int64_t& n, int32_t size, bool wrap) {
    if (n < 0) {
        if (!wrap || size <= 0) return false;
        n = n % size;
        if (n < 0) n += size;
    } else if (n >= size) {
        if (!wrap || size <= 0) return false;
        n = n % size;
    }
    return true;
}
}  // namespace

int32_t Distance(MapLocation a, MapLocation b, bool wrapX, bool wrapY, int32_t width, int32_t height) {
    if (a.x == kAbsentX || b.x == kAbsentX) return kFarAway;
    const int32_t dx = AxisDistance(a.x, b.x, wrapX, width);
    const int32_t dy = AxisDistance(a.y, b.y, wrapY, height);
    return dx > dy ? dx : dy;
}

int32_t DirectionDx(int32_t d) { return (d >= 0 && d < kDirectionCount) ? kDx[d] : 0; }
int32_t DirectionDy(int32_t d) { return (d >= 0 && d < kDirectionCount) ? kDy[d] : 0; }

bool StepLocation(MapLocation& location, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  bool wrapX, bool wrapY) {
    int64_t nx = static_cast<int64_t>(location.x) + dx;
    int64_t ny = static_cast<int64_t>(location.y) + dy;
    if (!WrapAxis(nx, width, wrapX)) return false;
    if (!WrapAxis(ny, height, wrapY)) return false;
    location.x = static_cast<uint16_t>(nx);
    location.y = static_cast<uint16_t>(ny);
    return true;
}

}  // namespace tarnvale
