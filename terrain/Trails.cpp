// Trails of `r` and `P` across the land.
//
// The amount grows with wetness, dryness (cubed) and elevation, and shrinks as
// the temperature moves away from 50. A trail starts on a random square and
// picks one of the four straight directions at its first square; after every
// later square it keeps its direction with a chance of five in six and
// otherwise turns by a right angle to either side. It replaces plain, raised
// (`h`, `M`), hot and clump land, writing `P` with the second-code chance and
// `r` otherwise, and steps with the map's wrapping. It stops on sea, coast,
// the highest land `K`, cold land `N` or any trail square (so trails never
// cross), at an edge that does not wrap, or when the amount is used up. After
// 20000 trails that laid nothing the pass gives up.
//
// Speed: most trails stop on their first square, having drawn just their two
// start words; the two ranges, fixed for the pass, are reduced with
// precomputed reciprocals instead of divisions.
#include "terrain/Trails.h"

#include "vocabulary/RandomSource.h"
#include "terrain/Clumps.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale {

namespace {

constexpr int32_t kMaxFailures = 20000;  // trails laying nothing before the pass gives up
constexpr uint32_t kTurnOneIn = 6;       // a trail turns when Random(6) is 0

// Squares a trail cannot enter: it ends there.
inline bool StopsTrail(TerrainCode c) {
    switch (c) {
        case code::kSea:     // open sea
        case code::kCoast:   // coastal sea
        case code::kTrail:   // an earlier trail, or this one
        case code::kTrail2:  // the second code of trails
        case code::kPeaks:   // the highest raised land
        case code::kCold:    // cold land
            return true;
        default:
            return false;
    }
}

// +1 when a coin toss is nonzero, else -1.
inline int32_t DrawSide(WordStream& rng) { return rng.Random(2) != 0 ? +1 : -1; }

}  // namespace

float Dryness(int32_t wetness) { return static_cast<float>((100 - wetness) / 100.0); }

float TrailShare(int32_t temperature, int32_t wetness, int32_t elevation) {
    const double k = Dryness(wetness);
    const int32_t a = TemperatureDistance(temperature);
    return static_cast<float>(((wetness / 10.0 + 5.0 * (k * (k * k))) + elevation / 10.0) - a / 10.0 - 2.5);
}

int32_t TrailAmount(int32_t landSquareCount, float trailShare) {
    return static_cast<int32_t>(static_cast<double>(landSquareCount) * static_cast<double>(trailShare) / 100.0);
}

int32_t SecondCodeChance(int32_t temperature, int32_t wetness) {
    return WetnessWeight(wetness) / 3 - TemperatureDistance(temperature) / 5 + 10;
}

void LayTrails(RandomSource& random, const MapView& map, int32_t amount, int32_t secondCodeChance) {
    WordStream rng(random);  // no progress report in this pass
    const int32_t width = map.width;
    const int32_t height = map.height;
    const FixedRange columns(static_cast<uint32_t>(width));
    const FixedRange rows(static_cast<uint32_t>(height));
    int32_t failures = 0;
    // Bound: a trail that lays nothing counts a failure (20000 at most); one
    // that lays uses up the amount, one unit per square, and each square it
    // lays becomes a trail square, which stops every later step onto it.
    while (amount > 0 && failures < kMaxFailures) {
        int32_t x = static_cast<int32_t>(rng.Random(columns));
        int32_t y = static_cast<int32_t>(rng.Random(rows));
        int32_t dx = 0;
        int32_t dy = 0;
        bool laid = false;
        for (;;) {
            TerrainCode& square = map.grid[x][y];
            if (StopsTrail(square)) break;
            square = static_cast<int32_t>(rng.Random(100)) < secondCodeChance ? code::kTrail2 : code::kTrail;
            --amount;
            laid = true;
            if (dx != 0) {
                if (rng.Random(kTurnOneIn) == 0) {
                    dx = 0;
                    dy = DrawSide(rng);
                }
            } else if (dy != 0) {
                if (rng.Random(kTurnOneIn) == 0) {
                    dy = 0;
                    dx = DrawSide(rng);
                }
            } else if (rng.Random(2) != 0) {
                dx = DrawSide(rng);
            } else {
                dy = DrawSide(rng);
            }
            if (!StepSquare(x, y, dx, dy, width, height, map.wrapX, map.wrapY)) break;
            if (amount == 0) break;
        }
        if (!laid) ++failures;
    }
}

}  // namespace tarnvale
