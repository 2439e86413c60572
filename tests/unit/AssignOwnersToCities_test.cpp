// The owner-assignment operation end to end on a small drawn map: its
// progress, its early return, what it writes back into the host's cities,
// and cities that stand off the map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "settlement/AssignOwnersToCities.h"
#include "settlement/SettlementSteps.h"
#include "settlement_fixtures.h"
#include "support/VectorRunner.h"

namespace tarnvale {
namespace {

using testing::ProgressEvent;
using testing::RecordedProgress;
using testing::RecordingReporter;
using fixture::ExpectStepsOfTable;
using fixture::LandMap;
using fixture::Players;
using fixture::Text;
using fixture::Value;

AssignArgs Assign(int32_t width, int32_t height, int32_t cityCount, int32_t playerCount) {
    AssignArgs a;
    a.width = width;
    a.height = height;
    a.cityCount = cityCount;
    a.playerCount = playerCount;
    return a;
}

CityRecord HostCity(int32_t x, int32_t y, int32_t hostId) {
    CityRecord c;
    std::memset(&c, 0xA5, sizeof c);
    c.hostId = hostId;
    c.unitTypeId = 30;
    c.x = x;
    c.y = y;
    c.owner = 2;
    c.isFirstCity = 0;
    c.marked = 1;
    c.size = 12;
    c.entryId = 2;
    return c;
}

TEST(AssignOwnersToCities, ProgressEarlyReturnAndWriteBack) {
    MapHolder map = LandMap();
    const std::vector<PlayerRecord> players = Players({1});
    std::vector<CityRecord> cities = {HostCity(3, 2, 100), HostCity(9, 9, 101), HostCity(15, 3, 102)};
    const std::vector<CityRecord> before = cities;

    RecordedProgress().clear();
    fixture::SeedBoth(4);
    AssignOwnersToCitiesOperation(NativeContext(LibraryRandom(), RecordingReporter(), FixedRules({}, fixture::Terrain())), map.grid(), Assign(20, 12, 0, 1), cities.data(), players.data());
    EXPECT_TRUE(RecordedProgress().empty());  // no title either
    EXPECT_EQ(std::memcmp(cities.data(), before.data(), sizeof(CityRecord) * cities.size()), 0);

    AssignOwnersToCitiesOperation(NativeContext(LibraryRandom(), RecordingReporter(), FixedRules({}, fixture::Terrain())), map.grid(), Assign(20, 12, 3, 1), cities.data(), players.data());
    const std::vector<ProgressEvent> want = {
        Text("title", "Assigning Cities"),   Text("stage", ""), Value(0), Text("step", ""),
        Text("stage", "Assigning Owners"),   Value(0),          Text("step", "Defining Land Masses"),
        Value(333),                          Text("step", "Refining Land Masses"),
        Value(667),                          Text("step", "Positioning Units"),
        Text("step", "Clean Up"),            Value(1000)};
    EXPECT_EQ(RecordedProgress(), want);
    ExpectStepsOfTable(RecordedProgress(), assign_report::kSteps);

    int owned = 0;
    for (size_t i = 0; i < cities.size(); ++i) {
        // Only owner, isFirstCity, size and entryId may change.
        CityRecord expectSame = cities[i];
        expectSame.owner = before[i].owner;
        expectSame.isFirstCity = before[i].isFirstCity;
        expectSame.size = before[i].size;
        expectSame.entryId = before[i].entryId;
        EXPECT_EQ(std::memcmp(&expectSame, &before[i], sizeof(CityRecord)), 0) << i;
        owned += cities[i].owner == 0;
        EXPECT_TRUE(cities[i].owner == 0 || cities[i].owner == kNoOwner) << i;  // an incoming 2 never stays
    }
    EXPECT_EQ(owned, 1);
}

TEST(AssignOwnersToCities, CitiesOffTheMapBelongToNoLandMass) {
    // Land squares (2, 2) and (10, 2) only. City 1's x is 65536 + 10: its low
    // 16 bits would put it on the second land square. Off the map it belongs
    // to no land mass, so with two quotas of 1 only one land mass is eligible
    // and the pass-by-pass hand-out, which uses every city, runs instead.
    MapHolder map(16, 6, 'S');
    map.Set(2, 2, 'C');
    map.Set(10, 2, 'C');
    const std::vector<PlayerRecord> players = Players({1, 1});
    std::vector<CityRecord> cities = {HostCity(2, 2, 1), HostCity(65536 + 10, 2, 2), HostCity(-1, -7, 3)};
    RandomSource twin = fixture::SeedBoth(6);
    AssignOwnersToCitiesOperation(NativeContext(LibraryRandom(), nullptr, FixedRules({}, fixture::Terrain())), map.grid(), Assign(16, 6, 3, 2), cities.data(), players.data());
    std::vector<int32_t> want(3, kNoOwner);
    for (int32_t p = 0; p < 2; ++p) {
        uint32_t pick;
        do pick = twin.Random(3);
        while (want[pick] != kNoOwner);
        want[pick] = p;
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cities[i].owner, want[i]) << i;
    EXPECT_EQ(fixture::WordsDrawn(), fixture::WordsDrawn(twin));  // refinement drew nothing
    EXPECT_EQ(cities[1].x, 65536 + 10);
    EXPECT_EQ(cities[2].y, -7);
}

}  // namespace
}  // namespace tarnvale
