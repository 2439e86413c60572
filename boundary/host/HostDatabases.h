// The database reader of the shipped library: reads the host's unit and
// terrain databases in their own memory layout (HostViews.h) into the plain
// forms the core works with.
#pragma once

#include "vocabulary/CoreDatabases.h"

namespace tarnvale::host {

class HostDatabaseReader : public DatabaseReader {
public:
    // The unit types whose isCity byte is nonzero, in database order, each
    // with the ids of its entryList in order.
    std::vector<CityType> ReadCityTypes(const void* unitDatabase) const override;
    // Every terrain type in database order; of two with one code the earlier
    // counts, as a search from the front finds it.
    TerrainTable ReadTerrain(const void* terrainDatabase) const override;
};

// The one reader the exports install when the library is loaded.
const DatabaseReader* TheHostDatabaseReader();

}  // namespace tarnvale::host
