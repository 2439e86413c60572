// Map locations and the geometry every stage shares: the eight directions,
// stepping with or without wrapping, king-move distance and the packed key.
//
// The rules are written once here. WrapCoordinate, StepSquare, AxisDistance
// and SquareDistance work on 32-bit coordinates, so they serve maps of any
// size; StepLocation and Distance are the same rules on the 16-bit
// MapLocation. A hot loop that keeps a faster form of one of them keeps it
// in a file of its own, and a test holds it to the rule here.
#pragma once

#include <cstdint>

namespace tarnvale {

// A square of the map: column x, row y. An x of kAbsentX marks an absent
// location for Distance.
struct MapLocation {
    uint16_t x;  // column, 0 .. width - 1 (0xFFFF: absent)
    uint16_t y;  // row, 0 .. height - 1
};
static_assert(sizeof(MapLocation) == 4, "MapLocation is four bytes");

constexpr uint16_t kAbsentX = 0xFFFF;
constexpr int32_t kFarAway = 0x7FFFFFFF;  // Distance to an absent location

// (x << 16) | y: distinct squares give distinct keys, sorted by x then y.
constexpr uint32_t PackLocation(MapLocation l) {
    return (static_cast<uint32_t>(l.x) << 16) | l.y;
}

// The eight directions, 0 north, then clockwise.
//
//   dir:  0   1   2   3   4   5   6   7
//   dx:   0  +1  +1  +1   0  -1  -1  -1
//   dy:  -1  -1   0  +1  +1  +1   0  -1
constexpr int kDirectionCount = 8;
constexpr int32_t kDirectionDx[kDirectionCount] = {0, +1, +1, +1, 0, -1, -1, -1};
constexpr int32_t kDirectionDy[kDirectionCount] = {-1, -1, 0, +1, +1, +1, 0, -1};

// Column and row offset of direction d; a number outside 0..7 gives (0, 0).
constexpr int32_t DirectionDx(int32_t d) { return (d >= 0 && d < kDirectionCount) ? kDirectionDx[d] : 0; }
constexpr int32_t DirectionDy(int32_t d) { return (d >= 0 && d < kDirectionCount) ? kDirectionDy[d] : 0; }

// Coordinate n of an axis of `size` squares. On the axis it stays. Off an
// axis that wraps it comes back by whole sizes, as many as it takes (most
// moves are one size off, so that is tried first). Off an axis that does not
// wrap, or one of no squares, the answer is false and n stays as it was.
constexpr bool WrapCoordinate(int64_t& n, int32_t size, bool wraps) {
    if (n >= 0 && n < size) return true;
    if (!wraps || size <= 0) return false;
    int64_t v = n < 0 ? n + size : n - size;
    if (v < 0 || v >= size) {
        v %= size;
        if (v < 0) v += size;
    }
    n = v;
    return true;
}

// Coordinate n on an axis of `size` (>= 1) squares that wraps.
constexpr int32_t WrappedCoordinate(int64_t n, int32_t size) {
    WrapCoordinate(n, size, true);
    return static_cast<int32_t>(n);
}

// Moves square (x, y) by (dx, dy). Returns false and leaves both coordinates
// as they were when the move leaves the map across an edge that does not wrap.
constexpr bool StepSquare(int32_t& x, int32_t& y, int32_t dx, int32_t dy, int32_t width, int32_t height,
                          bool wrapX, bool wrapY) {
    int64_t nx = int64_t{x} + dx;
    int64_t ny = int64_t{y} + dy;
    if (!WrapCoordinate(nx, width, wrapX) || !WrapCoordinate(ny, height, wrapY)) return false;
    x = static_cast<int32_t>(nx);
    y = static_cast<int32_t>(ny);
    return true;
}

// Squares between a and b along one axis: |a - b|, or size - |a - b| round an
// axis that wraps when that is smaller (compared as signed numbers, so it
// can be negative for coordinates off the map).
constexpr int64_t AxisDistance(int64_t a, int64_t b, int32_t size, bool wraps) {
    const int64_t d = a > b ? a - b : b - a;
    const int64_t around = int64_t{size} - d;
    return (wraps && around < d) ? around : d;
}

// King moves between squares (ax, ay) and (bx, by), the shorter way round an
// axis that wraps; the larger of the two axis distances.
constexpr int32_t SquareDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by, bool wrapX, bool wrapY,
                                 int32_t width, int32_t height) {
    const int64_t dx = AxisDistance(ax, bx, width, wrapX);
    const int64_t dy = AxisDistance(ay, by, height, wrapY);
    return static_cast<int32_t>(dx > dy ? dx : dy);
}

// King moves between a and b, the shorter way round an axis that wraps;
// kFarAway when either x is kAbsentX.
int32_t Distance(MapLocation a, MapLocation b, bool wrapX, bool wrapY, int32_t width, int32_t height);

// Moves `location` by (dx, dy). Returns false and leaves it unchanged when the
// move leaves the map across an edge that does not wrap.
bool StepLocation(MapLocation& location, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  bool wrapX, bool wrapY);

// A flag argument at the boundary: one 32-bit slot whose low byte alone counts.
constexpr bool FlagSet(uint32_t slot) { return (slot & 0xFFu) != 0; }

}  // namespace tarnvale
