// The report on a world: the figures an organiser judges a world's fairness
// by, the warnings, and the fairness score made from them.
//
// The fairness score is 0..100. Each of its six parts compares one figure
// between the players that take part and are to receive cities (not
// excluded, quota above 0) as the smallest value over the largest, times 100
// (100 when the largest is 0, so equal figures always give 100):
//   cities     cities per city of quota
//   size       total city size per city of quota
//   land       squares of the land mass of the player's first city, shared out
//              between the players whose first cities stand on it
//   room       king moves to the nearest rival first city
//   resources  resources within the radius of the first city
//   near land  land squares within the radius of the first city
// A player without a first city has 0 for the last four. The score is the
// mean of the parts. Parts and score are kept in tenths (rounded down), so
// every target gives the same digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

constexpr int32_t kDefaultRadius = 5;  // squares around a first city that its figures count

struct PlayerFigures {
    bool excluded = false;
    int32_t quota = 0;
    int64_t cities = 0;
    int64_t totalSize = 0;
    int32_t landMass = -1;         // number of the first city's land mass (else of a city's), -1 none
    int64_t landMassSquares = 0;   // squares of that land mass
    int64_t playersOnLandMass = 0; // players taking part whose first city stands on that land mass
    int32_t otherLandMasses = 0;   // further land masses the player's cities stand on
    bool hasFirstCity = false;
    int32_t firstX = 0, firstY = 0;
    int32_t nearestRival = -1;     // king moves to the nearest rival first city, -1 none
    int64_t resourcesNear = 0;     // resources within the radius of the first city
    int64_t landNear = 0;          // land squares within the radius of the first city
};

// One part of the fairness score, in tenths.
struct FairnessPart {
    const char* name;
    int32_t tenths;
};

struct ReportFigures {
    int32_t radius = kDefaultRadius;
    int64_t squares = 0;
    int64_t landSquares = 0;                // squares whose terrain category is land
    std::vector<int64_t> landMassSquares;   // each land mass's squares, largest first
    int64_t cities = 0;
    int64_t citiesWithOwner = 0;
    int64_t citiesWithoutOwner = 0;
    int64_t citiesOnSea = 0;                // cities on a square whose category is not land
    int64_t marked = 0;
    std::vector<PlayerFigures> players;
    std::vector<std::string> warnings;
    std::vector<FairnessPart> parts;
    int32_t fairnessTenths = 1000;
};

ReportFigures ComputeReport(const World& world, const Rules& rules, int32_t radius);

// Whether every player that takes part and is to receive cities has a first
// city on a land mass that no other such player starts on.
bool EveryPlayerOnOwnLandMass(const ReportFigures& figures);

// The report as text for a terminal; names from the rules are not part of it.
std::string ReportText(const World& world, const ReportFigures& figures);
// The report as one JSON object: "fairness" (the score) at its top level.
nlohmann::ordered_json ReportJson(const World& world, const ReportFigures& figures);

// A score in tenths as the number it stands for: 873 -> 87.3.
double TenthsValue(int32_t tenths);
std::string TenthsText(int32_t tenths);

}  // namespace tarnvale::tool
