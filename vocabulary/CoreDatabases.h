// The host's rules as the core sees them.
//
// The host's unit and terrain databases are host objects read in place; the
// stages never touch their memory. The boundary reads the current databases
// through a DatabaseReader into the two plain forms below: the city types in database order, and a table from terrain
// code to category in which the earliest terrain type of a code wins (the
// same answer as a linear search from the front).
#pragma once

#include <cstdint>
#include <vector>

namespace tarnvale {

// A unit type whose city flag is set.
struct CityType {
    uint16_t id;                     // the type's 16-bit id
    std::vector<uint16_t> entryIds;  // ids of its entry list, in order (may be empty)
};

// Terrain code -> category, for every 16-bit code.
class TerrainTable {
public:
    TerrainTable();

    // Records a terrain type; a code already known keeps its first category.
    void Add(uint16_t code, int32_t category);

    bool Knows(uint16_t code) const { return known_[code] != 0; }

    // The category of a code; a code that no terrain type carries counts as
    // category 0 (not land), like the map's border code.
    int32_t Category(uint16_t code) const { return category_[code]; }

    // Categories 0, 1 and 5 are not land; every other category is.
    static bool IsLandCategory(int32_t category) {
        return category != 0 && category != 1 && category != 5;
    }

private:
    std::vector<int32_t> category_;
    std::vector<uint8_t> known_;
};

// The eleven codes the terrain database must know (all the map maker writes
// apart from its border code), in the order they are checked.
extern const uint16_t kRequiredTerrainCodes[11];

// The answer of SetDatabases: 0, or 25 when a required code is missing.
constexpr int32_t kMissingTerrainCode = 25;
int32_t CheckRequiredTerrainCodes(const TerrainTable& terrain);

// Reads the host's database objects. The exports install the reader of the
// host's memory layout; native hosts (tests, the world tool) install one for
// their own objects.
class DatabaseReader {
public:
    virtual ~DatabaseReader() = default;
    // The unit types whose city flag is set, in database order.
    virtual std::vector<CityType> ReadCityTypes(const void* unitDatabase) const = 0;
    virtual TerrainTable ReadTerrain(const void* terrainDatabase) const = 0;
};

}  // namespace tarnvale
