// Trails: straight walks across land laying `r` and now and then `P`.
#pragma once

#include <cstdint>

#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// (100 - u) / 100 rounded to single precision: 0..1 for wetness u in 0..100.
float Dryness(int32_t wetness);

// Per cent of the land laid as trail: ((u / 10 + 5 k^3) + p / 10) - a / 10 - 2.5
// in double precision, rounded to single precision; k is the dryness, a the
// temperature's distance from 50, p the elevation. About -2.5 .. 22.5.
float TrailShare(int32_t temperature, int32_t wetness, int32_t elevation);

// Squares of trail asked for: trunc(L x share / 100) in double precision.
int32_t TrailAmount(int32_t landSquareCount, float trailShare);

// Per cent chance that a trail square is `P` rather than `r`:
// g / 3 - a / 5 + 10 with the wetness weight g.
int32_t SecondCodeChance(int32_t temperature, int32_t wetness);

// Lays trails from random squares until `amount` squares are laid or 20000
// trails have laid nothing. A trail runs straight, turning by a right angle
// with a chance of one in six at every square, and ends on sea, coast, `K`,
// `N`, an earlier trail or an edge that does not wrap. An amount of 0 or less
// draws nothing.
void LayTrails(RandomSource& random, const MapView& map, int32_t amount, int32_t secondCodeChance);

}  // namespace tarnvale
