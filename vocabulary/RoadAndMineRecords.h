// The road and mine records: the boundary keeps a list of each, and nothing
// ever appends to them.
#pragma once

#include <cstdint>

namespace tarnvale {

struct RoadRecord {
    int32_t word[2];
};
struct MineRecord {
    int32_t word[3];
};
static_assert(sizeof(RoadRecord) == 8 && sizeof(MineRecord) == 12, "road and mine record sizes");

}  // namespace tarnvale
