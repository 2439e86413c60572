#include "vocabulary/CoreDatabases.h"

namespace tarnvale {

const uint16_t kRequiredTerrainCodes[11] = {'C', 'D', 'P', 'N', 'h', 'M', 'K', 'r', 'f', 'S', 's'};

TerrainTable::TerrainTable() : category_(65536, 0), known_(65536, 0) {}

void TerrainTable::Add(uint16_t code, int32_t category) {
    if (known_[code]) return;
    known_[code] = 1;
    category_[code] = category;
}

int32_t CheckRequiredTerrainCodes(const TerrainTable& terrain) {
    for (uint16_t c : kRequiredTerrainCodes) {
        if (!terrain.Knows(c)) return kMissingTerrainCode;
    }
    return 0;
}

namespace {
const NativeDatabaseReader gNativeReader;
const DatabaseReader* gReader = &gNativeReader;
CurrentDatabases gDatabases;
}  // namespace

void InstallDatabaseReader(const DatabaseReader* reader) { gReader = reader ? reader : &gNativeReader; }
const DatabaseReader& CurrentDatabaseReader() { return *gReader; }
CurrentDatabases& LibraryDatabases() { return gDatabases; }

std::vector<CityType> NativeDatabaseReader::ReadCityTypes(const void* unitDatabase) const {
    std::vector<CityType> types;
    if (!unitDatabase) return types;
    for (const NativeUnitType& t : static_cast<const NativeUnitDatabase*>(unitDatabase)->unitTypes) {
        if (t.isCity) types.push_back(CityType{t.id, t.entryIds});
    }
    return types;
}

TerrainTable NativeDatabaseReader::ReadTerrain(const void* terrainDatabase) const {
    TerrainTable table;
    if (!terrainDatabase) return table;
    for (const NativeTerrainType& t : static_cast<const NativeTerrainDatabase*>(terrainDatabase)->terrainTypes) {
        table.Add(t.code, t.category);
    }
    return table;
}

}  // namespace tarnvale
