// Raised land: the three levels of high ground stamped onto plain land.
#pragma once

#include <cstdint>

#include "vocabulary/ProgressReport.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// Squares still to raise to each level; they count down as squares are written.
struct RaisedAmounts {
    int32_t peaks;      // `K`, highest level: (p / 9) x L / 200
    int32_t mountains;  // `M`, middle level: ((3 p) / 9) x L / 200
    int32_t hills;      // `h`, lowest level: ((5 p) / 9) x L / 200
    int32_t Total() const { return peaks + mountains + hills; }
};

// Amounts for an elevation p in 0..100 and landSquareCount L >= 0 (products in
// 64 bits: exact on any map whose area fits 32 bits).
RaisedAmounts RaisedLandAmounts(int32_t elevation, int32_t landSquareCount);

// Rings of a stamp, as the king-move distance m from its centre: core
// m <= core, inner part core < m <= inner, outer part inner < m <= outer.
struct StampRadii {
    int32_t core;   // squares, 0..2
    int32_t inner;  // squares, 1..5
    int32_t outer;  // squares, 2..7; the stamp is (2 outer + 1) squares wide
};

// Radii for an elevation p: larger stamps from 60 up.
StampRadii StampRadiiFor(int32_t elevation);

// One stamp centred on (x, y): every plain-land square of it on the map takes
// the first level its ring prefers that has some amount left, and that amount
// goes down by one; an outer square is only considered when its coin toss
// (made for every outer square, on the map or not) is nonzero. Returns whether
// anything was written.
bool StampRaisedArea(RandomSource& rng, const MapView& map, int32_t x, int32_t y, StampRadii radii,
                     RaisedAmounts& left);

// Stamps raised areas around random plain-land squares until the amounts are
// used up or 1000 draws have raised nothing. Reports, before every attempt,
// the thousandths of the total already placed. Squares beyond an edge are
// skipped, also on a wrapping map.
void RaiseLand(RandomSource& rng, const MapView& map, RaisedAmounts amounts, StampRadii radii, const Progress& progress);

}  // namespace tarnvale
