// Loops that go on until they find something must end on every input: each
// of these cases looped without end, or for minutes on end, before its bound.
#include <gtest/gtest.h>

#include <vector>

#include "boundary/LibraryRandom.h"
#include "ownership/PositionUnits.h"
#include "settlement/CityPlacement.h"
#include "settlement_fixtures.h"

namespace tarnvale {
namespace {


std::vector<UnitRecord> Cities(int32_t n, int32_t owner, uint8_t marked) {
    std::vector<UnitRecord> r(static_cast<size_t>(n), UnitRecord{});
    for (UnitRecord& u : r) {
        u.owner = owner;
        u.marked = marked;
        u.size = 10;
        u.entryId = 7;
    }
    return r;
}

PositionArgs PassByPass(int32_t cities, int32_t players) {
    PositionArgs a;
    a.cityCount = cities;
    a.playerCount = players;
    a.width = 16;
    a.height = 16;
    return a;
}

// The pass-by-pass picks draw again while the city drawn has an owner; the
// marking step while the city drawn is marked. With records that arrive
// owned or marked (the drivers never pass such records) no draw could ever
// succeed; now the picks stop once every record without an owner has one,
// and the marking step marks at most the records left unmarked.
TEST(HardeningBounds, PicksAndMarkingEndOnRecordsAlreadyTaken) {
    const std::vector<PlayerRecord> players(3, PlayerRecord{0, {}, 5, {}});
    fixture::SeedBoth(41);

    std::vector<UnitRecord> owned = Cities(6, 2, 0);
    std::vector<const LandMass*> none;
    PositionUnits(LibraryRandom(), none, PassByPass(6, 3), players.data(), owned.data());
    for (const UnitRecord& u : owned) EXPECT_EQ(u.owner, 2);  // nothing to give

    std::vector<UnitRecord> mixed = Cities(6, 2, 0);
    mixed[1].owner = kNoOwner;
    mixed[4].owner = kNoOwner;
    PositionUnits(LibraryRandom(), none, PassByPass(6, 3), players.data(), mixed.data());
    // Pass 0: players 0 and 1 take the two free cities as first cities, and
    // the hand-out ends there.
    EXPECT_EQ(mixed[1].owner + mixed[4].owner, 0 + 1);
    EXPECT_NE(mixed[1].owner, mixed[4].owner);
    for (int i : {1, 4}) EXPECT_TRUE(mixed[i].size == 100 && mixed[i].entryId == kNoEntry) << i;
    for (int i : {0, 2, 3, 5}) EXPECT_EQ(mixed[i].owner, 2) << i;

    for (const int32_t markCount : {0, 3, 6, 99}) {
        std::vector<UnitRecord> marked = Cities(6, kNoOwner, 1);
        marked[5].marked = 0;
        PositionArgs a = PassByPass(6, 0);
        a.markCities = true;
        a.markCount = markCount;
        PositionUnits(LibraryRandom(), none, a, players.data(), marked.data());
        for (const UnitRecord& u : marked) EXPECT_EQ(u.marked, 1) << markCount;  // the one left is marked
    }
}

// A map of border squares but for the one sea square the walk starts from:
// on 2003 x 2000 squares a diagonal visits every square once per lap, and a
// budget of 32046 water squares would take that many laps of four million
// squares. The walk goes round once, sees that a lap costs one unit, and
// ends where the last lap would: on the start square.
TEST(HardeningBounds, SeaWalkRoundAMapOfBorderEndsAfterALap) {
    MapHolder map(2003, 2000, 'E');
    map.Set(1000, 999, 'S');
    const SquareRecord end = SeaWalk(map.View(), SquareRecord{1000, 999}, 2);
    EXPECT_EQ(end.x, 1000);
    EXPECT_EQ(end.y, 999);
}

}  // namespace
}  // namespace tarnvale
