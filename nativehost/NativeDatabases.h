// Databases for native hosts (tests, benchmarks, fuzz targets, the world
// tool): plain C++ objects standing in for the host's database objects, and
// the reader that reads them. Not part of the shipped library.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/CoreDatabases.h"

namespace tarnvale {

// A native stand-in for the host's databases: what the native reader reads.
struct NativeUnitType {
    uint16_t id;
    uint8_t isCity;  // nonzero: a kind of city
    std::vector<uint16_t> entryIds;
};
struct NativeUnitDatabase {
    std::vector<NativeUnitType> unitTypes;
};
struct NativeTerrainType {
    uint16_t code;
    int32_t category;
};
struct NativeTerrainDatabase {
    std::vector<NativeTerrainType> terrainTypes;
};

// Reads NativeUnitDatabase / NativeTerrainDatabase objects.
class NativeDatabaseReader : public DatabaseReader {
public:
    // The one instance, for InstallDatabaseReader.
    static const NativeDatabaseReader& Instance();

    std::vector<CityType> ReadCityTypes(const void* unitDatabase) const override;
    TerrainTable ReadTerrain(const void* terrainDatabase) const override;
};

}  // namespace tarnvale
