// The views of host memory on their own: lookups and reads of databases laid
// out as the host lays them out, junk in every byte the library must not read.
#include <gtest/gtest.h>

#include <cstring>

#include "HostKit.h"
#include "boundary/host/HostDatabases.h"
#include "boundary/host/HostViews.h"
#include "literal/LiteralTerrainLookup.h"

namespace hostkit {
namespace {

using tarnvale::literal::FindTerrainType;
using tarnvale::host::HostDatabaseReader;
using tarnvale::host::TerrainTypeView;

int32_t CategoryFound(const void* db, uint16_t code) {
    const void* t = FindTerrainType(db, code);
    return t ? TerrainTypeView(static_cast<const unsigned char*>(t)).category() : -1;
}

TEST(FindTerrainType, TheFirstTypeWithTheCodeWins) {
    HostDatabases db({}, {{'C', 2}, {'S', 0}, {'C', 7}, {0x0143, 9}, {'E', 1}});
    struct Case {
        uint16_t code;
        int32_t category;  // -1: not found
    } cases[] = {
        {'C', 2},     // the earlier of two C types
        {'S', 0},
        {0x0143, 9},  // the high byte is part of the code
        {'E', 1},
        {'s', -1},
        {0xFFFF, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CategoryFound(db.terrainDatabase(), c.code), c.category) << c.code;
}

TEST(FindTerrainType, EmptyAndNullDatabasesFindNothing) {
    HostDatabases nullBegin({}, {}, true);
    HostDatabases beginIsEnd({}, {}, false);
    EXPECT_EQ(FindTerrainType(nullBegin.terrainDatabase(), 'C'), nullptr);
    EXPECT_EQ(FindTerrainType(beginIsEnd.terrainDatabase(), 'C'), nullptr);
    EXPECT_EQ(FindTerrainType(nullptr, 'C'), nullptr);
}

TEST(HostDatabaseReader, ReadsCityTypesInOrderWithTheirEntries) {
    std::vector<UnitTypeDef> units = {
        {0x0101, 0, {0x0AAA}},               // not a city: 0xCC on both sides of its flag byte
        {0x0202, 1, {}},                     // a city type, empty list in place
        {0x0303, 0x80, {0x31, 0x32, 0x33}},  // any nonzero flag byte
        {0x0404, 0xFF, {}, true},            // empty list with a null begin and a junk end
        {0xFFFE, 2, {0xFFFF}},
    };
    HostDatabases db(units, {});
    const std::vector<uint8_t> before = db.Snapshot();
    const std::vector<tarnvale::CityType> types = HostDatabaseReader().ReadCityTypes(db.unitDatabase());
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].id, 0x0202);
    EXPECT_TRUE(types[0].entryIds.empty());
    EXPECT_EQ(types[1].id, 0x0303);
    EXPECT_EQ(types[1].entryIds, (std::vector<uint16_t>{0x31, 0x32, 0x33}));
    EXPECT_EQ(types[2].id, 0x0404);
    EXPECT_TRUE(types[2].entryIds.empty());
    EXPECT_EQ(types[3].id, 0xFFFE);
    EXPECT_EQ(types[3].entryIds, (std::vector<uint16_t>{0xFFFF}));
    EXPECT_EQ(db.Snapshot(), before);

    EXPECT_TRUE(HostDatabaseReader().ReadCityTypes(nullptr).empty());
    HostDatabases none({}, {});
    EXPECT_TRUE(HostDatabaseReader().ReadCityTypes(none.unitDatabase()).empty());
}

TEST(HostDatabaseReader, TerrainTableAgreesWithFindTerrainType) {
    HostDatabases db({}, {{'h', 5}, {'C', 3}, {'h', 2}, {'S', 0}, {'M', -4}});
    const tarnvale::TerrainTable table = HostDatabaseReader().ReadTerrain(db.terrainDatabase());
    for (uint16_t code : {uint16_t('h'), uint16_t('C'), uint16_t('S'), uint16_t('M'), uint16_t('x')}) {
        const bool found = FindTerrainType(db.terrainDatabase(), code) != nullptr;
        EXPECT_EQ(table.Knows(code), found) << code;
        if (found) {
            EXPECT_EQ(table.Category(code), CategoryFound(db.terrainDatabase(), code)) << code;
        }
    }
    EXPECT_EQ(table.Category('h'), 5);
    EXPECT_FALSE(HostDatabaseReader().ReadTerrain(nullptr).Knows('C'));
}

}  // namespace
}  // namespace hostkit
