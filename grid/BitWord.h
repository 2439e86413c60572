// Machine words of bits for the stages that keep one bit per square: as wide
// as a general register on each target, so that a 32-bit build never splits
// a word over two registers.
#pragma once

#include <cstdint>

namespace tarnvale {

using BitWord = uintptr_t;
constexpr int kBitWordBits = static_cast<int>(sizeof(BitWord) * 8);

// The index of the lowest set bit; `bits` is not 0.
inline int LowestBit(BitWord bits) {
    if (sizeof(BitWord) > sizeof(uint32_t)) return __builtin_ctzll(bits);
    return __builtin_ctz(static_cast<uint32_t>(bits));
}

// The number of set bits, by sums of ever wider fields of the word (the
// product's flags leave out the population-count instruction).
inline uint32_t CountBits(BitWord bits) {
    constexpr BitWord k1 = ~BitWord{0} / 3;    // 0x55...
    constexpr BitWord k2 = ~BitWord{0} / 5;    // 0x33...
    constexpr BitWord k4 = ~BitWord{0} / 17;   // 0x0F...
    constexpr BitWord k8 = ~BitWord{0} / 255;  // 0x01...
    bits = bits - ((bits >> 1) & k1);
    bits = (bits & k2) + ((bits >> 2) & k2);
    bits = (bits + (bits >> 4)) & k4;
    return static_cast<uint32_t>((bits * k8) >> (kBitWordBits - 8));
}

}  // namespace tarnvale
