// A progress table with null entries: each null entry is skipped, the others
// are called as with a full table, and the operation draws and makes the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "boundary/WorldBuild.h"
#include "nativehost/DrawnWords.h"
#include "nativehost/MapHolder.h"

namespace tarnvale {
namespace {

constexpr uint32_t kSeed = 99u;
std::vector<std::string> gCalls;
void TARNVALE_CALL Title(const char* t) { gCalls.push_back(std::string("title ") + t); }
void TARNVALE_CALL Stage(const char* t) { gCalls.push_back(std::string("stage ") + t); }
void TARNVALE_CALL Step(const char* t) { gCalls.push_back(std::string("step ") + t); }
void TARNVALE_CALL Value(int32_t v) { gCalls.push_back("value " + std::to_string(v)); }

struct Reported {
    std::vector<std::string> calls, map;
    uint64_t words;
};

Reported MakeMapWith(const ProgressReporter& table) {
    MapHolder map(30, 22, 0);
    MakeMapArgs a;
    a.width = map.width();
    a.height = map.height();
    a.waterPercent = 50;
    a.fragmentation = a.temperature = a.wetness = a.elevation = 60;
    a.makeResources = 1;
    a.resourceLevel = 40;
    gCalls.clear();
    LibraryRandom().SeedAtFirstDraw(kSeed);
    WorldBuild world;
    world.MakeMap(map.grid(), a, &table);
    return Reported{gCalls, map.Rows(), WordsDrawnSince(kSeed, LibraryRandom())};
}

// The calls of a full table's run that a table without the given kinds gets.
std::vector<std::string> Without(const std::vector<std::string>& calls, const std::vector<std::string>& kinds) {
    std::vector<std::string> kept;
    for (const std::string& c : calls) {
        bool drop = false;
        for (const std::string& k : kinds) drop = drop || c.compare(0, k.size() + 1, k + " ") == 0;
        if (!drop) kept.push_back(c);
    }
    return kept;
}

TEST(ProgressReport, NullEntriesOfATableAreSkipped) {
    const Reported full = MakeMapWith({Title, Stage, Step, Value});
    ASSERT_GT(full.calls.size(), 10u);
    struct Case {
        ProgressReporter table;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {{nullptr, Stage, Step, Value}, {"title"}},
        {{Title, nullptr, Step, Value}, {"stage"}},
        {{Title, Stage, nullptr, Value}, {"step"}},
        {{Title, Stage, Step, nullptr}, {"value"}},
        {{nullptr, nullptr, nullptr, nullptr}, {"title", "stage", "step", "value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.front());
        const Reported got = MakeMapWith(c.table);
        EXPECT_EQ(got.calls, Without(full.calls, c.missing));
        EXPECT_EQ(got.map, full.map);
        EXPECT_EQ(got.words, full.words);
    }
}

}  // namespace
}  // namespace tarnvale
