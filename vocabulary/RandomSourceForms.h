// The faster forms of the random source's bulk work, each compiled in a file
// of its own with the instructions it needs (RandomSourceSse2.cpp,
// RandomSourceAvx2.cpp, RandomSourceAvx2Refill.cpp). RandomSource.cpp holds the plain forms and calls
// these only where the operation chose them. Nothing here is an inline
// function, so no code made for newer instructions can stand in for the plain
// code; the recurrence's constants, shared by every form, are plain values.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNVALE_X86_FORMS 1
#endif

namespace tarnvale {

// The constants of the state's recurrence and of the tempering, one set for
// the plain form and every faster one.
namespace recurrence {
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kTemperB = 0x9D2C5680u;
constexpr uint32_t kTemperC = 0xEFC60000u;
constexpr int kShift = 397;  // the "middle word" distance of the recurrence
constexpr int kN = 624;      // words of state
}  // namespace recurrence

#if defined(TARNVALE_X86_FORMS)
// The regeneration four words at a time (SSE2); a RefillForm.
void RefillSse2(uint32_t* mt, uint32_t* out, int blocks);
// The regeneration eight words at a time (AVX2); a RefillForm.
void RefillAvx2(uint32_t* mt, uint32_t* out, int blocks);
// Marks of words[0 .. n - 1] (n: count rounded down to a multiple of 8), four
// words at a time (SSE2), as PercentBelowMarks makes them; returns n.
int PercentMarksSse2(const uint32_t* words, int count, int32_t below, uint8_t* marks);

// The same eight words at a time (AVX2); returns n.
int PercentMarksAvx2(const uint32_t* words, int count, int32_t below, uint8_t* marks);
// PercentBelowBits of words[0 .. n - 1] (n as above) eight at a time (AVX2);
// sets *done to n.
uint64_t PercentBitsAvx2(const uint32_t* words, int count, int32_t below, int* done);
// FixedRange::Reduce of words[0 .. n - 1] (n as above) eight at a time
// (AVX2), from the range's multiplier, shifts and n; returns n.
int ReduceAvx2(const uint32_t* words, int count, uint32_t* out, uint32_t multiplier, uint32_t shift1,
               uint32_t shift2, uint32_t n);
#endif

}  // namespace tarnvale
