// Raising land: stamps of `K`, `M` and `h` on plain land.
//
// The elevation fixes how many squares of each level to place (about p / 2 per
// cent of the land, shared 1 : 3 : 5 between `K`, `M` and `h`) and how large a
// stamp is. Each attempt draws a square; when it is plain land `C`, a square
// stamp of side 2 x outer + 1 is laid around it. Every plain-land square of
// the stamp that lies on the map takes the first level with some amount left,
// in an order that depends on its ring: the core prefers `K`, the inner part
// `M`, the outer part `h`, and an outer square is only touched with a chance
// of one half (the coin is tossed for every outer square, on the map or not).
// The stage ends when every amount is used up or after 1000 attempts that
// raised nothing.
#include "terrain/Elevation.h"

#include "grid/RandomSource.h"

namespace tarnvale {

namespace {

constexpr int32_t kMaxFailures = 1000;  // attempts raising nothing before the stage gives up

// Stamp radii by q = (elevation - 50) / 10; q outside 1..5 takes row 0.
constexpr StampRadii kRadiiByStep[] = {
    {0, 1, 2},  // elevation 0..59
    {0, 2, 3},  // 60..69
    {0, 3, 4},  // 70..79
    {1, 3, 5},  // 80..89
    {1, 4, 5},  // 90..99
    {2, 5, 7},  // 100
};

// Levels as indices into the amounts, and the order each ring tries them in.
enum Level { kPeakLevel = 0, kMountainLevel = 1, kHillLevel = 2 };
constexpr TerrainCode kLevelCode[3] = {code::kPeaks, code::kMountains, code::kHills};
constexpr int kCoreOrder[3] = {kPeakLevel, kMountainLevel, kHillLevel};   // K, M, h
constexpr int kInnerOrder[3] = {kMountainLevel, kPeakLevel, kHillLevel};  // M, K, h
constexpr int kOuterOrder[3] = {kHillLevel, kMountainLevel, kPeakLevel};  // h, M, K

// The first level of `order` with some amount left, or -1.
inline int FirstLeft(const int32_t (&left)[3], const int (&order)[3]) {
    for (int level : order) {
        if (left[level] > 0) return level;
    }
    return -1;
}

inline int32_t Amount(int32_t share, int32_t elevation, int32_t landSquareCount) {
    return static_cast<int32_t>(static_cast<int64_t>((share * elevation) / 9) * landSquareCount / 200);
}

}  // namespace

RaisedAmounts RaisedLandAmounts(int32_t elevation, int32_t landSquareCount) {
    return {Amount(1, elevation, landSquareCount), Amount(3, elevation, landSquareCount),
            Amount(5, elevation, landSquareCount)};
}

StampRadii StampRadiiFor(int32_t elevation) {
    const int32_t q = (elevation - 50) / 10;
    return (q >= 1 && q <= 5) ? kRadiiByStep[q] : kRadiiByStep[0];
}

void RaiseLand(const MapView& map, RaisedAmounts amounts, StampRadii radii, const Progress& progress) {
    int32_t left[3] = {amounts.peaks, amounts.mountains, amounts.hills};
    const int64_t total = amounts.Total();
    const int32_t outer = radii.outer;
    int32_t failures = 0;
    while ((left[0] != 0 || left[1] != 0 || left[2] != 0) && failures < kMaxFailures) {
        const int64_t placed = total - left[kHillLevel] - left[kPeakLevel] - left[kMountainLevel];
        progress.Value(static_cast<int32_t>(placed * 1000 / total));

        const int32_t x = static_cast<int32_t>(Random(static_cast<uint32_t>(map.width)));
        const int32_t y = static_cast<int32_t>(Random(static_cast<uint32_t>(map.height)));
        if (map.At(x, y) != code::kLand) {
            ++failures;
            continue;
        }
        bool wrote = false;
        for (int32_t dx = -outer; dx <= outer; ++dx) {
            const int64_t sx = static_cast<int64_t>(x) + dx;
            const bool columnOnMap = sx >= 0 && sx < map.width;
            const int32_t adx = dx < 0 ? -dx : dx;
            for (int32_t dy = -outer; dy <= outer; ++dy) {
                const int32_t ady = dy < 0 ? -dy : dy;
                const int32_t ring = adx > ady ? adx : ady;
                int level;
                if (ring <= radii.core) {
                    level = FirstLeft(left, kCoreOrder);
                } else if (ring <= radii.inner) {
                    level = FirstLeft(left, kInnerOrder);
                } else {
                    level = Random(2) == 0 ? -1 : FirstLeft(left, kOuterOrder);
                }
                if (level < 0 || !columnOnMap) continue;
                const int64_t sy = static_cast<int64_t>(y) + dy;
                if (sy < 0 || sy >= map.height) continue;
                TerrainCode& square = map.grid[sx][sy];
                if (square != code::kLand) continue;
                square = kLevelCode[level];
                --left[level];
                wrote = true;
            }
        }
        if (!wrote) ++failures;
    }
}

}  // namespace tarnvale
