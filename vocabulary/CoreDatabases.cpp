/*
 * Stores terrain categories by code and checks that the required codes are present, which makes
 * sense only after the table has been filled.
 */
#include "vocabulary/CoreDatabases.h"

namespace tarnvale {

const uint16_t kRequiredTerrainCodes[11] = {'C', 'D', 'P', 'N', 'h', 'M', 'K', 'r', 'f', 'S', 's'};

// One slot per 16-bit code, so lookups need no range check.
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

}  // namespace tarnvale
