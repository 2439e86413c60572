// The land bitmap's form by table look-ups (DefineLandMassesLandBitsAvx2.cpp,
// compiled with AVX2 and chosen only where the processor has it). The
// comparisons with each land code (DefineLandMassesByRuns.cpp) are the form
// for every other processor; both give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_LAND_BITS_BY_LOOK_UP 1

namespace tarnvale {

// Rows 0 .. rows - 1 (a multiple of 32) of columns 0 .. width - width % 8 of
// the host's map (`columns`) into the land bitmap (`bytes`, a row every
// `rowBytes`, eight columns a byte). Every land code lies in 1 .. 127: a code
// is land when lowFour[code & 15] and highFour[code >> 4] have a bit in
// common (highFour[h] is 0 from h = 8 on); codes from 128 on are not land.
void LandBitsByLookUp(const uint16_t* const* columns, int32_t width, int32_t rows, const uint8_t* lowFour,
                      const uint8_t* highFour, uint8_t* bytes, size_t rowBytes);

}  // namespace tarnvale

#endif
