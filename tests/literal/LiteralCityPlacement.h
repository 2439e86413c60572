// City placement as its rules are written: the sea walk square by square, and a city's record
// drawn draw by draw.
// The tests hold the library to these forms.
#pragma once

#include <vector>

#include "settlement/CityPlacement.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale::literal {

// The walk as written: square by square until land or the budget runs out.
inline SquareRecord LiteralSeaWalk(const MapView& map, SquareRecord at, int offset) {
    int32_t budget = SeaWalkBudget(map.width, map.height);
    for (;;) {
        at = StepInBlock(at, offset, map.width, map.height);
        const TerrainCode c = map.At(at.x, at.y);
        if (c == 'S' || c == 's') {
            if (--budget <= 0) return at;
        } else if (c != 'E') {
            return at;
        }
    }
}

// A city's record drawn as the rules say, after its square: type, size
// offset, roll, entry.
inline UnitRecord ExpectedCity(RandomSource& twin, SquareRecord at, const std::vector<CityType>& types,
                        const PlacementArgs& a) {
    UnitRecord r{};
    const CityType& t = types[twin.Random(static_cast<uint32_t>(types.size()))];
    r.owner = kNoOwner;
    r.unitTypeId = t.id;
    r.x = at.x;
    r.y = at.y;
    const int64_t spread = SizeSpread(a.citySize, a.citySizeSpread);
    r.size = CitySize(a.citySize, spread, spread ? twin.Random(static_cast<uint32_t>(2 * spread)) : 0);
    const int32_t roll = static_cast<int32_t>(twin.Random(100)) + 1;
    r.entryId = roll < a.entryChance && !t.entryIds.empty()
                    ? t.entryIds[twin.Random(static_cast<uint32_t>(t.entryIds.size()))]
                    : kNoEntry;
    r.reservedA = -1;
    r.hostId = -1;
    r.reservedB = 3;
    return r;
}

}  // namespace tarnvale::literal
