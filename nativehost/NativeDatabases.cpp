/*
 * Copies a caller's native unit and terrain objects into the core's own types, with a null
 * database giving an empty city list or a default terrain table.
 */
#include "nativehost/NativeDatabases.h"

namespace tarnvale {

const NativeDatabaseReader& NativeDatabaseReader::Instance() {
    static const NativeDatabaseReader reader;
    return reader;
}

std::vector<CityType> NativeDatabaseReader::ReadCityTypes(const void* unitDatabase) const {
    std::vector<CityType> types;
    if (!unitDatabase) return types;
    // The cast is unchecked, so the pointer must really be to a NativeUnitDatabase.
    for (const NativeUnitType& t : static_cast<const NativeUnitDatabase*>(unitDatabase)->unitTypes) {
        if (t.isCity) types.push_back(CityType{t.id, t.entryIds});
    }
    return types;
}

TerrainTable NativeDatabaseReader::ReadTerrain(const void* terrainDatabase) const {
    TerrainTable table;
    if (!terrainDatabase) return table;
    // Entries are added in list order, duplicates of a code included.
    for (const NativeTerrainType& t : static_cast<const NativeTerrainDatabase*>(terrainDatabase)->terrainTypes) {
        table.Add(t.code, t.category);
    }
    return table;
}

}  // namespace tarnvale
