// The owner-assignment operation.
//
// Converts the host's cities into unit records and sites, runs the three
// stages of the owner engine under the stage "Assigning Owners", and writes
// owner, isFirstCity, size and entryId of every city back into the host's
// array; nothing else of it, and no result list, is touched. A host city
// whose x or y lies off the map is never looked up on the map: it belongs to
// no land mass, and the hand-outs that do not go by land mass still use it.
#include "settlement/AssignOwnersToCities.h"

#include <algorithm>

#include "ownership/OwnerEngine.h"
#include "settlement/SettlementSteps.h"

namespace tarnvale {

void AssignOwnersToCitiesOperation(const OperationContext& context, TerrainGrid grid, const AssignArgs& args,
                                   CityRecord* hostCities, const PlayerRecord* players) {
    if (!UsableMapSize(args.width, args.height)) return;
    if (args.cityCount <= 0) return;
    const MapView map{grid, args.width, args.height, FlagSet(args.wrapX), FlagSet(args.wrapY)};
    const Progress& progress = context.progress();
    const int32_t cityCount = args.cityCount;
    const int32_t playerCount = std::max(args.playerCount, 0);

    namespace report = assign_report;
    progress.Title(report::kTitle);
    progress.Stage("");
    progress.Value(0);
    progress.Step(report::kOpening.text);

    std::vector<UnitRecord> records(static_cast<size_t>(cityCount));
    std::vector<CitySite> sites;
    sites.reserve(records.size());
    for (int32_t i = 0; i < cityCount; ++i) {
        const CityRecord& h = hostCities[i];
        UnitRecord& r = records[i];
        r = UnitRecord{};
        r.owner = kNoOwner;
        r.unitTypeId = h.unitTypeId;
        r.x = h.x;
        r.y = h.y;
        r.size = h.size;
        r.entryId = h.entryId;
        r.hostId = h.hostId;
        r.marked = h.marked;
        r.isFirstCity = h.isFirstCity;
        r.reservedA = -1;
        r.reservedB = 3;
        const bool onMap = h.x >= 0 && h.x < map.width && h.y >= 0 && h.y < map.height;
        if (onMap) sites.push_back(CitySite{h.x, h.y, h.size, i});
    }

    OwnerEngineArgs engine;
    engine.cityCount = cityCount;
    engine.playerCount = playerCount;
    engine.flagFirstCities = FlagSet(args.flagFirstCities);
    engine.markCities = false;  // the host's marks stay as they are
    engine.markCount = 0;
    engine.clusterCities = FlagSet(args.clusterCities);
    engine.stageAtEveryStep = false;
    RunOwnerEngine(context, map, sites, players, engine, records.data());

    for (int32_t i = 0; i < cityCount; ++i) {
        CityRecord& h = hostCities[i];
        h.owner = records[i].owner;
        h.isFirstCity = records[i].isFirstCity;
        h.size = records[i].size;
        h.entryId = records[i].entryId;
    }

    progress.Step(report::kCleanUp.text);
    progress.Value(1000);
}

}  // namespace tarnvale
