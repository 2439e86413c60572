// Map border.
//
// An edge across which the map does not wrap is marked with `E` on its
// outermost row or column, over land and sea alike: first the rows y = 0 and
// y = height - 1 when y does not wrap, then the columns x = 0 and
// x = width - 1 when x does not wrap. A map that wraps both ways has no border.
// No draw is made.
#include "terrain/Border.h"

namespace tarnvale {

void MarkBorder(const MapView& map) {
    if (!map.wrapY) {
        for (int32_t x = 0; x < map.width; ++x) {
            map.grid[x][0] = code::kBorder;
            map.grid[x][map.height - 1] = code::kBorder;
        }
    }
    if (!map.wrapX) {
        TerrainCode* first = map.grid[0];
        TerrainCode* last = map.grid[map.width - 1];
        for (int32_t y = 0; y < map.height; ++y) {
            first[y] = code::kBorder;
            last[y] = code::kBorder;
        }
    }
}

}  // namespace tarnvale
