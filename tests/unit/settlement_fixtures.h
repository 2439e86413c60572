// The terrain table of the small hand-drawn maps of the settlement and
// ownership tests, and a seeded twin of the library's generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nativehost/DrawnWords.h"
#include "nativehost/MapHolder.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale::fixture {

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

// The seed of the last SeedBoth.
inline uint32_t& LastSeed() {
    static uint32_t seed = 0;
    return seed;
}

// Seeds the library's generator for a test and returns a twin that draws the
// same words, to predict draws with.
inline RandomSource SeedBoth(uint32_t seed) {
    LastSeed() = seed;
    LibraryRandom().SeedAtFirstDraw(seed);
    RandomSource twin;
    twin.SeedAtFirstDraw(seed);
    return twin;
}

// Words drawn from `source` (the library's generator, or a twin) since the
// last SeedBoth.
inline uint64_t WordsDrawn(const RandomSource& source = LibraryRandom()) {
    return WordsDrawnSince(LastSeed(), source);
}

}  // namespace tarnvale::fixture
