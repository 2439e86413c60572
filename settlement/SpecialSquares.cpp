// Capture-the-flag spawns and the king-of-the-hill region.
//
// Spawns: random squares, drawn as city squares are, redrawn while they land
// on a city of this call (which the city bitmap answers); after 10000 such
// draws in a row the spawns stop, so a map whose every reachable square holds
// a city cannot hold the call forever.
//
// Region: a random centre, then blocks of growing radius around it, each
// listed whole, so inner squares repeat. Offsets that would leave a map edge
// that does not wrap are never visited (they are skipped and not counted
// anyway), which keeps the cost in proportion to the squares listed even
// when a pass covers more than the map.
#include "settlement/SpecialSquares.h"

#include <algorithm>

#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale {

namespace {

// The offsets -r..r of pass r along one axis that give squares on the map.
struct OffsetRange {
    int64_t first;
    int64_t last;
};
OffsetRange ListedOffsets(int64_t r, int32_t centre, int32_t size, bool wrap) {
    if (wrap) return OffsetRange{-r, r};
    return OffsetRange{std::max<int64_t>(-r, -int64_t{centre}), std::min<int64_t>(r, int64_t{size} - 1 - centre)};
}

}  // namespace

void MakeCtfSpawns(RandomSource& rng, const MapView& map, int32_t spawnCount, const CitySquares& cities,
                   std::vector<SquareRecord>& spawns) {
    int32_t made = 0;
    int32_t missesInARow = 0;
    // Bound: every draw either makes a spawn (spawnCount at most) or misses,
    // and kSpawnRedrawLimit misses in a row end the spawns.
    while (made < spawnCount) {
        const SquareRecord s = DrawRandomSquare(rng, map);
        if (cities.Has(s.x, s.y)) {
            if (++missesInARow >= kSpawnRedrawLimit) return;
            continue;
        }
        missesInARow = 0;
        spawns.push_back(s);
        ++made;
    }
}

void MakeKothRegion(RandomSource& rng, const MapView& map, int32_t kothSquareCount, std::vector<SquareRecord>& region) {
    const SquareRecord centre = DrawRandomSquare(rng, map);
    if (kothSquareCount < 0) return;
    AppendKothRegion(map.width, map.height, map.wrapX, map.wrapY, centre.x, centre.y, kothSquareCount, region);
}

void AppendKothRegion(int32_t width, int32_t height, bool wrapX, bool wrapY, int32_t cx, int32_t cy,
                      int32_t kothSquareCount, std::vector<SquareRecord>& region) {
    if (kothSquareCount < 0) return;
    const int64_t wanted = int64_t{kothSquareCount} + 1;
    int64_t listed = 0;
    // The centre lies on the map, so every pass lists at least one square.
    for (int64_t r = 0;; ++r) {
        const OffsetRange is = ListedOffsets(r, cx, width, wrapX);
        const OffsetRange js = ListedOffsets(r, cy, height, wrapY);
        for (int64_t i = is.first; i <= is.last; ++i) {
            const int32_t x = WrappedCoordinate(cx + i, width);
            for (int64_t j = js.first; j <= js.last; ++j) {
                region.push_back(SquareRecord{x, WrappedCoordinate(cy + j, height)});
                if (++listed == wanted) return;
            }
        }
    }
}

}  // namespace tarnvale
