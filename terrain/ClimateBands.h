// Climate bands: cold land along the first and last rows, hot land across the
// middle row.
#pragma once

#include <cstdint>

#include "vocabulary/ProcessorForms.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// The size and strength of the bands for temperature t and wetness u (0..100)
// on a map of `height` rows.
struct ClimateValues {
    int32_t hotReach;   // rows of the hot band before the middle row, 0 .. height / 2
    int32_t coldDepth;  // rows of each cold band, 0 .. 0.525 x height
    int32_t coldRamp;   // fall of the cold limit from the edge to the band's inner end, 80..105
    int32_t hotRamp;    // fall of the hot limit from the middle to the band's ends, 80..105
    int32_t coldBase;   // per cent chance of cold on the first and last rows, 15..165
    int32_t hotBase;    // per cent chance of heat on the middle row, 15..165
};

ClimateValues ClimateValuesFor(int32_t temperature, int32_t wetness, int32_t height);

// Per cent chance (may lie outside 0..100) that a plain-land square of a band
// row changes: base - trunc(distance^2 / size^2 x ramp), where distance is the
// row's distance from the band's edge (cold) or middle row (hot), size > 0.
int32_t BandLimit(int32_t base, int32_t ramp, int32_t distance, int32_t size);

// Lays the first and second cold band (`N`) and then the hot band (`D`) over
// plain land, drawing once for every `C` square of a band row.
void LayClimateBands(RandomSource& random, const ProcessorForms& forms, const MapView& map,
                     const ClimateValues& climate);

}  // namespace tarnvale
