/*
 * Converts the host's unit and terrain databases into the core's own types, using the views to
 * find the fields in the host's memory. Each read walks the whole array again and returns a new
 * value, so no state is kept between calls.
 */
#include "boundary/host/HostDatabases.h"

#include "boundary/host/HostViews.h"

namespace tarnvale::host {

std::vector<CityType> HostDatabaseReader::ReadCityTypes(const void* unitDatabase) const {
    std::vector<CityType> types;
    const HostArray unitTypes = UnitDatabaseView(unitDatabase).unitTypes();
    for (size_t i = 0; i < unitTypes.count(); ++i) {
        const unsigned char* p = unitTypes.pointerAt(i);
        // Empty slots are skipped before a view is made; the remaining city types keep the array's
        // order.
        if (!p) continue;
        const UnitTypeView type(p);
        if (!type.isCity()) continue;
        CityType city;
        city.id = type.id();
        const HostArray entries = type.entries();
        city.entryIds.reserve(entries.count());
        for (size_t e = 0; e < entries.count(); ++e) city.entryIds.push_back(EntryView(entries.element(e)).id());
        types.push_back(std::move(city));
    }
    return types;
}

TerrainTable HostDatabaseReader::ReadTerrain(const void* terrainDatabase) const {
    TerrainTable table;
    const HostArray terrainTypes = TerrainDatabaseView(terrainDatabase).terrainTypes();
    for (size_t i = 0; i < terrainTypes.count(); ++i) {
        const unsigned char* p = terrainTypes.pointerAt(i);
        if (!p) continue;
        const TerrainTypeView type(p);
        table.Add(type.code(), type.category());  // an earlier type of the code stays
    }
    return table;
}

const DatabaseReader* TheHostDatabaseReader() {
    // Being static, the reader outlives this call, which matters because InstallDatabaseReader
    // keeps only the pointer.
    static const HostDatabaseReader reader;
    return &reader;
}

}  // namespace tarnvale::host
