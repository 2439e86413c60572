// Cold and hot bands.
//
// Two cold bands grow inward from the first and the last row, a hot band
// spreads to both sides of the middle row. Wet, cold maps get deep cold bands;
// dry, hot maps a wide hot band. Each band visits its rows in a fixed order,
// every row from column 0 to the last, and each plain-land square `C` of a band
// row draws a number below 100; it turns cold (`N`) or hot (`D`) when the
// number is below the row's limit. The limit is the band's base on its edge
// row (cold) or middle row (hot) and falls with the square of the distance
// from there, by the band's ramp over the band's size. Squares already
// changed, including those of an earlier band, draw nothing. Rows of a band
// that lie off the map (only for sizes beyond the settings' range) are left
// out and draw nothing.
//
// The rule is written here as it reads, on the host's codes and one draw at a
// time: the form for any processor. The fast forms lie in files of their own
// (ClimateBandsForms.h); the operation chooses one at its start, and each
// makes the same map with the same draws.
#include "terrain/ClimateBands.h"

#include <algorithm>

#include "terrain/ClimateBandsForms.h"

namespace tarnvale {

namespace {

constexpr int32_t kBaseRamp = 80;  // ramp of a band at temperature 50

// The first and second cold band, then the hot band, as far as they exist.
BandList BandsOf(const ClimateValues& climate, int32_t height) {
    BandList list;
    const int32_t depth = climate.coldDepth;
    if (depth > 0) {
        // From the first row down, then from the last row up.
        list.band[list.count++] = {0, +1, 0, depth, depth, climate.coldBase, climate.coldRamp, code::kCold};
        list.band[list.count++] = {int64_t{height} - 1, -1, 0, depth, depth, climate.coldBase, climate.coldRamp,
                                   code::kCold};
    }
    const int32_t reach = climate.hotReach;
    if (reach > 0) {
        // From `reach` rows before the middle row to `reach` - 1 rows after it.
        const int64_t mid = height / 2;
        list.band[list.count++] = {mid - reach, +1, -reach, 2 * int64_t{reach}, reach, climate.hotBase,
                                   climate.hotRamp, code::kHot};
    }
    return list;
}

// One band, row by row in its order, each row from column 0: a plain-land
// square draws and changes when the draw is below the row's limit.
void LayBandPlain(RandomSource& rng, const MapView& map, const Band& band) {
    int64_t kLow = 0;
    int64_t kHigh = 0;
    BandRowsOnMap(band, map.height, &kLow, &kHigh);
    for (int64_t k = kLow; k < kHigh; ++k) {
        const int32_t y = static_cast<int32_t>(band.firstRow + band.step * k);
        const int32_t limit = BandLimit(band.base, band.ramp, static_cast<int32_t>(band.firstDistance + k), band.size);
        for (int32_t x = 0; x < map.width; ++x) {
            TerrainCode& square = map.grid[x][y];
            if (square != code::kLand) continue;
            if (static_cast<int32_t>(rng.Random(100)) < limit) square = band.into;
        }
    }
}

}  // namespace

void BandRowsOnMap(const Band& band, int32_t height, int64_t* low, int64_t* high) {
    int64_t kLow = 0;
    int64_t kHigh = band.count;
    if (band.step > 0) {
        kLow = std::max(kLow, -band.firstRow);
        kHigh = std::min(kHigh, int64_t{height} - band.firstRow);
    } else {
        kLow = std::max(kLow, band.firstRow - (int64_t{height} - 1));
        kHigh = std::min(kHigh, band.firstRow + 1);
    }
    *low = kLow;
    *high = kHigh;
}

ClimateValues ClimateValuesFor(int32_t temperature, int32_t wetness, int32_t height) {
    const int32_t t = temperature;
    const int32_t u = wetness;
    const double h = height;
    ClimateValues c;
    c.hotReach = static_cast<int32_t>((((100 - u) * (t / 100.0)) * 0.5 * h) / 100.0);
    c.coldDepth = static_cast<int32_t>((((u * ((100 - t) / 100.0)) * 0.5) * h) / 100.0 + (2.5 * h) / 100.0);
    c.coldRamp = t < 50 ? kBaseRamp + (50 - t) / 2 : kBaseRamp;
    c.hotRamp = t > 50 ? kBaseRamp + (t - 50) / 2 : kBaseRamp;
    c.coldBase = u / 2 - t + 115;
    c.hotBase = (100 - u) / 2 + t + 15;
    return c;
}

int32_t BandLimit(int32_t base, int32_t ramp, int32_t distance, int32_t size) {
    const double d = distance;
    const double s = size;
    return base - static_cast<int32_t>((d * d) / (s * s) * ramp);
}

void LayClimateBands(RandomSource& random, const ProcessorForms& forms, const MapView& map,
                     const ClimateValues& climate) {
    const BandList bands = BandsOf(climate, map.height);
    if (!forms.plainRules) {
        LayBandsOnBitRows(random, forms.bandsByDeposit, map, bands);
        return;
    }
    for (int i = 0; i < bands.count; ++i) LayBandPlain(random, map, bands.band[i]);
}

}  // namespace tarnvale
