// The owner engine's run.
//
// Defining gives every square its land mass and every city on land its land
// mass; refining chooses one land mass per player when enough of them hold
// enough cities; positioning hands the cities to the players (by the chosen
// land masses, or without them), flags first cities and marks cities.
#include "ownership/OwnerEngine.h"

#include "ownership/DefineLandMasses.h"
#include "ownership/PositionUnits.h"
#include "ownership/RefineLandMasses.h"

namespace tarnvale {

namespace {

void AnnounceStep(const Progress& progress, bool withStage, int32_t value, const ReportedStep& step) {
    if (withStage) progress.Stage(owner_report::kStage);
    progress.Value(value);
    progress.Step(step.text);
}

}  // namespace

void RunOwnerEngine(const OperationContext& context, const MapView& map, const std::vector<CitySite>& sites,
                    const PlayerRecord* players, const OwnerEngineArgs& args, UnitRecord* records) {
    const Progress& progress = context.progress();
    RandomSource& rng = context.random();
    LandMassTable landMasses;

    // Only the land masses are read after the definition, so none of the
    // engine's stages keeps the number of every square.
    AnnounceStep(progress, true, 0, owner_report::kDefining);
    DefineLandMassTable(landMasses, sites, map, context.rules().Terrain(), context.forms());

    AnnounceStep(progress, args.stageAtEveryStep, 333, owner_report::kRefining);
    std::vector<const LandMass*> chosen;
    RefineLandMasses(rng, chosen, landMasses, args.playerCount, players, map.width, map.height, map.wrapX, map.wrapY);

    AnnounceStep(progress, args.stageAtEveryStep, 667, owner_report::kPositioning);
    PositionArgs position;
    position.cityCount = args.cityCount;
    position.playerCount = args.playerCount;
    position.flagFirstCities = args.flagFirstCities;
    position.markCities = args.markCities;
    position.markCount = args.markCount;
    position.clusterCities = args.clusterCities;
    position.width = map.width;
    position.height = map.height;
    position.wrapX = map.wrapX;
    position.wrapY = map.wrapY;
    PositionUnits(rng, chosen, position, players, records);
}

}  // namespace tarnvale
