// The terrain-type lookup of the host's databases as its rule is written: a
// linear search from the front for the first TerrainType with a code. The
// library reads the terrain database into a table instead; the tests hold
// that table to this search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/host/HostViews.h"

namespace tarnvale::literal {

// The first TerrainType of the database whose code is `code`, or null when
// none is; of two types with one code the earlier is found.
inline const void* FindTerrainType(const void* terrainDatabase, uint16_t code) {
    const host::HostArray types = host::TerrainDatabaseView(terrainDatabase).terrainTypes();
    for (size_t i = 0; i < types.count(); ++i) {
        const unsigned char* t = types.pointerAt(i);
        if (t && host::TerrainTypeView(t).code() == code) return t;
    }
    return nullptr;
}

}  // namespace tarnvale::literal
