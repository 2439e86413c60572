// Owner positioning: the last stage of the owner engine, which gives the
// cities to the players, marks first cities and, when asked, random cities.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/RandomSource.h"
#include "ownership/LandMass.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/CityRecords.h"

namespace tarnvale {

// Orders cities by their distance from a centre square; equal distances are
// not ordered (the sort using it is stable).
struct CityDistanceOrder {
    int32_t centreX;  // column of the centre, 0 .. width - 1
    int32_t centreY;  // row of the centre, 0 .. height - 1
    int32_t width;    // map columns, >= 1
    int32_t height;   // map rows, >= 1
    bool wrapX;       // distances wrap across the width
    bool wrapY;       // distances wrap across the height

    int32_t DistanceOf(const CitySite& c) const {
        return SquareDistance(centreX, centreY, c.x, c.y, wrapX, wrapY, width, height);
    }
    bool operator()(const CitySite& a, const CitySite& b) const { return DistanceOf(a) < DistanceOf(b); }
};

// What PositionUnits is asked to do besides handing out.
struct PositionArgs {
    int32_t cityCount = 0;         // records in unitRecords; <= 0: none
    int32_t playerCount = 0;       // records in players; <= 0: none
    bool flagFirstCities = false;  // set isFirstCity on each player's first city
    bool markCities = false;       // run the marking step
    int32_t markCount = 0;         // cities to mark; 0 or above cityCount: drawn; < 0: none
    bool clusterCities = false;    // nearest cities first (land masses) / whole shares (fallback)
    int32_t width = 1;             // map columns, for distances
    int32_t height = 1;            // map rows, for distances
    bool wrapX = false;            // distances wrap across the width
    bool wrapY = false;            // distances wrap across the height
};

// Hands out the cities of `unitRecords` (every owner -1 on entry, and every
// marked 0 when marking): by land mass when `chosen` is not empty and no
// record has isFirstCity set on entry, otherwise pass by pass (clustering
// off) or player by player (clustering on); then marks cities. `chosen` is
// consumed. Writes owner, isFirstCity, size, entryId and marked only.
void PositionUnits(RandomSource& rng, std::vector<const LandMass*>& chosen, const PositionArgs& args, const PlayerRecord* players,
                   UnitRecord* unitRecords);

}  // namespace tarnvale
