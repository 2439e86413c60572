// Clumps: random walks over plain land that turn it into `f`.
#pragma once

#include <cstdint>

#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// Distance of the temperature from 50: 0..50 for temperatures in 0..100.
int32_t TemperatureDistance(int32_t temperature);

// trunc(s x u / 20) with s the square root of the wetness u rounded to single
// precision: 0 at u = 0, 17 at 50, 50 at 100.
int32_t WetnessWeight(int32_t wetness);

// (u - 50) / 5 above a wetness u of 50, else 0: 0..10.
int32_t WetnessBonus(int32_t wetness);

// Squares of `f` asked for: ((g + 10 + w - (2 a) / 5) x L) / 100, with the
// wetness weight g, bonus w and temperature distance a; negative on dry maps
// far from temperature 50 (then nothing is written).
int32_t ClumpAmount(int32_t temperature, int32_t wetness, int32_t landSquareCount);

// Walks from random squares while they find plain land, writing `f` and
// stepping in a random one of the eight directions (with the map's wrapping),
// until `amount` squares are written or 20000 walks have written nothing.
// An amount of 0 draws nothing.
void GrowClumps(RandomSource& random, const MapView& map, int32_t amount);

}  // namespace tarnvale
