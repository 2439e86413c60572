// Land-mass definition.
//
// Three phases:
//   1. Every city square whose terrain is of category 0 or 1 is marked
//      kCityOffLand, so that it counts as land (a city on category 5 does not).
//   2. The squares are scanned row by row. An unvisited land square starts a
//      new land mass with the next number (2, 3, ...), which a breadth-first
//      flood fill through the eight neighbours spreads over everything
//      connected to it; unvisited non-land squares met by the scan or by a
//      fill become kNotLand. After number 0xFFFD every square that the scan
//      reaches unvisited becomes kOutOfNumbers, whatever its terrain.
//   3. Each city is attached to the land mass whose number its square holds.
//
// Which squares are land is decided once, up front, into a bitmap read in
// the host grid's column order; the scan and the fills then read the bitmap.
// The fill order does not change any result: every square of a connected
// group gets the group's number, and every non-land neighbour gets kNotLand.
#include "ownership/DefineLandMasses.h"

#include <deque>

namespace tarnvale {

namespace {

// One bit per square, flat row by row.
class SquareBits {
public:
    explicit SquareBits(size_t count) : words_((count + 63) / 64, 0) {}
    void Set(size_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
    bool Test(size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }

private:
    std::vector<uint64_t> words_;
};

// The land bitmap: bit y * width + x is set when square (x, y)'s terrain is
// of a land category. Columns are read 64 at a time, so that each of them is
// read in its own order and the bits of one row are written together.
SquareBits LandBits(const MapView& map, const TerrainTable& terrain) {
    const size_t width = static_cast<size_t>(map.width);
    SquareBits land(width * static_cast<size_t>(map.height));
    for (int32_t x0 = 0; x0 < map.width; x0 += 64) {
        const int32_t x1 = map.width - x0 > 64 ? x0 + 64 : map.width;
        for (int32_t y = 0; y < map.height; ++y) {
            const size_t row = static_cast<size_t>(y) * width;
            for (int32_t x = x0; x < x1; ++x) {
                if (TerrainTable::IsLandCategory(terrain.Category(map.grid[x][y]))) {
                    land.Set(row + static_cast<size_t>(x));
                }
            }
        }
    }
    return land;
}

struct Square {
    int32_t x;
    int32_t y;
};

// The neighbour offsets in direction order 0..7 (north, then clockwise).
constexpr int32_t kDx[8] = {0, +1, +1, +1, 0, -1, -1, -1};
constexpr int32_t kDy[8] = {-1, -1, 0, +1, +1, +1, 0, -1};

// One step along an axis: false when it leaves the map across an edge that
// does not wrap. Steps are of one square, so wrapping adds or takes one size.
inline bool StepAxis(int32_t& n, int32_t size, bool wrap) {
    if (n < 0) {
        if (!wrap) return false;
        n += size;
    } else if (n >= size) {
        if (!wrap) return false;
        n -= size;
    }
    return true;
}

}  // namespace

void DefineLandMasses(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                      const MapView& map, const TerrainTable& terrain) {
    using namespace landmass;
    const int32_t width = map.width;
    const int32_t height = map.height;
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint16_t* entry = landMassGrid.data();

    // Phase 1: cities on category 0 or 1 make their square land.
    for (const CitySite& s : sites) {
        const int32_t category = terrain.Category(map.grid[s.x][s.y]);
        if (category == 0 || category == 1) entry[landMassGrid.Index(s.x, s.y)] = kCityOffLand;
    }

    // Phase 2: number the land masses in scan order and flood-fill each.
    const SquareBits land = LandBits(map, terrain);
    uint32_t nextNumber = kFirstNumber;
    std::deque<Square> queue;
    for (size_t i = 0; i < area; ++i) {
        const uint16_t e = entry[i];
        if (e >= kFirstNumber) continue;  // a land mass's, kNotLand or kOutOfNumbers
        if (nextNumber == kOutOfNumbers) {
            entry[i] = kOutOfNumbers;
            continue;
        }
        if (e == kUnvisited && !land.Test(i)) {
            entry[i] = kNotLand;
            continue;
        }
        LandMass& mass = landMasses.Add();
        const uint16_t number = static_cast<uint16_t>(nextNumber++);
        entry[i] = number;
        mass.squareCount = 1;
        queue.push_back(Square{static_cast<int32_t>(i % static_cast<size_t>(width)),
                               static_cast<int32_t>(i / static_cast<size_t>(width))});
        while (!queue.empty()) {
            const Square at = queue.front();
            queue.pop_front();
            for (int d = 0; d < 8; ++d) {
                int32_t nx = at.x + kDx[d];
                int32_t ny = at.y + kDy[d];
                if (!StepAxis(nx, width, map.wrapX) || !StepAxis(ny, height, map.wrapY)) continue;
                const size_t j = static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx);
                const uint16_t n = entry[j];
                if (n >= kFirstNumber) continue;
                if (n == kUnvisited && !land.Test(j)) {
                    entry[j] = kNotLand;
                    continue;
                }
                entry[j] = number;
                ++mass.squareCount;
                queue.push_back(Square{nx, ny});
            }
        }
    }

    // Phase 3: each city joins the land mass of its square, if any.
    for (const CitySite& s : sites) {
        if (LandMass* mass = landMasses.Find(entry[landMassGrid.Index(s.x, s.y)])) mass->cities.push_back(s);
    }
}

}  // namespace tarnvale
