// Land masses: the connected groups of land squares that the owner engine
// chooses among and hands out, the table that holds them and the per-square
// grid that says which land mass each square belongs to.
//
// A land mass keeps no list of its own squares: the LandMassGrid already
// names the land mass of every square, so a land mass is its number, its
// square count and the cities that stand on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vocabulary/CityRecords.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale {

// Values of a LandMassGrid entry other than a land-mass number.
namespace landmass {
constexpr uint16_t kUnvisited = 0;       // only before the land masses are defined
constexpr uint16_t kCityOffLand = 1;     // a city square of category 0 or 1, during the definition only
constexpr uint16_t kFirstNumber = 2;     // the number of the first land mass found
constexpr uint16_t kLastNumber = 0xFFFD; // the number of the 65532nd land mass
constexpr uint16_t kOutOfNumbers = 0xFFFE; // not yet visited when the numbers ran out
constexpr uint16_t kNotLand = 0xFFFF;    // a square outside every land mass
constexpr bool IsNumber(uint16_t v) { return v >= kFirstNumber && v <= kLastNumber; }
}  // namespace landmass

struct LandMass {
    uint16_t number = 0;           // 2 .. 0xFFFD, in the order the row-by-row scan meets the land masses
    int32_t squareCount = 0;       // squares belonging to it, >= 1
    std::vector<CitySite> cities;  // the cities standing on it, ascending cityIndex
};

// Every land mass of one map, in ascending number: number n is entry n - 2.
// Land masses are only added, so references to them stay valid while the
// table lives once the definition is complete.
class LandMassTable {
public:
    LandMass& Add() {
        masses_.emplace_back();
        masses_.back().number = static_cast<uint16_t>(landmass::kFirstNumber + masses_.size() - 1);
        return masses_.back();
    }
    // The land mass of a number, or null for a value that names none.
    LandMass* Find(uint16_t number) {
        if (!landmass::IsNumber(number)) return nullptr;
        const size_t i = static_cast<size_t>(number - landmass::kFirstNumber);
        return i < masses_.size() ? &masses_[i] : nullptr;
    }
    const LandMass* Find(uint16_t number) const { return const_cast<LandMassTable*>(this)->Find(number); }

    size_t size() const { return masses_.size(); }
    bool empty() const { return masses_.empty(); }
    const LandMass& operator[](size_t i) const { return masses_[i]; }
    std::vector<LandMass>::const_iterator begin() const { return masses_.begin(); }
    std::vector<LandMass>::const_iterator end() const { return masses_.end(); }

private:
    std::vector<LandMass> masses_;
};

// One entry per square, flat row by row: square (x, y) is entry y * width + x.
class LandMassGrid {
public:
    LandMassGrid(int32_t width, int32_t height)
        : width_(width), height_(height),
          entries_(static_cast<size_t>(width) * static_cast<size_t>(height), landmass::kUnvisited) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint16_t At(int32_t x, int32_t y) const { return entries_[Index(x, y)]; }
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    uint16_t* data() { return entries_.data(); }
    const uint16_t* data() const { return entries_.data(); }
    size_t size() const { return entries_.size(); }

private:
    int32_t width_;   // columns, >= 1
    int32_t height_;  // rows, >= 1
    std::vector<uint16_t> entries_;
};

}  // namespace tarnvale
