// City placement.
//
// Each attempt draws a square. A square of open or coastal sea draws one of
// the nine block offsets: the centre offset abandons the attempt (it is not
// a failure); any other starts a sea walk that follows the offset, around the
// map if need be, to the first land square, or stops on water when its budget
// runs out. The candidate then needs the nine squares of its block free of
// cities placed so far, else the attempt is a failure; 10000 failures end the
// stage. A city draws its type, its size offset (when there is a spread), an
// entry roll and, when the roll succeeds and the type has entries, the entry.
//
// The spacing test looks the nine squares up in a bitmap of the city squares,
// which answers exactly as comparing them with every city placed so far. A
// sea walk that comes back to its start has found no land on its line; its
// further laps repeat, so the whole ones are skipped and a walk costs at most
// about two laps, not its whole budget.
#include "settlement/CityPlacement.h"

#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale {

namespace {

// The 3x3 block, in the order the sea walk numbers its directions.
constexpr int32_t kBlockDx[kBlockOffsets] = {-1, 0, +1, -1, 0, +1, -1, 0, +1};
constexpr int32_t kBlockDy[kBlockOffsets] = {+1, +1, +1, 0, 0, 0, -1, -1, -1};

bool IsWater(TerrainCode c) { return c == code::kSea || c == code::kCoast; }

// One coordinate of a random square (see DrawRandomSquare).
int32_t DrawCoordinate(RandomSource& rng, int32_t size, bool wrap) {
    int64_t v = wrap ? int64_t{rng.Random(static_cast<uint32_t>(size))}
                     : 1 + int64_t{rng.Random(static_cast<uint32_t>(size - 2))};
    if (v >= size) v = size - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

CitySquares::CitySquares(int32_t width, int32_t height)
    : width_(width), height_(height),
      bits_((static_cast<size_t>(width) * static_cast<size_t>(height) + 63) / 64, 0) {}

bool CitySquares::AnyAround(int32_t x, int32_t y) const {
    for (int i = 0; i < kBlockOffsets; ++i) {
        if (Has(WrappedCoordinate(int64_t{x} + kBlockDx[i], width_), WrappedCoordinate(int64_t{y} + kBlockDy[i], height_))) return true;
    }
    return false;
}

SquareRecord DrawRandomSquare(RandomSource& rng, const MapView& map) {
    const int32_t x = DrawCoordinate(rng, map.width, map.wrapX);
    const int32_t y = DrawCoordinate(rng, map.height, map.wrapY);
    return SquareRecord{x, y};
}

SquareRecord StepInBlock(SquareRecord at, int offset, int32_t width, int32_t height) {
    return SquareRecord{WrappedCoordinate(int64_t{at.x} + kBlockDx[offset], width),
                        WrappedCoordinate(int64_t{at.y} + kBlockDy[offset], height)};
}

int32_t SeaWalkBudget(int32_t width, int32_t height) {
    return static_cast<int32_t>((int64_t{width} * height) / 625 * 5 + 1);
}

SquareRecord SeaWalk(const MapView& map, SquareRecord from, int offset) {
    int32_t budget = SeaWalkBudget(map.width, map.height);
    SquareRecord at = from;
    int32_t waterInLap = 0;  // water squares met since the start
    bool lapped = false;
    for (;;) {
        at = StepInBlock(at, offset, map.width, map.height);
        const TerrainCode c = map.At(at.x, at.y);
        if (IsWater(c)) {
            ++waterInLap;
            if (--budget <= 0) return at;
        } else if (c != code::kBorder) {
            return at;
        }
        if (!lapped && at.x == from.x && at.y == from.y) {
            // Back at the start without meeting land: every further lap is
            // the same and costs waterInLap (>= 1, the start is water). Skip
            // the whole laps that leave budget for one more, which then ends
            // the walk where the walk lap after lap would have ended.
            lapped = true;
            budget -= (budget - 1) / waterInLap * waterInLap;
        }
    }
}

int64_t SizeSpread(int32_t citySize, int32_t citySizeSpread) {
    return (int64_t{citySize} * citySizeSpread) / 100;
}

int32_t CitySize(int32_t citySize, int64_t spread, uint32_t draw) {
    int64_t size = citySize;
    if (spread != 0) size += int64_t{draw} - spread;
    if (size <= 0) return 1;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t PlacementProgress(int32_t placed, int32_t cityCount) {
    return static_cast<int32_t>((int64_t{placed} * 1000) / cityCount);
}

int32_t PlaceCities(RandomSource& rng, const MapView& map, const PlacementArgs& args, const std::vector<CityType>& cityTypes,
                    const Progress& progress, std::vector<UnitRecord>& records, CitySquares& cities) {
    const int64_t spread = SizeSpread(args.citySize, args.citySizeSpread);
    int32_t placed = 0;
    int32_t failures = 0;
    // Bound: an attempt places a city (one per square at most, the spacing
    // test sees to that), counts a failure (10000 at most), or is abandoned,
    // which only a water square's direction draw does, with a chance of 1/9.
    while (placed < args.cityCount && failures < kPlacementFailureLimit) {
        progress.Value(PlacementProgress(placed, args.cityCount));

        SquareRecord at = DrawRandomSquare(rng, map);
        if (IsWater(map.At(at.x, at.y))) {
            const int offset = static_cast<int>(rng.Random(kBlockOffsets));
            if (offset == kNoMove) continue;  // abandoned, not a failure
            at = SeaWalk(map, at, offset);
        }
        if (cities.AnyAround(at.x, at.y)) {
            ++failures;
            continue;
        }

        const CityType& type = cityTypes[rng.Random(static_cast<uint32_t>(cityTypes.size()))];
        UnitRecord r{};
        r.owner = kNoOwner;
        r.unitTypeId = type.id;
        r.x = at.x;
        r.y = at.y;
        r.marked = 0;
        r.isFirstCity = 0;
        r.size = CitySize(args.citySize, spread, spread != 0 ? rng.Random(static_cast<uint32_t>(2 * spread)) : 0);
        const int32_t roll = static_cast<int32_t>(rng.Random(100)) + 1;
        r.entryId = (roll < args.entryChance && !type.entryIds.empty())
                        ? type.entryIds[rng.Random(static_cast<uint32_t>(type.entryIds.size()))]
                        : kNoEntry;
        r.reservedA = -1;
        r.hostId = -1;
        r.reservedB = 3;
        records.push_back(r);
        cities.Mark(at.x, at.y);
        ++placed;
    }
    return placed;
}

}  // namespace tarnvale
