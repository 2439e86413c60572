// Map locations and the geometry every stage shares: the eight directions,
// stepping with or without wrapping, king-move distance and the packed key.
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

// King moves between a and b, the shorter way round an axis that wraps.
int32_t Distance(MapLocation a, MapLocation b, bool wrapX, bool wrapY, int32_t width, int32_t height);

// Column and row offset of direction d (0 north, then clockwise); a number
// outside 0..7 gives (0, 0).
//
//   dir:  0   1   2   3   4   5   6   7
//   dx:   0  +1  +1  +1   0  -1  -1  -1
//   dy:  -1  -1   0  +1  +1  +1   0  -1
constexpr int kDirectionCount = 8;
int32_t DirectionDx(int32_t d);
int32_t DirectionDy(int32_t d);

// Moves `location` by (dx, dy). Returns false and leaves it unchanged when the
// move leaves the map across an edge that does not wrap.
bool StepLocation(MapLocation& location, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  bool wrapX, bool wrapY);

// A flag argument at the boundary: one 32-bit slot whose low byte alone counts.
constexpr bool FlagSet(uint32_t slot) { return (slot & 0xFFu) != 0; }

}  // namespace tarnvale
