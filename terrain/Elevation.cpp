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
//
// Speed: the attempts' ranges, fixed for the stage, are reduced with
// precomputed reciprocals instead of divisions, and a stamp draws its coins
// through a stream of its own (a report may come between two attempts, never
// within a stamp).
#include "terrain/Elevation.h"

#include <algorithm>

#include "vocabulary/RandomSource.h"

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

// The levels in the order each ring tries them: the first with some amount
// left is written.
using LevelField = int32_t RaisedAmounts::*;
struct LevelChoice {
    LevelField amount;
    TerrainCode code;
};
constexpr LevelChoice kPeak = {&RaisedAmounts::peaks, code::kPeaks};
constexpr LevelChoice kMountain = {&RaisedAmounts::mountains, code::kMountains};
constexpr LevelChoice kHill = {&RaisedAmounts::hills, code::kHills};
constexpr LevelChoice kCoreOrder[3] = {kPeak, kMountain, kHill};   // core: K, M, h
constexpr LevelChoice kInnerOrder[3] = {kMountain, kPeak, kHill};  // inner part: M, K, h
constexpr LevelChoice kOuterOrder[3] = {kHill, kMountain, kPeak};  // outer part: h, M, K

// The first level of `order` with some amount left, or null.
inline const LevelChoice* FirstLeft(const RaisedAmounts& left, const LevelChoice (&order)[3]) {
    for (const LevelChoice& level : order) {
        if (left.*level.amount > 0) return &level;
    }
    return nullptr;
}

// ((share x p) / 9) x L / 200: divided by 9 first, the product with L in 64 bits.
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

bool StampRaisedArea(RandomSource& rng, const MapView& map, int32_t x, int32_t y, StampRadii radii,
                     RaisedAmounts& left) {
    WordStream coins(rng);  // no progress report within a stamp
    const int32_t outer = radii.outer;
    // The stamp's rows that lie on the map: y + dy for dy in dyLow .. dyHigh.
    const int32_t dyLow = static_cast<int32_t>(std::max<int64_t>(-outer, -int64_t{y}));
    const int32_t dyHigh = static_cast<int32_t>(std::min<int64_t>(outer, int64_t{map.height} - 1 - y));
    bool wrote = false;
    for (int32_t dx = -outer; dx <= outer; ++dx) {
        const int64_t sx = static_cast<int64_t>(x) + dx;
        TerrainCode* column = (sx >= 0 && sx < map.width) ? map.grid[sx] : nullptr;  // null: off the map
        const int32_t adx = dx < 0 ? -dx : dx;
        for (int32_t dy = -outer; dy <= outer; ++dy) {
            const int32_t ady = dy < 0 ? -dy : dy;
            const int32_t ring = adx > ady ? adx : ady;
            const LevelChoice* level;
            if (ring <= radii.core) {
                level = FirstLeft(left, kCoreOrder);
            } else if (ring <= radii.inner) {
                level = FirstLeft(left, kInnerOrder);
            } else {
                level = coins.Random(2) == 0 ? nullptr : FirstLeft(left, kOuterOrder);
            }
            if (!level || !column || dy < dyLow || dy > dyHigh) continue;
            TerrainCode& square = column[y + dy];
            if (square != code::kLand) continue;
            square = level->code;
            --(left.*level->amount);
            wrote = true;
        }
    }
    return wrote;
}

void RaiseLand(RandomSource& rng, const MapView& map, RaisedAmounts amounts, StampRadii radii, const Progress& progress) {
    const int64_t total = amounts.Total();
    RaisedAmounts left = amounts;
    const FixedRange columns(static_cast<uint32_t>(map.width));
    const FixedRange rows(static_cast<uint32_t>(map.height));
    int32_t failures = 0;
    // Bound: an attempt either counts a failure (1000 at most) or writes at
    // least its centre, using up one unit of the (finite) amounts.
    while ((left.peaks != 0 || left.mountains != 0 || left.hills != 0) && failures < kMaxFailures) {
        const int64_t placed = total - left.hills - left.peaks - left.mountains;
        progress.Value(static_cast<int32_t>(placed * 1000 / total));

        const int32_t x = static_cast<int32_t>(rng.Random(columns));
        const int32_t y = static_cast<int32_t>(rng.Random(rows));
        if (map.At(x, y) != code::kLand || !StampRaisedArea(rng, map, x, y, radii, left)) ++failures;
    }
}

}  // namespace tarnvale
