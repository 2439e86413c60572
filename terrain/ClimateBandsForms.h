// The fast forms of the climate bands, each in a file of its own
// (ClimateBandsBits.cpp, ClimateBandsDeposit.cpp), and the description of a
// band that they share with the plain rule in ClimateBands.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// One band: the rows it visits, in order, and the limit of each.
// Row k of the band (k = 0 .. count - 1) is map row firstRow + step x k, at
// distance firstDistance + k from the band's edge (cold) or middle row (hot).
struct Band {
    int64_t firstRow;       // map row of the band's first row (may lie off the map)
    int32_t step;           // +1: y grows from row to row, -1: y falls
    int32_t firstDistance;  // distance of the first row
    int64_t count;          // rows of the band, >= 1
    int32_t size;           // the band's size in the falloff, >= 1
    int32_t base;           // limit at distance 0, per cent
    int32_t ramp;           // fall of the limit at distance `size`
    TerrainCode into;       // the code a changed square takes
};

// The band's rows that lie on a map of `height` rows: k from *low to
// *high - 1 (none when *low >= *high).
void BandRowsOnMap(const Band& band, int32_t height, int64_t* low, int64_t* high);

// The bands of a map in the order they are laid, up to three.
struct BandList {
    Band band[3];
    int count = 0;
};

// The bands laid on bit rows, the squares of a row a word at a time; each
// word's plain squares by bit deposit when `byDeposit` (only on processors
// with fast pdep and AVX2).
void LayBandsOnBitRows(RandomSource& random, bool byDeposit, const MapView& map, const BandList& bands);

// A word of a band's bit rows: as wide as the target's registers, so that a
// 32-bit build needs no pairs of instructions per bit operation.
using BandWord = std::conditional_t<(sizeof(void*) >= 8), uint64_t, uint32_t>;

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_BANDS_BY_DEPOSIT 1
// The plain squares of `count` words of a row take the next words in order:
// the tests of those words (eight at a time with AVX2), deposited into each
// word's plain squares, give the squares that change.
void WalkRowDeposit(WordStream& words, BandWord* row, size_t count, int32_t limit);
#endif

}  // namespace tarnvale
