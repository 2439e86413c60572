// Land-mass refinement: the choice of one starting land mass per player.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/RandomSource.h"
#include "ownership/LandMass.h"
#include "vocabulary/PlayerRecord.h"

namespace tarnvale {

// The coarse grid of cells that spreads the chosen land masses over the map:
// a land mass is chosen in the spread pass only when the cell of the city
// drawn from it holds no chosen land mass yet.
struct SpreadGrid {
    int64_t cells;        // M: the player count rounded up to an even number, >= 2
    int32_t cellSide;     // s: squares per cell side, >= 1
    int32_t cellsPerRow;  // width / s, >= 0
    int64_t flagCount;    // flags in the table: one per cell number the map can produce, >= cells

    // The cell number of square (x, y): x / s + (y / s) * cellsPerRow. Squares
    // of the partial column at the right edge get the first cell of the next
    // row. Always below flagCount.
    int64_t Cell(int32_t x, int32_t y) const {
        return int64_t{x / cellSide} + int64_t{y / cellSide} * cellsPerRow;
    }
};

// The spread grid of a width x height map for `playerCount` (>= 1) players.
// The cell area is (width * height) / M; its side is the square root rounded
// through single precision and truncated; a map smaller than M squares gets
// cells of side 1.
SpreadGrid MakeSpreadGrid(int32_t width, int32_t height, int32_t playerCount);

// The square distances are measured from: the map's middle, or, along an axis
// that wraps while the other does not, column (or row) 0.
struct Centre {
    int32_t x;  // column, 0 .. width - 1
    int32_t y;  // row, 0 .. height - 1
};
Centre RefinementCentre(int32_t width, int32_t height, bool wrapX, bool wrapY);

// The order of eligible land masses: fewer cities first; then the smaller sum
// of the cities' distances from the centre; then the smaller sum of their
// sizes. Sorted stably, so that land masses equal in all three keep ascending
// number. The sums of a land mass are computed once, in 64 bits (the same as
// 32-bit sums wherever those do not overflow).
struct LandMassOrder {
    int32_t width;   // map columns, >= 1
    int32_t height;  // map rows, >= 1
    bool wrapX;      // distances wrap across the width
    bool wrapY;      // distances wrap across the height
    Centre centre;   // where distances are measured from

    struct Key {
        int64_t cityCount;    // cities on the land mass
        int64_t distanceSum;  // sum of the cities' distances from the centre, squares
        int64_t sizeSum;      // sum of the cities' sizes
    };
    Key KeyOf(const LandMass& mass) const;
    // True when a land mass with key a goes before one with key b.
    static bool Before(const Key& a, const Key& b) {
        if (a.cityCount != b.cityCount) return a.cityCount < b.cityCount;
        if (a.distanceSum != b.distanceSum) return a.distanceSum < b.distanceSum;
        return a.sizeSum < b.sizeSum;
    }
};

// Chooses exactly `playerCount` land masses, each with at least as many cities
// as the largest cityQuota, and appends them to `chosen` in ascending number;
// or chooses none when fewer land masses qualify (or playerCount <= 0, which
// draws nothing). `players` holds playerCount records; `excluded` is not read.
// Draws the start index, then one city index per land mass of the spread pass.
void RefineLandMasses(RandomSource& rng, std::vector<const LandMass*>& chosen, const LandMassTable& landMasses, int32_t playerCount,
                      const PlayerRecord* players, int32_t width, int32_t height, bool wrapX, bool wrapY);

}  // namespace tarnvale
