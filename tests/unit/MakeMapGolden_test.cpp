// Golden results of the map maker: for fixed seeds and argument sets, a digest
// of everything a call produces, so that work on speed cannot change a result
// unnoticed. Each case was checked by eye against the rules before its digest
// was recorded (sizes, every wrapping, the extremes 0 and 100 of each setting,
// drawn settings, maps a few squares across, non-square maps).
//
// The digest is FNV-1a 64 over, in this order: every map code column by
// column (x outer, y inner; 2 bytes, little-endian), every resource record
// (value, x, y; 4 bytes each, little-endian), and every progress callback
// (its kind, a 0 byte, its text, a 0 byte, its value in 4 bytes).
//
// Set TARNVALE_GOLDEN_SHOW=1 to print each map with its digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeContext.h"
#include "support/CaseNames.h"
#include "vocabulary/RandomSource.h"
#include "support/Digest.h"
#include "support/NamedArgs.h"
#include "support/VectorRunner.h"
#include "terrain/MakeMap.h"

namespace tarnvale {
namespace {

using testing::Fnv1a64;
using testing::MapArgs;
using testing::ProgressEvent;

struct GoldenCase {
    const char* name;
    uint32_t seed;
    MakeMapArgs args;
    uint64_t digest;
};

const GoldenCase kCases[] = {
    {"middling-64x64-none", 101,
     MapArgs(64, 64).Water(60).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50).ResourceLevel(50)
         .MakeResources(), 0xBC339617C411BDB3ull},
    {"wide-96x40-wrapx", 102,
     MapArgs(96, 40).WrapX().Water(50).Temperature(30).Fragmentation(20).Wetness(70).Elevation(80)
         .ResourceLevel(80).MakeResources(), 0xDEC0ADF3BF71F982ull},
    {"tall-30x90-wrapy", 103,
     MapArgs(30, 90).WrapY().Water(40).Temperature(75).Fragmentation(90).Wetness(20).Elevation(95)
         .ResourceLevel(10).MakeResources(), 0xD66E6A8279AF9E18ull},
    {"drawn-50x50-wrapxy", 104, MapArgs(50, 50).WrapX().WrapY().AllDrawn().MakeResources(), 0x7292D5B39195417Bull},
    {"drawn-no-resources", 105, MapArgs(40, 30).WrapX().AllDrawn(), 0xB0FAD53AA7CFB2D7ull},
    {"all-zero-48x48", 106, MapArgs(48, 48).MakeResources(), 0x2508928433848E3Full},
    {"all-hundred-48x48", 107,
     MapArgs(48, 48).WrapY().Water(100).Temperature(100).Fragmentation(100).Wetness(100).Elevation(100)
         .ResourceLevel(100).MakeResources(), 0xB7D60F4275A5F969ull},
    {"full-land-high-48x48", 108,
     MapArgs(48, 48).WrapX().WrapY().Temperature(100).Fragmentation(100).Wetness(100).Elevation(100)
         .ResourceLevel(100).MakeResources(), 0x307ED85122CA8CC6ull},
    {"cold-wet-ragged-60x40", 109,
     MapArgs(60, 40).Water(30).Fragmentation(100).Wetness(100).MakeResources(), 0x2A48350A97B70DE6ull},
    {"hot-dry-blocky-60x40", 110,
     MapArgs(60, 40).WrapX().Water(35).Temperature(100).Elevation(100).ResourceLevel(100).MakeResources(),
     0x32A954022ED3CFFCull},
    {"big-200x120-wrapx", 111,
     MapArgs(200, 120).WrapX().Water(45).Temperature(55).Fragmentation(73).Wetness(45).Elevation(65)
         .ResourceLevel(40).MakeResources(), 0x57856321A8065960ull},
    {"tiny-1x1", 112,
     MapArgs(1, 1).Water(50).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50).ResourceLevel(50)
         .MakeResources(), 0xC528D67BE66FA00Bull},
    {"tiny-2x5-wrapx", 113,
     MapArgs(2, 5).WrapX().Water(20).Temperature(50).Fragmentation(50).Wetness(50).Elevation(50)
         .ResourceLevel(50).MakeResources(), 0xB4F92E06B9451704ull},
    {"tiny-3x3-wrapxy", 114,
     MapArgs(3, 3).WrapX().WrapY().Water(30).Temperature(40).Fragmentation(10).Wetness(60).Elevation(70)
         .ResourceLevel(90).MakeResources(), 0xBFCE0D381210754Full},
    {"strip-1x120-none", 115,
     MapArgs(1, 120).Water(20).Temperature(50).Fragmentation(50).Wetness(80).Elevation(50).ResourceLevel(100)
         .MakeResources(), 0x7E866679F426D6C5ull},
    {"strip-1x120-wrapx", 116,
     MapArgs(1, 120).WrapX().Water(20).Temperature(50).Fragmentation(50).Wetness(80).Elevation(50)
         .ResourceLevel(100).MakeResources(), 0x0D4EC27AF0B1E0F3ull},
};

struct GoldenRun {
    MapHolder map;
    std::vector<ResourceRecord> resources;
    std::vector<ProgressEvent> progress;
};

GoldenRun RunCase(const GoldenCase& c, bool withReporter) {
    LibraryRandom().SeedAtFirstDraw(c.seed);
    testing::RecordedProgress().clear();
    GoldenRun r{MapHolder(c.args.width, c.args.height, 0), {}, {}};
    MakeMapOperation(NativeContext(LibraryRandom(), withReporter ? testing::RecordingReporter() : nullptr),
                     r.map.grid(), c.args, r.resources);
    r.progress = testing::RecordedProgress();
    return r;
}

uint64_t Digest(const GoldenRun& r) {
    Fnv1a64 h;
    for (int32_t x = 0; x < r.map.width(); ++x)
        for (int32_t y = 0; y < r.map.height(); ++y) h.U16(r.map.At(x, y));
    for (const ResourceRecord& res : r.resources) {
        h.U32(static_cast<uint32_t>(res.value));
        h.U32(static_cast<uint32_t>(res.x));
        h.U32(static_cast<uint32_t>(res.y));
    }
    for (const ProgressEvent& e : r.progress) {
        h.Text(e.kind);
        h.Text(e.text);
        h.U32(static_cast<uint32_t>(e.value));
    }
    return h.value();
}

class MakeMapGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MakeMapGolden, DigestIsUnchanged) {
    const GoldenCase& c = GetParam();
    const GoldenRun run = RunCase(c, true);
    const uint64_t digest = Digest(run);
    if (std::getenv("TARNVALE_GOLDEN_SHOW")) {
        std::printf("%s: 0x%016llXull, %zu resources, %zu reports\n", c.name,
                    static_cast<unsigned long long>(digest), run.resources.size(), run.progress.size());
        for (const std::string& row : run.map.Rows()) std::printf("  %s\n", row.c_str());
    }
    EXPECT_EQ(digest, c.digest) << c.name;

    // Without a reporter: the same map and resources, no callback.
    const GoldenRun silent = RunCase(c, false);
    EXPECT_TRUE(silent.progress.empty());
    EXPECT_EQ(silent.map.Rows(), run.map.Rows());
    ASSERT_EQ(silent.resources.size(), run.resources.size());
    for (size_t i = 0; i < run.resources.size(); ++i) {
        EXPECT_EQ(silent.resources[i].value, run.resources[i].value);
        EXPECT_EQ(silent.resources[i].x, run.resources[i].x);
        EXPECT_EQ(silent.resources[i].y, run.resources[i].y);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeMapGolden, ::testing::ValuesIn(kCases),
                         testing::CaseTestName<GoldenCase>);

}  // namespace
}  // namespace tarnvale
