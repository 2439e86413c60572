// Owner positioning.
//
// Records whose isFirstCity is set on entry are preset first cities; when any
// exist, first cities are always flagged. One of three hand-outs runs:
//   - by land mass (land masses were chosen and no preset exists): each
//     player taking part draws one chosen land mass and takes its quota from
//     it, at random, or, with clustering, a random centre city and its
//     nearest neighbours (ties in ascending city index);
//   - pass by pass (no clustering): in pass r every player taking part whose
//     quota is above r takes one random unowned city, presets first; the
//     first pass gives the first cities; it ends when a pass gives nothing or
//     every city has an owner;
//   - player by player (clustering): players in random order take a first
//     city (a preset when any is left) and then quota - 1 further free cities.
// Then, when asked, the marking step marks a number of distinct random cities.
//
// Removals "at a random position of a list" go through PickList, which keeps
// the positions of an array with erasures at logarithmic cost; the pass-by-
// pass hand-out keeps only the players still under quota, so a pass costs
// time in proportion to the cities it gives.
#include "ownership/PositionUnits.h"

#include <algorithm>

#include "vocabulary/RandomSource.h"
#include "ownership/PickList.h"

namespace tarnvale {

namespace {

constexpr int32_t kFirstCitySize = 100;  // size of a first city (unless presets keep theirs)

bool TakesPart(const PlayerRecord& p) { return p.excluded == 0; }

// The writes a city gets when it becomes player p's first city.
void MakeFirstCity(UnitRecord& r, int32_t p, bool flagFirstCities, bool keepSize) {
    r.owner = p;
    if (flagFirstCities) r.isFirstCity = 1;
    if (!keepSize) r.size = kFirstCitySize;
    r.entryId = kNoEntry;
}

uint32_t Draw(RandomSource& rng, int64_t n) { return rng.Random(static_cast<uint32_t>(n)); }

void HandOutByLandMass(RandomSource& rng, std::vector<const LandMass*>& chosen, const PositionArgs& a, const PlayerRecord* players,
                       UnitRecord* records, bool flagFirstCities) {
    std::vector<int32_t> positions(chosen.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int32_t>(i);
    PickList remaining(std::move(positions));
    std::vector<uint8_t> drawn(chosen.size(), 0);

    for (int32_t p = 0; p < a.playerCount; ++p) {
        if (!TakesPart(players[p])) continue;
        if (remaining.empty()) break;  // more players than land masses: not reached after refinement
        const size_t at = static_cast<size_t>(remaining.TakeAt(Draw(rng, remaining.size())));
        drawn[at] = 1;
        const LandMass& mass = *chosen[at];
        const int32_t quota = players[p].cityQuota;
        const std::vector<CitySite>& cities = mass.cities;

        if (!a.clusterCities) {
            if (quota <= 0) continue;
            std::vector<int32_t> indices(cities.size());
            for (size_t i = 0; i < cities.size(); ++i) indices[i] = cities[i].cityIndex;
            PickList work(std::move(indices));
            for (int32_t k = 0; k < quota && !work.empty(); ++k) {
                UnitRecord& r = records[work.TakeAt(Draw(rng, work.size()))];
                if (k == 0) MakeFirstCity(r, p, flagFirstCities, false);
                else r.owner = p;
            }
            continue;
        }

        // Clustered: a random centre city, then the nearest first; equal
        // distances keep the list order, which is ascending city index.
        if (cities.empty()) continue;  // no centre to draw: no city
        const CitySite& centre = cities[Draw(rng, static_cast<int64_t>(cities.size()))];
        const CityDistanceOrder order{centre.x, centre.y, a.width, a.height, a.wrapX, a.wrapY};
        if (quota <= 0) continue;
        struct Ranked {
            int32_t distance;
            int32_t position;
        };
        std::vector<Ranked> ranked(cities.size());
        for (size_t i = 0; i < cities.size(); ++i) {
            ranked[i] = Ranked{order.DistanceOf(cities[i]), static_cast<int32_t>(i)};
        }
        const size_t take = std::min(static_cast<size_t>(quota), ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(take), ranked.end(),
                          [](const Ranked& x, const Ranked& y) {
                              return x.distance != y.distance ? x.distance < y.distance : x.position < y.position;
                          });
        for (size_t k = 0; k < take; ++k) {
            UnitRecord& r = records[cities[static_cast<size_t>(ranked[k].position)].cityIndex];
            if (k == 0) MakeFirstCity(r, p, flagFirstCities, false);
            else r.owner = p;
        }
    }

    // The land masses drawn leave the list; the others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (!drawn[i]) chosen[kept++] = chosen[i];
    }
    chosen.resize(kept);
}

void HandOutPassByPass(RandomSource& rng, const PositionArgs& a, const PlayerRecord* players, UnitRecord* records,
                       std::vector<int32_t> presets, bool flagFirstCities) {
    if (a.cityCount <= 0 || a.playerCount <= 0) return;
    const bool keepSize = !presets.empty();
    PickList presetSet(std::move(presets));

    // The players still under quota, in index order.
    std::vector<int32_t> active;
    for (int32_t p = 0; p < a.playerCount; ++p) {
        if (TakesPart(players[p]) && players[p].cityQuota > 0) active.push_back(p);
    }
    // Both drivers hand every record over without an owner, so this is
    // cityCount; counting keeps the picks bounded whatever the records hold.
    int64_t unowned = 0;
    for (int32_t i = 0; i < a.cityCount; ++i) unowned += records[i].owner == kNoOwner;
    if (unowned == 0) return;
    int64_t given = 0;
    for (int64_t r = 0; !active.empty(); ++r) {
        size_t kept = 0;
        for (const int32_t p : active) {
            int32_t pick;
            // Bound: a pick starts only while a record is left without an
            // owner, so each draw of Random(cityCount) finds one with a chance
            // of at least 1 / cityCount; each preset leaves its set when drawn.
            do {
                pick = presetSet.empty() ? static_cast<int32_t>(Draw(rng, a.cityCount))
                                         : presetSet.TakeAt(Draw(rng, presetSet.size()));
            } while (records[pick].owner != kNoOwner);
            if (r == 0) MakeFirstCity(records[pick], p, flagFirstCities, keepSize);
            else records[pick].owner = p;
            if (++given == unowned) return;
            if (players[p].cityQuota > r + 1) active[kept++] = p;
        }
        active.resize(kept);
    }
}

void HandOutPlayerByPlayer(RandomSource& rng, const PositionArgs& a, const PlayerRecord* players, UnitRecord* records,
                           bool flagFirstCities) {
    std::vector<int32_t> presetIndices, freeIndices;
    for (int32_t i = 0; i < a.cityCount; ++i) (records[i].isFirstCity ? presetIndices : freeIndices).push_back(i);
    PickList presetList(std::move(presetIndices));
    PickList freeList(std::move(freeIndices));

    std::vector<int32_t> taking;
    for (int32_t p = 0; p < a.playerCount; ++p) {
        if (TakesPart(players[p])) taking.push_back(p);
    }
    PickList playerSet(std::move(taking));
    while (!playerSet.empty()) {
        const int32_t p = playerSet.TakeAt(Draw(rng, playerSet.size()));
        PickList& source = presetList.empty() ? freeList : presetList;
        if (source.empty()) continue;  // no city left for this player
        MakeFirstCity(records[source.TakeAt(Draw(rng, source.size()))], p, flagFirstCities, false);
        for (int64_t k = 1; k < players[p].cityQuota && !freeList.empty(); ++k) {
            records[freeList.TakeAt(Draw(rng, freeList.size()))].owner = p;
        }
    }
}

void MarkCities(RandomSource& rng, const PositionArgs& a, UnitRecord* records) {
    if (!a.markCities || a.cityCount <= 0) return;
    int64_t k = a.markCount;
    if (a.markCount == 0 || a.markCount > a.cityCount) k = int64_t{Draw(rng, a.cityCount)} + 1;
    // Both drivers hand every record over unmarked, so k is at most the
    // unmarked records; the limit keeps the loop bounded whatever they hold.
    int64_t unmarked = 0;
    for (int32_t i = 0; i < a.cityCount; ++i) unmarked += records[i].marked == 0;
    if (k > unmarked) k = unmarked;
    // Bound: k <= the unmarked records, so each draw finds one of those left
    // with a chance of at least 1 / cityCount.
    for (int64_t marked = 0; marked < k;) {
        UnitRecord& r = records[Draw(rng, a.cityCount)];
        if (r.marked == 0) {
            r.marked = 1;
            ++marked;
        }
    }
}

}  // namespace

void PositionUnits(RandomSource& rng, std::vector<const LandMass*>& chosen, const PositionArgs& args, const PlayerRecord* players,
                   UnitRecord* unitRecords) {
    PositionArgs a = args;
    if (a.cityCount < 0) a.cityCount = 0;
    if (a.playerCount < 0) a.playerCount = 0;

    std::vector<int32_t> presets;
    for (int32_t i = 0; i < a.cityCount; ++i) {
        if (unitRecords[i].isFirstCity) presets.push_back(i);
    }
    const bool flagFirstCities = a.flagFirstCities || !presets.empty();

    if (!chosen.empty() && presets.empty()) {
        HandOutByLandMass(rng, chosen, a, players, unitRecords, flagFirstCities);
    } else if (!a.clusterCities) {
        HandOutPassByPass(rng, a, players, unitRecords, std::move(presets), flagFirstCities);
    } else {
        HandOutPlayerByPlayer(rng, a, players, unitRecords, flagFirstCities);
    }
    MarkCities(rng, a, unitRecords);
}

}  // namespace tarnvale
