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

}  // namespace tarnvale
