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
#include "terrain/LandMasses.h"

#include <cmath>

#include "grid/RandomSource.h"

namespace tarnvale {

namespace {

// Filling constants.
constexpr int32_t kBlockSide = 5;           // block squares from (cx, cy) to (cx + 4, cy + 4)
constexpr int32_t kCoastRadius = 2;         // a new land square's 5 x 5 neighbourhood becomes coast
constexpr uint32_t kCentreStepSizes = 5;    // the centre moves 0..4 squares per axis
constexpr int32_t kHitsPerAttempt = 50;     // centre found on land this often ends a walk
constexpr int32_t kAttemptsPerMass = 50;    // walks before a land mass is left unfinished
constexpr int32_t kProgressSteps = 1000;    // about this many progress values per stage

// Brings v into 0 .. size - 1 by whole sizes. v lies within a few squares of
// the map, so the loops run once at most except on maps narrower than that.
inline int32_t WrapInto(int64_t v, int32_t size) {
    while (v < 0) v += size;
    while (v >= size) v -= size;
    return static_cast<int32_t>(v);
}

// Sign then size of one axis of the centre's step: -4 .. +4.
inline int32_t DrawCentreStep(RandomSource& rng) {
    const bool positive = rng.Random(2) != 0;
    const int32_t size = static_cast<int32_t>(rng.Random(kCentreStepSizes));
    return positive ? size : -size;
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

void ApportionLand(int32_t landBudget, int32_t progressInterval, std::vector<int32_t>& massBudget,
                   const Progress& progress) {
    RandomSource& rng = LibraryRandom();
    const uint32_t count = static_cast<uint32_t>(massBudget.size());
    int32_t* budget = massBudget.data();
    int32_t counter = 0;
    int32_t untilReport = 0;  // squares left before the next progress value
    for (int32_t i = 0; i < landBudget; ++i) {
        if (untilReport == 0) {
            progress.Value(counter++);
            untilReport = progressInterval;
        }
        --untilReport;
        ++budget[rng.Random(count)];
    }
}

int32_t FillLandMasses(const MapView& map, const std::vector<int32_t>& massBudget, int32_t fragmentation,
                       int32_t progressInterval, const Progress& progress) {
    RandomSource& rng = LibraryRandom();
    const int32_t width = map.width;
    const int32_t height = map.height;
    TerrainGrid grid = map.grid;
    const int32_t placeBelow = 100 - fragmentation / 4;     // a block square becomes land
    const int32_t keepOuterBelow = fragmentation / 2 + 45;  // an outer-ring neighbour stays sea

    int32_t landSquares = 0;
    int32_t counter = 0;
    const int32_t massCount = static_cast<int32_t>(massBudget.size());
    for (int32_t k = 0; k < massCount; ++k) {
        int32_t remaining = massBudget[static_cast<size_t>(k)];
        int32_t cx = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(width)));
        int32_t cy = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(height)));
        if (k % progressInterval == 0) progress.Value(counter++);

        for (int32_t attempts = 0; attempts < kAttemptsPerMass && remaining > 0; ++attempts) {
            int32_t hits = 0;
            while (hits < kHitsPerAttempt) {
                if (grid[cx][cy] == code::kLand) ++hits;
                const bool byColumn = rng.Random(2) != 0;  // block scanned column by column
                for (int32_t a = 0; a < kBlockSide; ++a) {
                    for (int32_t b = 0; b < kBlockSide; ++b) {
                        if (remaining == 0) continue;
                        if (static_cast<int32_t>(rng.Random(100)) >= placeBelow) continue;
                        const int32_t px = WrapInto(static_cast<int64_t>(cx) + (byColumn ? a : b), width);
                        const int32_t py = WrapInto(static_cast<int64_t>(cy) + (byColumn ? b : a), height);
                        TerrainCode& square = grid[px][py];
                        if (square == code::kLand) continue;
                        square = code::kLand;
                        ++landSquares;
                        for (int32_t dx = -kCoastRadius; dx <= kCoastRadius; ++dx) {
                            TerrainCode* column = grid[WrapInto(static_cast<int64_t>(px) + dx, width)];
                            const bool outerX = dx == -kCoastRadius || dx == kCoastRadius;
                            for (int32_t dy = -kCoastRadius; dy <= kCoastRadius; ++dy) {
                                if (dx == 0 && dy == 0) continue;
                                TerrainCode& near = column[WrapInto(static_cast<int64_t>(py) + dy, height)];
                                if (near == code::kLand) continue;
                                const int32_t r = static_cast<int32_t>(rng.Random(100));
                                const bool outer = outerX || dy == -kCoastRadius || dy == kCoastRadius;
                                // Written as a select: the draw decides at random, so a branch
                                // here would be mispredicted half the time.
                                near = (outer && r < keepOuterBelow) ? near : code::kCoast;
                            }
                        }
                        --remaining;
                    }
                }
                const int32_t stepX = DrawCentreStep(rng);
                const int32_t stepY = DrawCentreStep(rng);
                cx = WrapInto(static_cast<int64_t>(cx) + stepX, width);
                cy = WrapInto(static_cast<int64_t>(cy) + stepY, height);
                if (remaining == 0) break;
            }
        }
    }
    return landSquares;
}

}  // namespace tarnvale
