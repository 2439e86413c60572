// A progress table with null entries: each null entry is skipped, the others
// are called as with a full table, and the operation draws and makes the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "boundary/WorldBuild.h"
#include "nativehost/DrawnWords.h"
#include "nativehost/MapHolder.h"
#include "support/NamedArgs.h"
#include "support/VectorRunner.h"

namespace tarnvale {
namespace {

using testing::ProgressEvent;
using testing::RecordedProgress;

constexpr uint32_t kSeed = 99u;

// The recording table's entries, each of which a case may leave out.
const ProgressReporter& Full() { return *testing::RecordingReporter(); }
const auto Title = Full().onTitle;
const auto Stage = Full().onStage;
const auto Step = Full().onStep;
const auto Value = Full().onValue;

struct Reported {
    std::vector<ProgressEvent> calls;
    std::vector<std::string> map;
    uint64_t words;
};

Reported MakeMapWith(const ProgressReporter& table) {
    MapHolder map(30, 22, 0);
    const MakeMapArgs a = testing::MapArgs(map.width(), map.height()).Water(50).Fragmentation(60).Temperature(60)
        .Wetness(60).Elevation(60).MakeResources().ResourceLevel(40);
    RecordedProgress().clear();
    LibraryRandom().SeedAtFirstDraw(kSeed);
    WorldBuild world;
    world.MakeMap(map.grid(), a, &table);
    return Reported{RecordedProgress(), map.Rows(), WordsDrawnSince(kSeed, LibraryRandom())};
}

// The calls of a full table's run that a table without the given kinds gets.
std::vector<ProgressEvent> Without(const std::vector<ProgressEvent>& calls, const std::vector<std::string>& kinds) {
    std::vector<ProgressEvent> kept;
    for (const ProgressEvent& c : calls) {
        bool drop = false;
        for (const std::string& k : kinds) drop = drop || c.kind == k;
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
