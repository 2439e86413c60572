// The owner engine: the three stages that both settlement operations run on
// their cities, under the stage "Assigning Owners" -- define the land
// masses, refine them to one per player, position the cities -- with the
// reports that announce each of them.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/OperationContext.h"
#include "vocabulary/TerrainGrid.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/CityRecords.h"

namespace tarnvale {

// The engine's stage and its three steps, as reported.
namespace owner_report {
constexpr const char* kStage = "Assigning Owners";
constexpr ReportedStep kDefining{"Defining Land Masses", false};
constexpr ReportedStep kRefining{"Refining Land Masses", false};
constexpr ReportedStep kPositioning{"Positioning Units", false};
}  // namespace owner_report

struct OwnerEngineArgs {
    int32_t cityCount = 0;         // records handed out, from index 0
    int32_t playerCount = 0;       // records in the player array, >= 0
    bool flagFirstCities = false;  // set isFirstCity on each player's first city
    bool markCities = false;       // run the marking step
    int32_t markCount = 0;         // cities to mark (see PositionArgs)
    bool clusterCities = false;    // nearest cities first / whole shares at once
    // The units operation names the stage again before refining and before
    // positioning; the owner-assignment operation names it once.
    bool stageAtEveryStep = false;
};

// Reports stage "Assigning Owners", value 0, step "Defining Land Masses",
// defines the land masses of `sites` on `map`; value 333, step "Refining
// Land Masses", refines them; value 667, step "Positioning Units", hands out
// `records` (stage restated before each value when asked). Draws from and
// reports to what `context` holds; the terrain is classified by its rules as
// they stand after the first report. The land masses and their grid live only
// for this call.
void RunOwnerEngine(const OperationContext& context, const MapView& map, const std::vector<CitySite>& sites,
                    const PlayerRecord* players, const OwnerEngineArgs& args, UnitRecord* records);

}  // namespace tarnvale
