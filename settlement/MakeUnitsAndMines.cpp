// The units-and-mines operation.
//
// Title and empty labels first; then, when there are city types and cities
// to place: placement ("Placing Cities"), the three stages of the owner
// engine ("Assigning Owners": defining, refining, positioning), the cities
// appended to the units list, the capture-the-flag spawns and the king-of-
// the-hill region when asked, and "Clean Up". It makes no mines and no roads.
#include "settlement/MakeUnitsAndMines.h"

#include <algorithm>

#include "ownership/OwnerEngine.h"
#include "settlement/CityPlacement.h"
#include "settlement/SettlementSteps.h"
#include "settlement/SpecialSquares.h"

namespace tarnvale {

void MakeUnitsAndMinesOperation(const OperationContext& context, TerrainGrid grid, const UnitsArgs& args,
                                const PlayerRecord* players, const SettlementLists& lists) {
    if (!UsableMapSize(args.width, args.height)) return;
    const MapView map{grid, args.width, args.height, FlagSet(args.wrapX), FlagSet(args.wrapY)};
    const Progress& progress = context.progress();
    RandomSource& rng = context.random();
    const int32_t playerCount = std::max(args.playerCount, 0);

    namespace report = units_report;
    progress.Title(report::kTitle);
    progress.Stage("");
    progress.Value(0);
    progress.Step(report::kOpening.text);
    if (args.cityCount <= 0) return;
    const std::vector<CityType> cityTypes = context.rules().CityTypes();
    if (cityTypes.empty()) return;

    // Records grow as cities are placed; no more cities fit than squares.
    std::vector<UnitRecord> records;
    records.reserve(static_cast<size_t>(std::min<int64_t>({args.cityCount, map.Area(), int64_t{1} << 20})));
    CitySquares citySquares(map.width, map.height);

    progress.Stage(report::kPlacingStage);
    progress.Value(0);
    progress.Step(report::kCityTypes.text);
    PlacementArgs placement;
    placement.cityCount = args.cityCount;
    placement.citySize = args.citySize;
    placement.citySizeSpread = args.citySizeSpread;
    placement.entryChance = args.entryChance;
    const int32_t placedCount = PlaceCities(rng, map, placement, cityTypes, progress, records, citySquares);

    {
        std::vector<CitySite> sites;
        sites.reserve(records.size());
        for (int32_t i = 0; i < placedCount; ++i) {
            sites.push_back(CitySite{records[i].x, records[i].y, records[i].size, i});
        }
        OwnerEngineArgs engine;
        engine.cityCount = placedCount;
        engine.playerCount = playerCount;
        engine.flagFirstCities = FlagSet(args.flagFirstCities);
        engine.markCities = FlagSet(args.markCities);
        engine.markCount = args.markCount;
        engine.clusterCities = FlagSet(args.clusterCities);
        engine.stageAtEveryStep = true;
        RunOwnerEngine(context, map, sites, players, engine, records.data());
    }

    lists.units.insert(lists.units.end(), records.begin(), records.end());
    if (FlagSet(args.makeCtfSpawns) && args.ctfSpawnCount > 0) {
        MakeCtfSpawns(rng, map, args.ctfSpawnCount, citySquares, lists.ctfSpawns);
    }
    if (FlagSet(args.makeKothRegion)) {
        MakeKothRegion(rng, map, args.kothSquareCount, lists.kothRegion);
    }

    progress.Stage(report::kCleanUpStage);
    progress.Value(1000);
    progress.Step(report::kCleanUp.text);
}

}  // namespace tarnvale
