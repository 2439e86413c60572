// The map maker as a whole: settings outside 0..100, maps it must leave
// alone, the steps it reports and the settings it answers, maps only a few
// squares across, and the sea stage's wide stores on columns of every
// alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "vocabulary/RandomSource.h"
#include "support/NamedArgs.h"
#include "support/VectorRunner.h"
#include "terrain/MakeMap.h"
#include "terrain/MakeMapSteps.h"

namespace tarnvale {
namespace {

using testing::ProgressEvent;

struct MapRun {
    std::vector<std::string> rows;
    std::vector<ResourceRecord> resources;
    std::vector<std::string> progress;  // "kind text" or "value N", in call order
};

MapRun MakeOne(const MakeMapArgs& args, uint32_t seed) {
    LibraryRandom().SeedAtFirstDraw(seed);
    testing::RecordedProgress().clear();
    MapHolder m(args.width, args.height, 0);
    MapRun r;
    MakeMapOperation(NativeContext(LibraryRandom(), testing::RecordingReporter()), m.grid(), args, r.resources);
    r.rows = m.Rows();
    for (const ProgressEvent& e : testing::RecordedProgress()) {
        r.progress.push_back(e.kind + " " + (e.kind == "value" ? std::to_string(e.value) : e.text));
    }
    return r;
}

MakeMapArgs Middling(int32_t width, int32_t height) {
    return testing::MapArgs(width, height).Water(50).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50)
        .ResourceLevel(50).MakeResources();
}

TEST(MakeMap, SettingsOutsideTheRangeAreClamped) {
    struct Case {
        const char* name;
        int32_t MakeMapArgs::*field;
        int32_t outside, clamped;
    };
    const Case cases[] = {
        {"waterPercent", &MakeMapArgs::waterPercent, -20, 0},
        {"waterPercent", &MakeMapArgs::waterPercent, 250, 100},
        {"fragmentation", &MakeMapArgs::fragmentation, 500, 100},
        {"fragmentation", &MakeMapArgs::fragmentation, -7, 0},
        {"elevation", &MakeMapArgs::elevation, 180, 100},
        {"temperature", &MakeMapArgs::temperature, -1, 0},
        {"wetness", &MakeMapArgs::wetness, 101, 100},
        {"resourceLevel", &MakeMapArgs::resourceLevel, 300, 100},
        {"resourceLevel", &MakeMapArgs::resourceLevel, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        MakeMapArgs outside = Middling(30, 20);
        MakeMapArgs clamped = outside;
        outside.*c.field = c.outside;
        clamped.*c.field = c.clamped;
        const MapRun a = MakeOne(outside, 99);
        const MapRun b = MakeOne(clamped, 99);
        EXPECT_EQ(a.rows, b.rows) << c.name << " " << c.outside;
        EXPECT_EQ(a.progress, b.progress) << c.name << " " << c.outside;
        ASSERT_EQ(a.resources.size(), b.resources.size()) << c.name << " " << c.outside;
        for (size_t i = 0; i < a.resources.size(); ++i) {
            EXPECT_EQ(a.resources[i].value, b.resources[i].value) << c.name;
            EXPECT_EQ(a.resources[i].x, b.resources[i].x) << c.name;
            EXPECT_EQ(a.resources[i].y, b.resources[i].y) << c.name;
        }
    }
}

TEST(MakeMap, UnusableMapsAreLeftAlone) {
    const std::pair<int32_t, int32_t> sizes[] = {{0, 10}, {10, 0}, {-4, 8}, {8, INT32_MIN}, {65536, 32768}};
    for (const auto& s : sizes) {
        LibraryRandom().SeedAtFirstDraw(5);
        testing::RecordedProgress().clear();
        MakeMapArgs a = Middling(s.first, s.second);
        std::vector<ResourceRecord> resources{{200, 1, 2}};
        MakeMapOperation(NativeContext(LibraryRandom(), testing::RecordingReporter()), nullptr, a, resources);  // the grid is never touched
        EXPECT_TRUE(testing::RecordedProgress().empty()) << s.first << "x" << s.second;
        EXPECT_FALSE(LibraryRandom().seeded()) << s.first << "x" << s.second;
        EXPECT_EQ(resources.size(), 1u);
    }
}

TEST(MakeMap, ReportsTheStepsOfItsTable) {
    for (const bool resources : {true, false}) {
        MakeMapArgs a = Middling(24, 16);
        a.makeResources = resources;
        std::vector<std::string> reported, listed;
        for (const std::string& line : MakeOne(a, 3).progress) {
            if (line.rfind("step ", 0) == 0) reported.push_back(line.substr(5));
        }
        for (int i = 0; i < makemap_report::StepCount(resources); ++i) listed.push_back(makemap_report::kSteps[i].text);
        EXPECT_EQ(reported, listed) << resources;
    }
}

TEST(MakeMap, AnswersTheSettingsItResolved) {
    auto run = [](const MakeMapArgs& a, uint32_t seed) {
        LibraryRandom().SeedAtFirstDraw(seed);
        MapHolder m(std::max(a.width, 1), std::max(a.height, 1), 0);
        std::vector<ResourceRecord> resources;
        return MakeMapOperation(NativeContext(LibraryRandom(), nullptr), m.grid(), a, resources);
    };
    auto expect = [](const ResolvedSetting& s, bool drawn, int32_t value, const char* what) {
        EXPECT_TRUE(s.resolved) << what;
        EXPECT_EQ(s.drawn, drawn) << what;
        EXPECT_EQ(s.value, value) << what;
    };

    // The host's values, clamped; the land share is what the water leaves.
    MakeMapArgs given = Middling(30, 20);
    given.waterPercent = 130;
    given.fragmentation = -3;
    given.elevation = 40;
    given.temperature = 70;
    given.wetness = 250;
    given.resourceLevel = 20;
    const ResolvedSettings g = run(given, 9);
    expect(g.landPercent, false, 0, "land");
    expect(g.fragmentation, false, 0, "fragmentation");
    expect(g.elevation, false, 40, "elevation");
    expect(g.temperature, false, 70, "temperature");
    expect(g.wetness, false, 100, "wetness");
    expect(g.resourceLevel, false, 20, "resources");

    // Drawn: the land share and then the fragmentation are the first two
    // draws of the run; the others fall between the stages' own draws.
    MakeMapArgs drawn = given;
    drawn.randomLand = drawn.randomFragmentation = drawn.randomElevation = 1;
    drawn.randomTemperature = drawn.randomWetness = drawn.randomResources = 1;
    const ResolvedSettings d = run(drawn, 9);
    RandomSource twin;
    twin.SeedAtFirstDraw(9);
    expect(d.landPercent, true, static_cast<int32_t>(twin.Random(100)), "drawn land");
    expect(d.fragmentation, true, static_cast<int32_t>(twin.Random(100)), "drawn fragmentation");
    for (const ResolvedSetting* s : {&d.elevation, &d.temperature, &d.wetness, &d.resourceLevel}) {
        EXPECT_TRUE(s->resolved && s->drawn);
        EXPECT_GE(s->value, 0);
        EXPECT_LE(s->value, 100);
    }

    // Without resources the level is never resolved; a map left alone resolves nothing.
    given.makeResources = 0;
    EXPECT_FALSE(run(given, 9).resourceLevel.resolved);
    given.width = 0;
    const ResolvedSettings alone = run(given, 9);
    for (const ResolvedSetting* s : {&alone.landPercent, &alone.fragmentation, &alone.elevation,
                                     &alone.temperature, &alone.wetness, &alone.resourceLevel}) {
        EXPECT_FALSE(s->resolved);
    }
}

TEST(MakeMap, MapsAFewSquaresAcross) {
    // Every stage on maps of 1 to 3 squares in a direction; along an axis
    // that does not wrap, resources keep off the border where there is an
    // inner column or row, and stay on the map where there is none.
    struct Case { int32_t width, height; bool wrapX, wrapY; int32_t minX, maxX, minY, maxY; };
    const Case cases[] = {
        {1, 300, false, false, 0, 0, 1, 298},
        {2, 200, false, true, 1, 1, 0, 199},
        {3, 150, false, false, 1, 1, 1, 148},
        {300, 1, true, false, 0, 299, 0, 0},
        {1, 1, false, false, 0, 0, 0, 0},
        {3, 3, true, true, 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        MakeMapArgs a = Middling(c.width, c.height);
        a.wrapX = c.wrapX;
        a.wrapY = c.wrapY;
        a.waterPercent = 30;
        a.resourceLevel = 100;
        const MapRun r = MakeOne(a, 17);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(r.resources.size(), static_cast<size_t>(c.width * c.height / 50)) << size;
        for (const ResourceRecord& res : r.resources) {
            EXPECT_GE(res.x, c.minX) << size;
            EXPECT_LE(res.x, c.maxX) << size;
            EXPECT_GE(res.y, c.minY) << size;
            EXPECT_LE(res.y, c.maxY) << size;
        }
        for (const std::string& row : r.rows) {
            EXPECT_EQ(row.find_first_not_of("SsChMKNDfrPE"), std::string::npos) << size;
        }
    }
}

// The sea stage writes whole columns with wide stores: on columns that start
// at every 2-byte offset within 16 bytes and hold from 1 to 40 squares, and
// on columns of a map of millions of squares (written with streaming stores),
// a map asked for no land (wrapping both ways, so no border) is `S` on every
// square and not one code beyond a column's last square is touched.
TEST(MakeMap, SeaFillsEverySquareOfEveryColumnAndNothingBeyond) {
    constexpr uint16_t kGuard = 0x3F3F;  // what the columns hold before, and the space between them
    constexpr int32_t kGap = 9;          // guard codes checked after each column
    constexpr int32_t kWidth = 9;        // column x starts at code x modulo 8: every 2-byte offset, and one more
    std::vector<int32_t> heights;
    for (int32_t height = 1; height <= 40; ++height) heights.push_back(height);
    heights.push_back(240007);  // 2.16 million squares
    for (const int32_t height : heights) {
        const int32_t stride = (height + kGap + 7) / 8 * 8 + 1;  // codes from one column's start to the next
        std::vector<uint16_t> cells(static_cast<size_t>(kWidth) * stride, kGuard);
        std::vector<uint16_t*> columns;
        for (int32_t x = 0; x < kWidth; ++x) columns.push_back(cells.data() + x * stride);
        MakeMapArgs args;
        args.width = kWidth;
        args.height = height;
        args.wrapX = 1;
        args.wrapY = 1;
        args.waterPercent = 100;
        std::vector<ResourceRecord> resources;
        LibraryRandom().SeedAtFirstDraw(1);
        MakeMapOperation(NativeContext(LibraryRandom(), nullptr), columns.data(), args, resources);
        for (int32_t x = 0; x < kWidth; ++x) {
            for (int32_t y = 0; y < height + kGap; ++y) {
                ASSERT_EQ(columns[x][y], y < height ? 'S' : kGuard) << "height " << height << " x " << x << " y " << y;
            }
        }
    }
}

}  // namespace
}  // namespace tarnvale
