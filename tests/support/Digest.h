// A 64-bit FNV-1a digest of the bytes of a result, for golden tests: a few
// bytes in the test table stand for a whole map, list or progress log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnvale::testing {

class Fnv1a64 {
public:
    void Byte(uint8_t b) { h_ = (h_ ^ b) * 0x100000001B3ull; }
    void Bytes(const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(static_cast<const uint8_t*>(p)[i]);
    }
    void U16(uint16_t v) { Byte(v & 0xFF); Byte(v >> 8); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) Byte((v >> (8 * i)) & 0xFF); }
    // The text's bytes and a terminating zero, so that "ab","c" and "a","bc" differ.
    void Text(const std::string& s) { for (char c : s) Byte(static_cast<uint8_t>(c)); Byte(0); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace tarnvale::testing
