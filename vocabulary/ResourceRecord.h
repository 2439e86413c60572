#pragma once

#include <cstdint>

namespace tarnvale {

// One resource of the `resources` list; crosses the boundary as 12 bytes.
struct ResourceRecord {
    int32_t value;  // 150 + the resource level: 150 .. 250
    int32_t x;      // column of the resource's square
    int32_t y;      // row of the resource's square
};
static_assert(sizeof(ResourceRecord) == 12, "ResourceRecord is 12 bytes");

}  // namespace tarnvale
