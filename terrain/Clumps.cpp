// Clumps of `f` on plain land.
//
// The amount grows with wetness and shrinks as the temperature moves away
// from 50. Each walk starts on a random square; as long as it stands on plain
// land `C` it writes `f` there and steps in a random one of the eight
// directions, wrapping where the map wraps. It ends on the first square that is
// not plain land, at an edge that does not wrap, or when the amount is used up.
// After 20000 walks that wrote nothing the pass gives up; a negative amount
// writes nothing, so it makes those 20000 walks and ends.
//
// Speed: most walks find no plain land on their first square and end there,
// having drawn just their two start words; the two ranges, fixed for the
// pass, are reduced with precomputed reciprocals instead of divisions.
#include "terrain/Clumps.h"

#include <cmath>

#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {

namespace {
constexpr int32_t kMaxFailures = 20000;  // walks writing nothing before the pass gives up
}  // namespace

int32_t TemperatureDistance(int32_t temperature) {
    return temperature >= 50 ? temperature - 50 : 50 - temperature;
}

int32_t WetnessWeight(int32_t wetness) {
    const float root = static_cast<float>(std::sqrt(static_cast<double>(wetness)));
    return static_cast<int32_t>(static_cast<double>(root) * wetness / 20.0);
}

int32_t WetnessBonus(int32_t wetness) { return wetness > 50 ? (wetness - 50) / 5 : 0; }

int32_t ClumpAmount(int32_t temperature, int32_t wetness, int32_t landSquareCount) {
    const int32_t a = TemperatureDistance(temperature);
    const int32_t share = WetnessWeight(wetness) + 10 + WetnessBonus(wetness) - (2 * a) / 5;
    return static_cast<int32_t>(static_cast<int64_t>(share) * landSquareCount / 100);
}

void GrowClumps(RandomSource& random, const MapView& map, int32_t amount) {
    WordStream rng(random);  // no progress report in this pass
    const int32_t width = map.width;
    const int32_t height = map.height;
    const FixedRange columns(static_cast<uint32_t>(width));
    const FixedRange rows(static_cast<uint32_t>(height));
    int32_t failures = 0;
    // Bound: a walk that writes nothing counts a failure (20000 at most); one
    // that writes uses up the amount, one unit per square, and writes only
    // over plain land, which it leaves as `f`.
    while (amount != 0 && failures < kMaxFailures) {
        int32_t x = static_cast<int32_t>(rng.Random(columns));
        int32_t y = static_cast<int32_t>(rng.Random(rows));
        bool wrote = false;
        while (amount > 0) {
            TerrainCode& square = map.grid[x][y];
            if (square != code::kLand) break;
            square = code::kClump;
            --amount;
            wrote = true;
            const int32_t d = static_cast<int32_t>(rng.Random(kDirectionCount));
            if (!StepSquare(x, y, DirectionDx(d), DirectionDy(d), width, height, map.wrapX, map.wrapY)) break;
        }
        if (!wrote) ++failures;
    }
}

}  // namespace tarnvale
