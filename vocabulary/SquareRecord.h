#pragma once

#include <cstdint>

namespace tarnvale {

// A square of the capture-the-flag spawns or the king-of-the-hill region;
// crosses the boundary as 8 bytes.
struct SquareRecord {
    int32_t x;  // column of the square
    int32_t y;  // row of the square
};
static_assert(sizeof(SquareRecord) == 8, "SquareRecord is 8 bytes");

}  // namespace tarnvale
