// Small hand-drawn maps and a fixed terrain table for the settlement and
// ownership tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vocabulary/CoreDatabases.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale::fixture {

// A map drawn as text: rows[y][x] is the code of square (x, y), held column
// by column as the host holds it.
class TextMap {
public:
    explicit TextMap(const std::vector<std::string>& rows)
        : width_(static_cast<int32_t>(rows.at(0).size())), height_(static_cast<int32_t>(rows.size())),
          cells_(static_cast<size_t>(width_) * height_), columns_(static_cast<size_t>(width_)) {
        for (int32_t x = 0; x < width_; ++x) columns_[x] = cells_.data() + static_cast<size_t>(x) * height_;
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) columns_[x][y] = static_cast<unsigned char>(rows[y].at(x));
        }
    }
    TextMap(int32_t width, int32_t height, char fill)
        : TextMap(std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), fill))) {}

    MapView View(bool wrapX = false, bool wrapY = false) {
        return MapView{columns_.data(), width_, height_, wrapX, wrapY};
    }
    TerrainGrid grid() { return columns_.data(); }
    void Set(int32_t x, int32_t y, char c) { columns_[x][y] = static_cast<unsigned char>(c); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_, height_;
    std::vector<TerrainCode> cells_;
    std::vector<TerrainCode*> columns_;
};

// Codes of the drawn maps and their categories:
//   '#' land (2), 'h' land (3), '.' category 0, ',' category 1, 'x' category 5,
//   'S' open sea (0), 's' coastal sea (1), 'C' plain land (2);
//   'E' (the border) is unknown to the table.
inline TerrainTable Terrain() {
    TerrainTable t;
    t.Add('#', 2);
    t.Add('h', 3);
    t.Add('.', 0);
    t.Add(',', 1);
    t.Add('x', 5);
    t.Add('S', 0);
    t.Add('s', 1);
    t.Add('C', 2);
    return t;
}

// Seeds the library's generator for a test and returns a twin that draws the
// same words, to predict draws with.
inline RandomSource SeedBoth(uint32_t seed) {
    LibraryRandom().SeedAtFirstDraw(seed);
    RandomSource twin;
    twin.SeedAtFirstDraw(seed);
    return twin;
}

inline uint64_t WordsDrawn() { return LibraryRandom().wordsDrawn(); }

}  // namespace tarnvale::fixture
