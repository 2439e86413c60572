// What the settlement and ownership tests share: the terrain table of their
// small hand-drawn maps, a seeded twin of the library's generator, players,
// the progress reports the recording reporter logs, and a land map.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/DrawnWords.h"
#include "nativehost/MapHolder.h"
#include "support/VectorRunner.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/ProgressReport.h"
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

// Players with these quotas, not excluded; every other byte is junk the
// operations never read.
inline std::vector<PlayerRecord> Players(const std::vector<int32_t>& quotas) {
    std::vector<PlayerRecord> p(quotas.size());
    for (size_t i = 0; i < quotas.size(); ++i) {
        std::memset(&p[i], 0x5A, sizeof p[i]);
        p[i].excluded = 0;
        p[i].cityQuota = quotas[i];
    }
    return p;
}

// Progress reports as the recording reporter logs them.
inline testing::ProgressEvent Text(const char* kind, const char* text) { return testing::ProgressEvent{kind, text, 0}; }
inline testing::ProgressEvent Value(int32_t v) { return testing::ProgressEvent{"value", "", v}; }

// The steps a run reported, in order, against an operation's table of steps.
template <size_t N>
void ExpectStepsOfTable(const std::vector<testing::ProgressEvent>& log, const ReportedStep (&table)[N]) {
    std::vector<std::string> reported, listed;
    for (const testing::ProgressEvent& e : log) {
        if (e.kind == "step") reported.push_back(e.text);
    }
    for (const ReportedStep& step : table) listed.push_back(step.text);
    EXPECT_EQ(reported, listed);
}

// A map of land with a band of sea, 20 x 12.
inline MapHolder LandMap() {
    MapHolder map(20, 12, 'C');
    for (int32_t x = 0; x < 20; ++x) map.Set(x, 6, 'S');
    return map;
}

}  // namespace tarnvale::fixture
