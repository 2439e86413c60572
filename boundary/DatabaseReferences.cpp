#include "boundary/DatabaseReferences.h"

namespace tarnvale {

namespace {

// What an operation reads before any reader is installed: no city types, and
// no terrain code known.
class EmptyDatabaseReader : public DatabaseReader {
public:
    std::vector<CityType> ReadCityTypes(const void*) const override { return {}; }
    TerrainTable ReadTerrain(const void*) const override { return TerrainTable(); }
};

const EmptyDatabaseReader gEmptyReader;
const DatabaseReader* gReader = &gEmptyReader;
CurrentDatabases gDatabases;

}  // namespace

void InstallDatabaseReader(const DatabaseReader* reader) { gReader = reader ? reader : &gEmptyReader; }
const DatabaseReader& CurrentDatabaseReader() { return *gReader; }
CurrentDatabases& LibraryDatabases() { return gDatabases; }

}  // namespace tarnvale
