// The three records that carry a city through the settlement operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vocabulary/MapLocation.h"

namespace tarnvale {

// The library's record of one city: the owner engine's working record and the
// element of the `units` list. 40 bytes, little-endian, offsets are format.
struct UnitRecord {
    int32_t owner;        //  0: player index from 0, -1 = no owner
    int32_t unitTypeId;   //  4: 16-bit id of the city's unit type, zero-extended
    int32_t x;            //  8: column, 0 <= x < width
    int32_t y;            // 12: row, 0 <= y < height
    uint8_t marked;       // 16: 1 on cities chosen by the marking step
    uint8_t isFirstCity;  // 17: 1 on a player's first city
    uint8_t padding[2];   // 18: never written to the host
    int32_t size;         // 20: the city's size, >= 1 when placed here
    int32_t entryId;      // 24: 16-bit id of an entry of the type, 0xFFFF = none
    int32_t reservedA;    // 28: -1 in every record the library makes
    int32_t hostId;       // 32: the host's id (-1 in placed cities)
    int32_t reservedB;    // 36: 3 in every record the library makes
};
static_assert(sizeof(UnitRecord) == 40, "UnitRecord is 40 bytes");
static_assert(offsetof(UnitRecord, marked) == 16 && offsetof(UnitRecord, isFirstCity) == 17 &&
                  offsetof(UnitRecord, size) == 20 && offsetof(UnitRecord, entryId) == 24 &&
                  offsetof(UnitRecord, reservedA) == 28 && offsetof(UnitRecord, hostId) == 32 &&
                  offsetof(UnitRecord, reservedB) == 36,
              "UnitRecord offsets");

constexpr int32_t kNoOwner = -1;
constexpr int32_t kNoEntry = 0xFFFF;

// The host's record of a city on its map; 32 bytes, read and written in place
// by AssignOwnersToCities.
struct CityRecord {
    int32_t hostId;       //  0 in:  carried into UnitRecord.hostId
    int32_t unitTypeId;   //  4 in:  carried, not used by the owner engine
    int32_t x;            //  8 in:  column of the city's square
    int32_t y;            // 12 in:  row of the city's square
    int32_t owner;        // 16 out: player index or -1; the incoming value is ignored
    uint8_t isFirstCity;  // 20 in/out: 1 asks for a preset first city
    uint8_t marked;       // 21 in:  copied into UnitRecord.marked, never written back
    uint8_t padding[2];   // 22: never read or written
    int32_t size;         // 24 in/out: the city's size
    int32_t entryId;      // 28 in/out: entry id or 0xFFFF
};
static_assert(sizeof(CityRecord) == 32, "CityRecord is 32 bytes");
static_assert(offsetof(CityRecord, owner) == 16 && offsetof(CityRecord, isFirstCity) == 20 &&
                  offsetof(CityRecord, marked) == 21 && offsetof(CityRecord, size) == 24 &&
                  offsetof(CityRecord, entryId) == 28,
              "CityRecord offsets");

// What the land-mass and owner stages read of a city. Only cities standing on
// the map get a site. The square is kept at full width, so maps of more than
// 65535 columns or rows are measured correctly; on smaller maps it is the
// same square as the low 16 bits of the record's x and y.
struct CitySite {
    int32_t x;          // column, 0 .. width - 1
    int32_t y;          // row, 0 .. height - 1
    int32_t size;       // the city's size (any int32)
    int32_t cityIndex;  // index in the UnitRecord array, >= 0
};

}  // namespace tarnvale
