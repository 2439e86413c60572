// Land-mass refinement.
//
// All or nothing: the land masses holding at least as many cities as the
// largest quota are eligible; with fewer eligible land masses than players
// nothing is chosen. Otherwise the eligible list is sorted by LandMassOrder
// (so neighbours in it are of similar size), a random start is drawn, and
// the list is visited outward from the start (start, start - 1, start + 1,
// start - 2, start + 2, ...) twice:
//   - the spread pass draws one city of each visited land mass and chooses
//     the land mass when that city's spread-grid cell is still free;
//   - the fill pass, when the spread pass chose too few, takes every land
//     mass not yet chosen in the same order until there are enough.
// The chosen land masses come out in ascending number.
#include "ownership/RefineLandMasses.h"

#include <algorithm>
#include <cmath>

#include "vocabulary/RandomSource.h"

namespace tarnvale {

SpreadGrid MakeSpreadGrid(int32_t width, int32_t height, int32_t playerCount) {
    SpreadGrid g{};
    g.cells = (playerCount % 2 == 0) ? int64_t{playerCount} : int64_t{playerCount} + 1;
    const int64_t cellArea = (int64_t{width} * height) / g.cells;
    const float side = static_cast<float>(std::sqrt(static_cast<double>(cellArea)));
    g.cellSide = static_cast<int32_t>(side);
    if (g.cellSide < 1) g.cellSide = 1;  // a map of fewer squares than cells
    g.cellsPerRow = width / g.cellSide;
    const int64_t lastCell = int64_t{(width - 1) / g.cellSide} + int64_t{(height - 1) / g.cellSide} * g.cellsPerRow;
    g.flagCount = std::max(lastCell + 1, g.cells);
    return g;
}

Centre RefinementCentre(int32_t width, int32_t height, bool wrapX, bool wrapY) {
    if (wrapX && !wrapY) return Centre{0, height / 2};
    if (wrapY && !wrapX) return Centre{width / 2, 0};
    return Centre{width / 2, height / 2};
}

LandMassOrder::Key LandMassOrder::KeyOf(const LandMass& mass) const {
    Key k{static_cast<int64_t>(mass.cities.size()), 0, 0};
    for (const CitySite& c : mass.cities) {
        k.distanceSum += SquareDistance(centre.x, centre.y, c.x, c.y, wrapX, wrapY, width, height);
        k.sizeSum += c.size;
    }
    return k;
}

namespace {

// Visits positions 0 .. count - 1 outward from `start`: start first, then
// start - k before start + k for k = 1, 2, ..., skipping positions off the
// list. `visit` returns false to stop the walk; so does the walk running out.
template <typename Visit>
void VisitOutward(int64_t start, int64_t count, Visit visit) {
    for (int64_t down = start, up = start; down >= 0 || up < count; --down, ++up) {
        if (down >= 0 && !visit(down)) return;
        if (up != down && up < count && !visit(up)) return;
    }
}

}  // namespace

void RefineLandMasses(RandomSource& rng, std::vector<const LandMass*>& chosen, const LandMassTable& landMasses, int32_t playerCount,
                      const PlayerRecord* players, int32_t width, int32_t height, bool wrapX, bool wrapY) {
    if (playerCount <= 0) return;

    int32_t minCities = 0;
    for (int32_t p = 0; p < playerCount; ++p) minCities = std::max(minCities, players[p].cityQuota);

    std::vector<const LandMass*> eligible;
    for (const LandMass& m : landMasses) {
        if (m.cities.size() >= static_cast<size_t>(minCities)) eligible.push_back(&m);
    }
    const int64_t eligibleCount = static_cast<int64_t>(eligible.size());
    if (eligibleCount < playerCount) return;

    const SpreadGrid grid = MakeSpreadGrid(width, height, playerCount);
    const LandMassOrder order{width, height, wrapX, wrapY, RefinementCentre(width, height, wrapX, wrapY)};

    // Sort by the keys, each computed once; ties keep ascending number.
    struct Entry {
        LandMassOrder::Key key;
        const LandMass* mass;
    };
    std::vector<Entry> sorted;
    sorted.reserve(eligible.size());
    for (const LandMass* m : eligible) sorted.push_back(Entry{order.KeyOf(*m), m});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return LandMassOrder::Before(a.key, b.key); });

    const int64_t start = rng.Random(static_cast<uint32_t>(eligibleCount));
    std::vector<uint8_t> isChosen(sorted.size(), 0);
    std::vector<uint8_t> cellTaken(static_cast<size_t>(grid.flagCount), 0);
    int32_t chosenCount = 0;

    // Spread pass: one drawn city per visited land mass, one land mass per cell.
    // A land mass without cities (only when no quota is above 0) draws nothing
    // and is left to the fill pass.
    VisitOutward(start, eligibleCount, [&](int64_t i) {
        if (chosenCount == playerCount) return false;
        if (isChosen[i]) return true;
        const std::vector<CitySite>& cities = sorted[i].mass->cities;
        if (cities.empty()) return true;
        const CitySite& city = cities[rng.Random(static_cast<uint32_t>(cities.size()))];
        const int64_t cell = grid.Cell(city.x, city.y);
        if (!cellTaken[cell]) {
            cellTaken[cell] = 1;
            isChosen[i] = 1;
            ++chosenCount;
        }
        return true;
    });

    // Fill pass: the same order, no cells, no draws.
    if (chosenCount < playerCount) {
        VisitOutward(start, eligibleCount, [&](int64_t i) {
            if (chosenCount == playerCount) return false;
            if (!isChosen[i]) {
                isChosen[i] = 1;
                ++chosenCount;
            }
            return true;
        });
    }

    const size_t first = chosen.size();
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (isChosen[i]) chosen.push_back(sorted[i].mass);
    }
    std::sort(chosen.begin() + static_cast<std::ptrdiff_t>(first), chosen.end(),
              [](const LandMass* a, const LandMass* b) { return a->number < b->number; });
}

}  // namespace tarnvale
