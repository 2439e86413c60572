/*
 * Counts land by terrain alone, then hands the map, the cities and the terrain categories to
 * DefineLandMasses and turns its numbered grid into a list of masses and an index per square.
 */
#include "tools/world/LandMassReport.h"

#include "ownership/DefineLandMasses.h"
#include "nativehost/MapHolder.h"

namespace tarnvale::tool {

LandAnalysis AnalyseLand(const World& w, const Rules& rules) {
    LandAnalysis a;
    const size_t area = static_cast<size_t>(w.width) * w.height;
    for (size_t i = 0; i < area; ++i) a.terrainLandSquares += rules.IsLand(w.codes[i]) ? 1 : 0;

    // The ownership engine's own definition, on the map as a host holds it.
    TerrainTable terrain;
    // Keeps the file order, on which the lookup of a repeated code depends.
    for (const TerrainRule& t : rules.terrain) terrain.Add(t.code, t.category);
    MapHolder map(w.width, w.height);
    map.SetRowMajor(w.codes);
    std::vector<CitySite> sites;
    sites.reserve(w.units.size());
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        sites.push_back(CitySite{u.x, u.y, u.size, static_cast<int32_t>(i)});
    }
    LandMassTable masses;
    LandMassGrid grid(w.width, w.height);
    DefineLandMasses(masses, grid, sites, map.View(w.wrapX, w.wrapY), terrain);

    for (const LandMass& m : masses) {
        a.masses.push_back(LandMassInfo{m.number, m.squareCount});
        a.landSquares += m.squareCount;
    }
    a.massIndex.assign(area, -1);
    for (size_t i = 0; i < area; ++i) {
        const uint16_t n = grid.data()[i];
        // Mass number 2 becomes index 0, which matches a.masses because the masses are numbered
        // without gaps in list order.
        if (landmass::IsNumber(n)) a.massIndex[i] = static_cast<int32_t>(n - landmass::kFirstNumber);
    }
    return a;
}

}  // namespace tarnvale::tool
