// What the two settlement operations report: their titles, stages and steps,
// in order. A full run reports every step of its table; the units operation
// stops after its first step when it has no city types or no cities to
// place, and the owner-assignment operation reports nothing without cities.
#pragma once

#include "vocabulary/ProgressReport.h"
#include "ownership/OwnerEngine.h"

namespace tarnvale {

namespace units_report {
constexpr const char* kTitle = "Placing Units and Mines";
constexpr const char* kPlacingStage = "Placing Cities";
constexpr const char* kCleanUpStage = "Clean Up";

constexpr ReportedStep kOpening{"", false};
constexpr ReportedStep kCityTypes{"Determining City Types", true};
constexpr ReportedStep kCleanUp{"", false};  // under the stage kCleanUpStage

constexpr ReportedStep kSteps[] = {kOpening, kCityTypes, owner_report::kDefining, owner_report::kRefining,
                                   owner_report::kPositioning, kCleanUp};
}  // namespace units_report

namespace assign_report {
constexpr const char* kTitle = "Assigning Cities";

constexpr ReportedStep kOpening{"", false};
constexpr ReportedStep kCleanUp{"Clean Up", false};  // the stage stays the owner engine's

constexpr ReportedStep kSteps[] = {kOpening, owner_report::kDefining, owner_report::kRefining,
                                   owner_report::kPositioning, kCleanUp};
}  // namespace assign_report

}  // namespace tarnvale
