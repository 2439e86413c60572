// Land masses: budget, count, apportioning and filling.
//
// The land share of the map becomes a budget of squares. The fragmentation
// decides how many land masses share it: few large ones at 0, very many small
// ones at 100. Every square of the budget goes to a land mass drawn uniformly.
//
// Each land mass is then grown from a random centre that wanders over the map.
// At every position of the centre a 5 x 5 block starting at the centre is
// tried square by square (row by row or column by column, by a coin flip);
// each block square becomes land with a chance that falls with fragmentation,
// and every new land square turns the sea of its 5 x 5 neighbourhood into
// coast (the outer ring only partly). Then the centre moves by up to four
// squares along each axis. A walk gives up after finding its centre on land 50
// times; a land mass gives up after 50 such walks. Everything here wraps both
// ways, whatever the map's own wrapping: a coordinate is taken modulo the
// map's size, so even maps 1 or 2 squares wide are never left.
//
// The rules are written here as they read, on the host's codes and one draw
// at a time: the form for any processor. The fast forms live in files of
// their own (LandMassGrowthForms.h): the apportioning in batches, and the
// filling on bit planes with or without bit deposit; the operation chooses
// one at its start, and each gives the same map, progress values and draws.
// Whatever the form, at every progress report the host's map holds every
// square laid by then.
#include "terrain/LandMassGrowth.h"

#include <cmath>

#include "terrain/LandMassGrowthForms.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale {

namespace {

constexpr int32_t kProgressSteps = 1000;    // about this many progress values per stage
constexpr int32_t kBlockSide = 5;           // block squares from (cx, cy) to (cx + 4, cy + 4)
constexpr int32_t kCoastRadius = 2;         // a new land square's 5 x 5 neighbourhood becomes coast
constexpr uint32_t kCentreStepSizes = 5;    // the centre moves 0..4 squares per axis
constexpr int32_t kHitsPerAttempt = 50;     // centre found on land this often ends a walk
constexpr int32_t kAttemptsPerMass = 50;    // walks before a land mass is left unfinished

void ApportionPlain(RandomSource& rng, int32_t landBudget, int32_t progressInterval,
                    std::vector<int32_t>& massBudget, const Progress& progress) {
    const uint32_t count = static_cast<uint32_t>(massBudget.size());
    int32_t counter = 0;
    for (int32_t i = 0; i < landBudget; ++i) {
        if (i % progressInterval == 0) progress.Value(counter++);
        massBudget[rng.Random(count)] += 1;
    }
}

// The working values of the plain filling.
struct PlainGrowth {
    RandomSource& rng;
    const MapView& map;
    int32_t placeBelow;  // a block square becomes land: Random(100) below this
    int32_t keepBelow;   // an outer-ring neighbour stays sea: Random(100) below this
    int32_t remaining;   // squares of the land mass's budget still to place
    int32_t land;        // squares written as land, all land masses
};

// Square (x, y) wrapped both ways.
TerrainCode& SquareAt(const PlainGrowth& g, int64_t x, int64_t y) {
    return g.map.grid[WrappedCoordinate(x, g.map.width)][WrappedCoordinate(y, g.map.height)];
}

// The new land square (px, py) turns its 5 x 5 neighbourhood, column by
// column, into coast: each neighbour that is not land draws, and one on the
// outer ring stays as it is when its draw is below the keeping bound.
void LayCoast(PlainGrowth& g, int32_t px, int32_t py) {
    for (int32_t dx = -kCoastRadius; dx <= kCoastRadius; ++dx) {
        for (int32_t dy = -kCoastRadius; dy <= kCoastRadius; ++dy) {
            if (dx == 0 && dy == 0) continue;
            TerrainCode& near = SquareAt(g, int64_t{px} + dx, int64_t{py} + dy);
            if (near == code::kLand) continue;
            const int32_t r = static_cast<int32_t>(g.rng.Random(100));
            const bool outer = dx == -kCoastRadius || dx == kCoastRadius || dy == -kCoastRadius || dy == kCoastRadius;
            if (outer && r < g.keepBelow) continue;
            near = code::kCoast;
        }
    }
}

// The block of the centre (cx, cy): square (a, b) is (cx + a, cy + b) when
// scanned by column, else (cx + b, cy + a); each draws while squares remain.
void PlaceBlock(PlainGrowth& g, int32_t cx, int32_t cy, bool byColumn) {
    for (int32_t a = 0; a < kBlockSide; ++a) {
        for (int32_t b = 0; b < kBlockSide; ++b) {
            if (g.remaining == 0) return;
            if (static_cast<int32_t>(g.rng.Random(100)) >= g.placeBelow) continue;
            const int32_t px = WrappedCoordinate(int64_t{cx} + (byColumn ? a : b), g.map.width);
            const int32_t py = WrappedCoordinate(int64_t{cy} + (byColumn ? b : a), g.map.height);
            TerrainCode& square = g.map.grid[px][py];
            if (square == code::kLand) continue;
            square = code::kLand;
            ++g.land;
            LayCoast(g, px, py);
            --g.remaining;
        }
    }
}

// One axis of the centre's move: sign, then size 0..4.
int32_t CentreStep(RandomSource& rng) {
    const int32_t sign = rng.Random(2) != 0 ? 1 : -1;
    return sign * static_cast<int32_t>(rng.Random(kCentreStepSizes));
}

int32_t FillPlain(RandomSource& rng, const MapView& map, const std::vector<int32_t>& massBudget,
                  int32_t fragmentation, int32_t progressInterval, const Progress& progress) {
    PlainGrowth g{rng, map, 100 - fragmentation / 4, fragmentation / 2 + 45, 0, 0};
    int32_t counter = 0;
    for (size_t k = 0; k < massBudget.size(); ++k) {
        g.remaining = massBudget[k];
        int32_t cx = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(map.width)));
        int32_t cy = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(map.height)));
        if (static_cast<int64_t>(k) % progressInterval == 0) progress.Value(counter++);
        for (int32_t attempts = 0; attempts < kAttemptsPerMass && g.remaining > 0; ++attempts) {
            // Each position either is land (a hit) or, while squares remain,
            // its block's first square becomes land with a chance of at least
            // 75 %; land is never taken back, so the walk ends.
            for (int32_t hits = 0; hits < kHitsPerAttempt;) {
                if (map.grid[cx][cy] == code::kLand) ++hits;
                const bool byColumn = rng.Random(2) != 0;
                PlaceBlock(g, cx, cy, byColumn);
                const int32_t stepX = CentreStep(rng);
                const int32_t stepY = CentreStep(rng);
                cx = WrappedCoordinate(int64_t{cx} + stepX, map.width);
                cy = WrappedCoordinate(int64_t{cy} + stepY, map.height);
                if (g.remaining == 0) break;
            }
        }
    }
    return g.land;
}

}  // namespace

int32_t LandBudget(int32_t width, int32_t height, int32_t landPercent) {
    const int64_t area = static_cast<int64_t>(width) * height;
    return static_cast<int32_t>(area * landPercent / 100);
}

int32_t LandMassCount(int32_t width, int32_t height, int32_t fragmentation) {
    const double v = fragmentation;
    const double t = static_cast<double>(static_cast<int64_t>(width) * height);
    const double t4 = std::sqrt(std::sqrt(t));  // fourth root of the area
    const double t8 = std::sqrt(t4);            // eighth root of the area
    const double a = std::sqrt(11.0 - v / 10.0) + t8 - 1.0;
    const double b = (1.0 + t4) - t4 * std::sqrt(v) / 10.0;
    return static_cast<int32_t>((t / (a * b)) * (v / 100.0)) + 3;
}

int32_t ProgressInterval(int32_t landBudget) {
    const int32_t interval = landBudget / kProgressSteps;
    return interval == 0 ? 1 : interval;
}

void ApportionLand(RandomSource& rng, const ProcessorForms& forms, int32_t landBudget, int32_t progressInterval,
                   std::vector<int32_t>& massBudget, const Progress& progress) {
    if (forms.plainRules) {
        ApportionPlain(rng, landBudget, progressInterval, massBudget, progress);
        return;
    }
    ApportionInBatches(rng, forms.wideTests, landBudget, progressInterval, massBudget.data(),
                       static_cast<int32_t>(massBudget.size()), progress);
}

int32_t FillLandMasses(RandomSource& rng, const ProcessorForms& forms, const MapView& map,
                       const std::vector<int32_t>& massBudget, int32_t fragmentation, int32_t progressInterval,
                       const Progress& progress, StartingMap start) {
    if (forms.plainRules) return FillPlain(rng, map, massBudget, fragmentation, progressInterval, progress);
    const int32_t massCount = static_cast<int32_t>(massBudget.size());
    const bool allSea = start == StartingMap::kAllSea;
#if defined(TARNVALE_FILL_BY_DEPOSIT)
    if (forms.fillByDeposit) {
        return FillByDeposit(rng, forms.wideTests, forms.wideLines, allSea, map, massBudget.data(), massCount,
                             fragmentation, progressInterval, progress);
    }
#endif
    return FillOnBitPlanes(rng, forms.wideLines, allSea, map, massBudget.data(), massCount, fragmentation,
                           progressInterval, progress);
}

}  // namespace tarnvale
