// The runs form's land bitmap, grid rows and runs' labels by table look-ups
// and gathers (DefineLandMassesLookUpAvx2.cpp, compiled with AVX2 and chosen
// only where the processor has it). The comparisons with each land code,
// the rows written run by run and the runs labelled one at a time
// (DefineLandMassesByRuns.cpp) are the forms for every other processor;
// both give the same bits, entries and labels.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_LAND_MASSES_BY_LOOK_UP 1

namespace tarnvale {

// Rows 0 .. rows - 1 (a multiple of 32) of columns 0 .. width - width % 8 of
// the host's map (`columns`) into the land bitmap (`bytes`, a row every
// `rowBytes`, eight columns a byte). Every land code lies in 1 .. 127: a code
// is land when lowFour[code & 15] and highFour[code >> 4] have a bit in
// common (highFour[h] is 0 from h = 8 on); codes from 128 on are not land.
void LandBitsByLookUp(const uint16_t* const* columns, int32_t width, int32_t rows, const uint8_t* lowFour,
                      const uint8_t* highFour, uint8_t* bytes, size_t rowBytes);

// One row of the land-mass grid, `out`, written in whole blocks of eight
// entries from the row's land bits (`land`, eight squares a byte, `blocks`
// bytes, the bits past the last column 0) and the values of its runs in
// order (`runValues`, read from the entry before the first run up to seven
// past the last): each square of a run takes its run's value, every other
// square kNotLand, which `sea` gives per byte of land bits as the lanes
// or'ed with the entries (all ones off land, 0 on it).
void GridRowByLookUp(uint16_t* out, const uint8_t* land, size_t blocks, const uint16_t* runValues,
                     const uint16_t (*sea)[8]);
// The same straight into the grid past the caches: `out` lies on a
// sixteen-byte boundary, and the row is its blocks exactly (a width that is
// a multiple of eight).
void GridRowByLookUpStreamed(uint16_t* out, const uint8_t* land, size_t blocks, const uint16_t* runValues,
                             const uint16_t (*sea)[8]);

// The labels of a row's `count` runs from the runs of the row above, as
// LabelFromAbove (DefineLandMassesByRuns.cpp) gives them, eight runs at a
// time: `columns` is read up to 16 entries past the first column of the
// last run's group of eight (entries past the last run may hold anything),
// `turnsBefore` up to the entry two past the last run's end, and `labels`,
// `joined` and `upperRuns` are written up to the end of that group of eight.
size_t LabelFromAboveByLookUp(const uint16_t* columns, size_t count, const uint16_t* turnsBefore,
                              const uint32_t* upperLabels, uint32_t* labels, uint32_t* joined, uint32_t* upperRuns,
                              uint32_t& nextLabel);

}  // namespace tarnvale

#endif
