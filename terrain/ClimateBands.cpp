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
// changed, including those of an earlier band, draw nothing.
#include "terrain/ClimateBands.h"

#include "grid/RandomSource.h"

namespace tarnvale {

namespace {

constexpr int32_t kBaseRamp = 80;  // ramp of a band at temperature 50

// One band row: every plain-land square draws and changes below the limit.
// Without a branch per square (whether a square is land, and its draw, are
// random): each square looks at the next word, and only a land square takes
// it; every square is written back, most with its own code.
inline void LayBandRow(WordStream& words, const MapView& map, int32_t y, int32_t limit, TerrainCode into) {
    if (y < 0 || y >= map.height) return;  // a band row always lies on the map for settings in 0..100
    const ChanceBelow changes(100, limit);  // Random(100) < limit
    for (int32_t x = 0; x < map.width; ++x) {
        TerrainCode& square = map.grid[x][y];
        const uint32_t c = square;
        const uint32_t land = c == code::kLand ? 1u : 0u;
        words.Reserve(1);
        const uint32_t change = land & (changes.Test(words.Peek(0)) ? 1u : 0u);
        square = static_cast<TerrainCode>(c ^ ((c ^ into) & (0u - change)));
        words.Skip(static_cast<int>(land));
    }
}

}  // namespace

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

void LayClimateBands(const MapView& map, const ClimateValues& climate) {
    WordStream rng(LibraryRandom());
    const int32_t height = map.height;
    const int32_t depth = climate.coldDepth;
    if (depth > 0) {
        for (int32_t y = 0; y < depth; ++y) {
            LayBandRow(rng, map, y, BandLimit(climate.coldBase, climate.coldRamp, y, depth), code::kCold);
        }
        for (int32_t d = 0; d < depth; ++d) {
            LayBandRow(rng, map, height - 1 - d, BandLimit(climate.coldBase, climate.coldRamp, d, depth), code::kCold);
        }
    }
    const int32_t reach = climate.hotReach;
    if (reach > 0) {
        const int32_t mid = height / 2;
        for (int32_t o = -reach; o < reach; ++o) {
            LayBandRow(rng, map, mid + o, BandLimit(climate.hotBase, climate.hotRamp, o, reach), code::kHot);
        }
    }
}

}  // namespace tarnvale
