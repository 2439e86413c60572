// The host's map and the terrain codes the generator writes.
//
// The map is `width` column pointers; column x points to `height` 16-bit
// codes, so square (x, y) is grid[x][y]. The host allocates it; the library
// only reads and writes squares with 0 <= x < width and 0 <= y < height.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvale {

using TerrainCode = uint16_t;
using TerrainGrid = TerrainCode**;

// Codes written by the map maker; every one is an ASCII letter.
namespace code {
constexpr TerrainCode kSea = 'S';        // open sea
constexpr TerrainCode kCoast = 's';      // sea within two squares of land
constexpr TerrainCode kLand = 'C';       // plain land
constexpr TerrainCode kHills = 'h';      // raised land, lowest level
constexpr TerrainCode kMountains = 'M';  // raised land, middle level
constexpr TerrainCode kPeaks = 'K';      // raised land, highest level
constexpr TerrainCode kCold = 'N';       // cold land near the first and last rows
constexpr TerrainCode kHot = 'D';        // hot land near the middle row
constexpr TerrainCode kClump = 'f';      // land grown in clumps
constexpr TerrainCode kTrail = 'r';      // land laid in trails
constexpr TerrainCode kTrail2 = 'P';     // the second code of trails
constexpr TerrainCode kBorder = 'E';     // border of an edge that does not wrap
}  // namespace code

// Bit j set when codes[j] is `code`, for the 16 codes from `codes` (16 at a
// time with SSE2, for the stages that turn a column into bits).
inline uint32_t SixteenMatch(const TerrainCode* codes, TerrainCode code) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(code));
    const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)), wanted);
    const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 8)), wanted);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
#else
    uint32_t bits = 0;
    for (int j = 0; j < 16; ++j) bits |= (codes[j] == code ? 1u : 0u) << j;
    return bits;
#endif
}

// The map with its size and wrapping, as the stages see it.
struct MapView {
    TerrainGrid grid;
    int32_t width;   // columns, >= 1
    int32_t height;  // rows, >= 1
    bool wrapX;      // column width - 1 neighbours column 0
    bool wrapY;      // row height - 1 neighbours row 0

    TerrainCode At(int32_t x, int32_t y) const { return grid[x][y]; }
    void Set(int32_t x, int32_t y, TerrainCode c) const { grid[x][y] = c; }
    int64_t Area() const { return static_cast<int64_t>(width) * height; }
    // Whether the stages write this map past the caches: from 4 MiB of codes
    // (2^21 squares) on, where the caches the cores share cannot be expected
    // to hold it for the stage after; a smaller map stays in them.
    bool WrittenPastCaches() const { return Area() >= (int64_t{1} << 21); }
};

// True when width x height squares make a map the operations work on: both
// sides at least 1 and the area within a signed 32-bit integer.
constexpr bool UsableMapSize(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && static_cast<int64_t>(width) * height <= INT32_MAX;
}

}  // namespace tarnvale
