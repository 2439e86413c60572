// City placement: cities scattered at random, kept apart, moved off the sea,
// given a type, a size and, by chance, an entry.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/CityRecords.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// The squares that hold a city placed in this call, one bit per square.
class CitySquares {
public:
    CitySquares(int32_t width, int32_t height);
    bool Has(int32_t x, int32_t y) const { return (bits_[Index(x, y) >> 6] >> (Index(x, y) & 63)) & 1u; }
    void Mark(int32_t x, int32_t y) { bits_[Index(x, y) >> 6] |= uint64_t{1} << (Index(x, y) & 63); }
    // True when a city stands on (x, y) or on one of its eight neighbours,
    // wrapping across both axes whatever the map's own wrapping.
    bool AnyAround(int32_t x, int32_t y) const;

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int32_t width_;   // columns, >= 1
    int32_t height_;  // rows, >= 1
    std::vector<uint64_t> bits_;
};

// A random square: x = wrapX ? Random(width) : 1 + Random(width - 2), then y
// likewise. On an axis that does not wrap the two border lines are never
// drawn; on a map of fewer than 3 squares along such an axis the value is
// brought into the map after the draw.
SquareRecord DrawRandomSquare(RandomSource& rng, const MapView& map);

// One step of the 3x3 block (offsets numbered 0..8, 4 being no move), wrapping
// across both axes: below 0 becomes size - 1, size or more becomes 0.
constexpr int kBlockOffsets = 9;
constexpr int kNoMove = 4;
SquareRecord StepInBlock(SquareRecord at, int offset, int32_t width, int32_t height);

// Water squares a sea walk may cross before it stops on water:
// (width * height) / 625 * 5 + 1.
int32_t SeaWalkBudget(int32_t width, int32_t height);

// From a water square, walks along block offset `offset` (not kNoMove) to the
// first square that is neither water nor border; border squares cost nothing,
// water squares one unit of the budget; when the budget runs out the walk
// stops on the water square it reached.
SquareRecord SeaWalk(const MapView& map, SquareRecord from, int offset);

// How far a size may differ from the base: (citySize * citySizeSpread) / 100.
int64_t SizeSpread(int32_t citySize, int32_t citySizeSpread);

// The size of a city from its draw Random(2 * spread) (ignored when spread is
// 0): citySize + draw - spread, at least 1 (and at most INT32_MAX).
int32_t CitySize(int32_t citySize, int64_t spread, uint32_t draw);

// The progress value of an attempt: (placed * 1000) / cityCount.
int32_t PlacementProgress(int32_t placed, int32_t cityCount);

// Failed spacing tests after which placement ends.
constexpr int32_t kPlacementFailureLimit = 10000;

struct PlacementArgs {
    int32_t cityCount = 0;       // cities wanted, >= 1
    int32_t citySize = 0;        // base size
    int32_t citySizeSpread = 0;  // % of the base a size may differ by
    int32_t entryChance = 0;     // a city gets an entry when Random(100) + 1 is below it
};

// Places up to args.cityCount cities, appending a record per city to
// `records` and marking its square in `cities`; reports the progress value of
// every attempt. `cityTypes` is not empty. Returns the number placed.
int32_t PlaceCities(RandomSource& rng, const MapView& map, const PlacementArgs& args, const std::vector<CityType>& cityTypes,
                    const Progress& progress, std::vector<UnitRecord>& records, CitySquares& cities);

}  // namespace tarnvale
