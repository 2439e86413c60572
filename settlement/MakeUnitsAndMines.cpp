// The units-and-mines operation.
//
// Title and empty labels first; then, when there are city types and cities
// to place: placement ("Placing Cities"), the three stages of the owner
// engine ("Assigning Owners": defining, refining, positioning), the cities
// appended to the units list, the capture-the-flag spawns and the king-of-
// the-hill region when asked, and "Clean Up". It makes no mines and no roads.
#include "settlement/MakeUnitsAndMines.h"

#include <algorithm>

#include "ownership/DefineLandMasses.h"
#include "ownership/PositionUnits.h"
#include "ownership/RefineLandMasses.h"
#include "settlement/CityPlacement.h"
#include "settlement/SpecialSquares.h"

namespace tarnvale {

void MakeUnitsAndMinesOperation(const OperationContext& context, TerrainGrid grid, const UnitsArgs& args,
                                const PlayerRecord* players, const SettlementLists& lists) {
    if (!UsableMapSize(args.width, args.height)) return;
    const MapView map{grid, args.width, args.height, FlagSet(args.wrapX), FlagSet(args.wrapY)};
    const Progress& progress = context.progress();
    RandomSource& rng = context.random();
    const int32_t playerCount = std::max(args.playerCount, 0);

    progress.Title("Placing Units and Mines");
    progress.Stage("");
    progress.Value(0);
    progress.Step("");
    if (args.cityCount <= 0) return;
    const std::vector<CityType> cityTypes = context.rules().CityTypes();
    if (cityTypes.empty()) return;

    // Records grow as cities are placed; no more cities fit than squares.
    std::vector<UnitRecord> records;
    records.reserve(static_cast<size_t>(std::min<int64_t>({args.cityCount, map.Area(), int64_t{1} << 20})));
    CitySquares citySquares(map.width, map.height);

    progress.Stage("Placing Cities");
    progress.Value(0);
    progress.Step("Determining City Types");
    PlacementArgs placement;
    placement.cityCount = args.cityCount;
    placement.citySize = args.citySize;
    placement.citySizeSpread = args.citySizeSpread;
    placement.entryChance = args.entryChance;
    const int32_t placedCount = PlaceCities(rng, map, placement, cityTypes, progress, records, citySquares);

    {
        LandMassTable landMasses;
        LandMassGrid landMassGrid(map.width, map.height);
        std::vector<CitySite> sites;
        sites.reserve(records.size());
        for (int32_t i = 0; i < placedCount; ++i) {
            sites.push_back(CitySite{records[i].x, records[i].y, records[i].size, i});
        }

        progress.Stage("Assigning Owners");
        progress.Value(0);
        progress.Step("Defining Land Masses");
        DefineLandMasses(landMasses, landMassGrid, sites, map, context.rules().Terrain());

        progress.Stage("Assigning Owners");
        progress.Value(333);
        progress.Step("Refining Land Masses");
        std::vector<const LandMass*> chosen;
        RefineLandMasses(rng, chosen, landMasses, playerCount, players, map.width, map.height, map.wrapX, map.wrapY);

        progress.Stage("Assigning Owners");
        progress.Value(667);
        progress.Step("Positioning Units");
        PositionArgs position;
        position.cityCount = placedCount;
        position.playerCount = playerCount;
        position.flagFirstCities = FlagSet(args.flagFirstCities);
        position.markCities = FlagSet(args.markCities);
        position.markCount = args.markCount;
        position.clusterCities = FlagSet(args.clusterCities);
        position.width = map.width;
        position.height = map.height;
        position.wrapX = map.wrapX;
        position.wrapY = map.wrapY;
        PositionUnits(rng, chosen, position, players, records.data());
    }  // the land masses and their grid are released here

    lists.units.insert(lists.units.end(), records.begin(), records.end());
    if (FlagSet(args.makeCtfSpawns) && args.ctfSpawnCount > 0) {
        MakeCtfSpawns(rng, map, args.ctfSpawnCount, citySquares, lists.ctfSpawns);
    }
    if (FlagSet(args.makeKothRegion)) {
        MakeKothRegion(rng, map, args.kothSquareCount, lists.kothRegion);
    }

    progress.Stage("Clean Up");
    progress.Value(1000);
    progress.Step("");
}

}  // namespace tarnvale
