// What the map maker reports: its title, stages and steps, in order. A full
// run reports every step of kSteps, the last one only when it makes
// resources; a map it does not work on reports nothing.
#pragma once

#include "vocabulary/ProgressReport.h"

namespace tarnvale {
namespace makemap_report {

constexpr const char* kTitle = "Making A Map With the World Builder";
constexpr const char* kLandStage = "Building Land";        // the first step's stage
constexpr const char* kTerrainStage = "Terrain Building";  // every later step's stage

constexpr ReportedStep kTerrainTypes{"Determining Terrain Types", false};
constexpr ReportedStep kLandMasses{"Building Land Masses", false};  // values count apportioned squares
constexpr ReportedStep kFilling{"Filling Land Masses", false};      // values count filled squares
constexpr ReportedStep kElevation{"Elevated Terrain", true};
constexpr ReportedStep kClimate{"Hot and Cold Terrain", false};
constexpr ReportedStep kResources{"Resources....", false};

constexpr ReportedStep kSteps[] = {kTerrainTypes, kLandMasses, kFilling, kElevation, kClimate, kResources};

// Steps a full run reports.
constexpr int StepCount(bool makeResources) { return makeResources ? 6 : 5; }

}  // namespace makemap_report
}  // namespace tarnvale
