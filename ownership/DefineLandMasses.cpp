// Land-mass definition.
//
// The operations define land masses from runs of land
// (DefineLandMassesByRuns.cpp), except on maps only a few squares wide; the
// scan-and-fill here is the rule that form must equal. Three phases:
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

#include <cstddef>

#include "ownership/DefineLandMassesByRuns.h"
#include "vocabulary/MapLocation.h"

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
    // Land or not, per code, looked up once.
    std::vector<uint8_t> landCode(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        landCode[c] = TerrainTable::IsLandCategory(terrain.Category(static_cast<uint16_t>(c))) ? 1 : 0;
    }
    const size_t width = static_cast<size_t>(map.width);
    SquareBits land(width * static_cast<size_t>(map.height));
    for (int32_t x = 0; x < map.width; ++x) {
        const TerrainCode* column = map.grid[x];
        size_t i = static_cast<size_t>(x);
        for (int32_t y = 0; y < map.height; ++y, i += width) {
            if (landCode[column[y]]) land.Set(i);
        }
    }
    return land;
}

struct Square {
    int32_t x;
    int32_t y;
};

// A first-in, first-out queue of squares in a ring that doubles when full.
class SquareQueue {
public:
    bool empty() const { return count_ == 0; }
    void Push(Square s) {
        if (count_ == ring_.size()) Grow();
        ring_[(head_ + count_) & (ring_.size() - 1)] = s;
        ++count_;
    }
    Square Pop() {
        const Square s = ring_[head_];
        head_ = (head_ + 1) & (ring_.size() - 1);
        --count_;
        return s;
    }

private:
    void Grow() {
        std::vector<Square> bigger(ring_.empty() ? 1024 : 2 * ring_.size());
        for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) & (ring_.size() - 1)];
        ring_.swap(bigger);
        head_ = 0;
    }
    std::vector<Square> ring_;  // size a power of two
    size_t head_ = 0;
    size_t count_ = 0;
};

// Phase 3: each city joins the land mass of its square, if any. The cities'
// entries lie far apart in the grid; each is asked for some sites ahead, so
// that the reads from memory overlap.
void AttachCities(LandMassTable& landMasses, const LandMassGrid& landMassGrid, const std::vector<CitySite>& sites) {
    constexpr size_t kAhead = 16;
    const uint16_t* entries = landMassGrid.data();
    for (size_t i = 0; i < sites.size(); ++i) {
        if (i + kAhead < sites.size()) {
            __builtin_prefetch(entries + landMassGrid.Index(sites[i + kAhead].x, sites[i + kAhead].y));
        }
        const CitySite& s = sites[i];
        if (LandMass* mass = landMasses.Find(entries[landMassGrid.Index(s.x, s.y)])) mass->cities.push_back(s);
    }
}

// Whether the operations define land masses from runs: a row of the runs'
// bitmap takes a whole word however narrow the map, which on maps a few
// squares wide would be several bytes a square.
bool ByRuns(const MapView& map) {
    constexpr int32_t kNarrowestForRuns = 4;
    return map.width >= kNarrowestForRuns && map.width <= kWidestForRuns;
}

// Whether the runs form makes its land bitmap by table look-ups.
bool LookUpLandBits(const ProcessorForms& forms) { return !forms.plainRules && forms.landBitsByLookUp; }

}  // namespace

void DefineLandMasses(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                      const MapView& map, const TerrainTable& terrain, const ProcessorForms& forms) {
    if (!ByRuns(map)) {
        DefineLandMassesByScanAndFill(landMasses, landMassGrid, sites, map, terrain);
    } else {
        DefineLandMassesByRuns(landMasses, landMassGrid, sites, map, terrain, forms);
    }
}

void DefineLandMassTable(LandMassTable& landMasses, const std::vector<CitySite>& sites, const MapView& map,
                         const TerrainTable& terrain, const ProcessorForms& forms) {
    if (ByRuns(map)) {
        NumberLandMassTableByRuns(landMasses, sites, map, terrain, LookUpLandBits(forms));
    } else {
        LandMassGrid landMassGrid(map.width, map.height);
        DefineLandMassesByScanAndFill(landMasses, landMassGrid, sites, map, terrain);
    }
}

void DefineLandMassesByRuns(LandMassTable& landMasses, LandMassGrid& landMassGrid, const std::vector<CitySite>& sites,
                            const MapView& map, const TerrainTable& terrain, const ProcessorForms& forms) {
    NumberLandMassesByRuns(landMasses, landMassGrid, sites, map, terrain, LookUpLandBits(forms));
    AttachCities(landMasses, landMassGrid, sites);
}

void DefineLandMassesByScanAndFill(LandMassTable& landMasses, LandMassGrid& landMassGrid,
                                   const std::vector<CitySite>& sites, const MapView& map,
                                   const TerrainTable& terrain) {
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
    // Flat-index offsets of the eight neighbours of a square off the edges.
    const ptrdiff_t w = static_cast<ptrdiff_t>(width);
    ptrdiff_t offset[kDirectionCount];
    for (int d = 0; d < kDirectionCount; ++d) offset[d] = kDirectionDy[d] * w + kDirectionDx[d];
    SquareQueue queue;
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
        int32_t squares = 1;
        // A neighbour joins the land mass when it is land not yet visited;
        // an unvisited non-land neighbour is marked not land.
        auto visit = [&](size_t j, int32_t nx, int32_t ny) {
            const uint16_t n = entry[j];
            if (n >= kFirstNumber) return;
            if (n == kUnvisited && !land.Test(j)) {
                entry[j] = kNotLand;
                return;
            }
            entry[j] = number;
            ++squares;
            queue.Push(Square{nx, ny});
        };
        queue.Push(Square{static_cast<int32_t>(i % static_cast<size_t>(width)),
                          static_cast<int32_t>(i / static_cast<size_t>(width))});
        while (!queue.empty()) {
            const Square at = queue.Pop();
            const size_t here = static_cast<size_t>(at.y) * static_cast<size_t>(width) + static_cast<size_t>(at.x);
            if (at.x > 0 && at.x < width - 1 && at.y > 0 && at.y < height - 1) {
                for (int d = 0; d < kDirectionCount; ++d) {
                    visit(static_cast<size_t>(static_cast<ptrdiff_t>(here) + offset[d]), at.x + kDirectionDx[d],
                          at.y + kDirectionDy[d]);
                }
                continue;
            }
            for (int d = 0; d < kDirectionCount; ++d) {
                int32_t nx = at.x;
                int32_t ny = at.y;
                if (!StepSquare(nx, ny, kDirectionDx[d], kDirectionDy[d], width, height, map.wrapX, map.wrapY)) {
                    continue;
                }
                visit(static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx), nx, ny);
            }
        }
        mass.squareCount = squares;
    }

    AttachCities(landMasses, landMassGrid, sites);
}

}  // namespace tarnvale
