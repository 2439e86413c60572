// Land-mass definition: the first stage of the owner engine.
#pragma once

#include <vector>

#include "vocabulary/CoreDatabases.h"
#include "vocabulary/ProcessorForms.h"
#include "vocabulary/TerrainGrid.h"
#include "ownership/LandMass.h"
#include "vocabulary/CityRecords.h"

namespace tarnvale {

// Divides the map into land masses (land squares connected through their
// eight neighbours, across the edges that wrap), numbers them in row-by-row
// scan order from 2, writes every square's number into `landMassGrid`, and
// attaches each city to the land mass it stands on. `landMasses` must be
// empty and `landMassGrid` all kUnvisited, of the map's size; `sites` are in
// ascending cityIndex, each on the map. A square is land when its terrain's
// category is not 0, 1 or 5, and also when a city stands on a square of
// category 0 or 1. Draws no random number. `forms` are the operation's.
void DefineLandMasses(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                      const MapView& map, const TerrainTable& terrain, const ProcessorForms& forms = PlainForms());

// The land masses alone, with their square counts and cities, as
// DefineLandMasses leaves them, for callers that need no LandMassGrid after
// the definition (the owner engine): on maps the runs form takes, without
// one.
void DefineLandMassTable(LandMassTable& landMasses, const std::vector<CitySite>& sites, const MapView& map,
                         const TerrainTable& terrain, const ProcessorForms& forms = PlainForms());

// The same from runs of land per row (DefineLandMassesByRuns.cpp), on a map
// at most kWidestForRuns wide; DefineLandMasses takes this form for maps at
// least four squares wide and no wider than that.
void DefineLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain, const ProcessorForms& forms = PlainForms());

// The same by the literal scan of the squares and a breadth-first fill from
// each land square the scan finds unvisited: the rule the operations' form
// is checked against.
void DefineLandMassesByScanAndFill(LandMassTable& landMasses, LandMassGrid& landMassGrid,
                                   const std::vector<CitySite>& sites, const MapView& map,
                                   const TerrainTable& terrain);

}  // namespace tarnvale
