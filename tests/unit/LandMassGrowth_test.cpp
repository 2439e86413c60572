// Land masses: the budget, count and progress-interval formulas; the block
// orientation and the wrapping of the filling on fixture maps, and maps
// smaller than a block; and the apportioning and filling against their rules
// as written (literal/LiteralLandMassGrowth.h: one random draw at a time, one
// square at a time) on random maps from 1 to 70 squares a side, random
// budgets and every fragmentation, in each form this processor runs and by
// the plain rules: the same map, the same count of land squares, the same
// progress values, the same map at every report and the same words drawn.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/DrawnWords.h"
#include "vocabulary/Processor.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"
#include "support/VectorRunner.h"
#include "terrain/LandMassGrowth.h"
#include "support/TwinSeed.h"
#include "literal/LiteralLandMassGrowth.h"

namespace tarnvale {
namespace {

using literal::Literal;


std::vector<int32_t> gReported;
const MapHolder* gWatched = nullptr;  // the map a report looks at, if any
std::vector<std::vector<std::string>> gSeen;
void TARNVALE_CALL IgnoreText(const char*) {}
void TARNVALE_CALL RecordValue(int32_t v) {
    gReported.push_back(v);
    if (gWatched) gSeen.push_back(gWatched->Rows());
}
const ProgressReporter kRecorder{IgnoreText, IgnoreText, IgnoreText, RecordValue};

// Each form of the filling this processor can run: word by word (as on
// processors without bit deposit), and by bit deposit with the marks made
// eight words at a time (AVX2) or four at a time.
struct FillForm {
    const char* name;
    ProcessorFeatures allowed;
    bool deposit;  // the form needs bit deposit
    bool wide;     // and AVX2
    bool plain;    // the plain rules, whatever the processor
};

class FillingForms : public ::testing::TestWithParam<FillForm> {
protected:
    void SetUp() override {
        const ProcessorFeatures& here = Processor();
        if ((GetParam().deposit && !here.fastBitDeposit) || (GetParam().wide && !here.avx2)) {
            GTEST_SKIP() << "this processor lacks that form";
        }
        limit_ = std::make_unique<ProcessorLimit>(GetParam().allowed);
    }
    void TearDown() override { limit_.reset(); }

private:
    std::unique_ptr<ProcessorLimit> limit_;
};

INSTANTIATE_TEST_SUITE_P(Forms, FillingForms,
                         ::testing::Values(FillForm{"Plain", {false, false, false}, false, false, true},
                                           FillForm{"WordByWord", {false, false, true}, false, false, false},
                                           FillForm{"DepositWideMarks", {true, true, true}, true, true, false},
                                           FillForm{"DepositNarrowMarks", {true, true, false}, true, false, false}),
                         [](const ::testing::TestParamInfo<FillForm>& info) { return info.param.name; });

TEST_P(FillingForms, MatchesTheLiteralRulesOnRandomMaps) {
    std::mt19937 pick(12345u);
    // Sides around the sizes where the fast paths start (5 for a block, 8 for
    // a coast read a column at a time), and larger ones.
    const int32_t sides[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 24, 33, 47, 70};
    // Then larger maps, where the squares laid between two reports lie far
    // apart, in many columns.
    const int32_t large[][2] = {{600, 445}, {517, 131}, {129, 1030}};
    constexpr int kSmallRounds = 160;
    for (int round = 0; round < kSmallRounds + 3; ++round) {
        const bool isLarge = round >= kSmallRounds;
        const int32_t w = isLarge ? large[round - kSmallRounds][0] : round < 16 ? sides[round] : sides[pick() % 16];
        const int32_t h =
            isLarge ? large[round - kSmallRounds][1] : round < 16 ? sides[(round * 7) % 16] : sides[pick() % 16];
        const int32_t v = static_cast<int32_t>(pick() % 101);
        const int32_t masses = 1 + static_cast<int32_t>(pick() % 12);
        const int32_t budget = static_cast<int32_t>(pick() % (static_cast<uint32_t>(w * h) + 1));
        const int32_t interval = 1 + static_cast<int32_t>(pick() % 4);
        const uint32_t seed = static_cast<uint32_t>(pick());
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " v " << v << " masses " << masses << " budget "
                                          << budget << " seed " << seed);

        RandomSource twin;
        twin.SeedAtFirstDraw(seed);
        Literal literal{twin, {}, {}};
        MapHolder expect(w, h, 'S');
        std::vector<int32_t> expectMasses(static_cast<size_t>(masses), 0);
        literal.Apportion(budget, interval, expectMasses);
        const int32_t expectLand = literal.Fill(expect, expectMasses, v, interval);

        LibraryRandom().SeedAtFirstDraw(seed);
        gReported.clear();
        gSeen.clear();
        const Progress progress(&kRecorder);
        MapHolder got(w, h, 'S');
        std::vector<int32_t> gotMasses(static_cast<size_t>(masses), 0);
        const ProcessorForms forms = GetParam().plain ? PlainForms() : ChooseForms();
        ApportionLand(LibraryRandom(), forms, budget, interval, gotMasses, progress);
        gWatched = &got;
        // The map starts as sea, as the map maker leaves it: the filling may
        // take it so without reading it (the other cases here read theirs).
        const int32_t gotLand = FillLandMasses(LibraryRandom(), forms, MapView{got.grid(), w, h, false, false}, gotMasses,
                                               v, interval, progress, StartingMap::kAllSea);
        gWatched = nullptr;

        ASSERT_EQ(gotMasses, expectMasses);
        ASSERT_EQ(gotLand, expectLand);
        ASSERT_EQ(got.Rows(), expect.Rows());
        ASSERT_EQ(gReported, literal.values);
        ASSERT_EQ(gSeen, literal.seen);
        ASSERT_EQ(WordsDrawnSince(seed, LibraryRandom()), WordsDrawnSince(seed, twin));
        ASSERT_EQ(LibraryRandom().NextWord(), twin.NextWord());
    }
}

// A host whose table loses its value entry partway through the filling (its
// callback clears it after two reports): the maps it saw are the literal
// rules' at those reports, and the map at the end is whole although the
// reports after that reached nobody.
ProgressReporter gDropping{IgnoreText, IgnoreText, IgnoreText, nullptr};
void TARNVALE_CALL RecordTwice(int32_t v) {
    RecordValue(v);
    if (gReported.size() == 2) gDropping.onValue = nullptr;
}

TEST_P(FillingForms, ReportsThatReachNobodySkipNoSquare) {
    const int32_t sizes[][2] = {{70, 47}, {600, 445}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        constexpr int32_t kMasses = 12, kFragmentation = 100, kInterval = 2;
        const int32_t budget = w * h / 3;
        const uint32_t seed = 4242u;
        SCOPED_TRACE(::testing::Message() << w << "x" << h);

        RandomSource twin;
        twin.SeedAtFirstDraw(seed);
        Literal literal{twin, {}, {}};
        MapHolder expect(w, h, 'S');
        std::vector<int32_t> masses(kMasses, 0);
        literal.Apportion(budget, kInterval, masses);
        literal.Fill(expect, masses, kFragmentation, kInterval);
        ASSERT_GT(literal.seen.size(), 2u);

        LibraryRandom().SeedAtFirstDraw(seed);
        const ProcessorForms forms = GetParam().plain ? PlainForms() : ChooseForms();
        MapHolder got(w, h, 'S');
        std::vector<int32_t> gotMasses(kMasses, 0);
        ApportionLand(LibraryRandom(), forms, budget, kInterval, gotMasses, Progress(nullptr));
        gReported.clear();
        gSeen.clear();
        gDropping.onValue = RecordTwice;
        gWatched = &got;
        FillLandMasses(LibraryRandom(), forms, MapView{got.grid(), w, h, false, false}, gotMasses, kFragmentation,
                       kInterval, Progress(&gDropping));
        gWatched = nullptr;

        ASSERT_EQ(gSeen.size(), 2u);
        EXPECT_EQ(gSeen[0], literal.seen[0]);
        EXPECT_EQ(gSeen[1], literal.seen[1]);
        EXPECT_EQ(got.Rows(), expect.Rows());
    }
}

// A host's map whose columns start `offset` bytes past a 64-byte boundary
// and lie `pitch` codes apart (the host's own layout, not MapHolder's).
class PlacedMap {
public:
    PlacedMap(int32_t w, int32_t h, size_t offset, size_t pitch, const MapHolder& from)
        : w_(w), h_(h), block_(pitch * static_cast<size_t>(w) + 64) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(block_.data());
        TerrainCode* first = block_.data() + ((64 - base % 64) % 64 + offset) / sizeof(TerrainCode);
        for (int32_t x = 0; x < w; ++x) columns_.push_back(first + pitch * static_cast<size_t>(x));
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) columns_[x][y] = from.At(x, y);
        }
    }
    MapView View() { return MapView{columns_.data(), w_, h_, false, false}; }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows(static_cast<size_t>(h_), std::string(static_cast<size_t>(w_), '?'));
        for (int32_t x = 0; x < w_; ++x) {
            for (int32_t y = 0; y < h_; ++y) rows[y][x] = static_cast<char>(columns_[x][y]);
        }
        return rows;
    }

private:
    int32_t w_, h_;
    std::vector<TerrainCode> block_;
    std::vector<TerrainCode*> columns_;
};

const PlacedMap* gWatchedPlaced = nullptr;
void TARNVALE_CALL RecordPlaced(int32_t v) {
    gReported.push_back(v);
    gSeen.push_back(gWatchedPlaced->Rows());
}
const ProgressReporter kPlacedRecorder{IgnoreText, IgnoreText, IgnoreText, RecordPlaced};

TEST_P(FillingForms, WritesTheHostsMapWhereverItsColumnsLie) {
    // The host's codes are written a cache line at a time where the map
    // holds only sea besides land and coast, and merged with the codes in
    // place elsewhere: columns at every place in their lines, some not on a
    // 16-byte boundary, some apart by a part of a line, the last rows of a
    // column in a line of their own or not, a map holding other codes, and
    // a map large enough to be written past the caches (one report).
    struct Case { int32_t w, h; size_t offset, pitch; bool otherCodes; int32_t interval; };
    const Case cases[] = {
        {70, 128, 0, 128, false, 3},  {70, 128, 16, 128, false, 3}, {70, 128, 32, 136, false, 3},
        {70, 128, 48, 160, false, 3}, {70, 100, 16, 104, false, 3}, {70, 128, 2, 128, false, 3},
        {70, 96, 16, 97, false, 3},   {70, 128, 16, 128, true, 3},  {2048, 2048, 16, 2048, false, 40},
    };
    std::mt19937 pick(777u);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " offset " << c.offset << " pitch " << c.pitch
                                          << (c.otherCodes ? " other codes" : ""));
        MapHolder start(c.w, c.h, code::kSea);
        if (c.otherCodes) {
            for (int i = 0; i < 200; ++i) start.Set(static_cast<int32_t>(pick() % 70), static_cast<int32_t>(pick() % 96), 'd');
        }
        const std::vector<int32_t> masses(40, 120);
        const int32_t v = 60, interval = c.interval;
        const uint32_t seed = static_cast<uint32_t>(pick());

        RandomSource twin;
        twin.SeedAtFirstDraw(seed);
        Literal literal{twin, {}, {}};
        MapHolder expect = start;
        const int32_t expectLand = literal.Fill(expect, masses, v, interval);

        LibraryRandom().SeedAtFirstDraw(seed);
        gReported.clear();
        gSeen.clear();
        PlacedMap got(c.w, c.h, c.offset, c.pitch, start);
        gWatchedPlaced = &got;
        const ProcessorForms forms = GetParam().plain ? PlainForms() : ChooseForms();
        const int32_t gotLand = FillLandMasses(LibraryRandom(), forms, got.View(), masses, v, interval,
                                               Progress(&kPlacedRecorder));
        gWatchedPlaced = nullptr;

        ASSERT_EQ(gotLand, expectLand);
        ASSERT_EQ(got.Rows(), expect.Rows());
        ASSERT_EQ(gReported, literal.values);
        ASSERT_EQ(gSeen, literal.seen);
    }
}

TEST(LandMassGrowth, LandBudgetAndProgressInterval) {
    struct Row { int32_t width, height, landPercent, budget; };
    const Row rows[] = {
        {100, 100, 30, 3000},
        {100, 100, 0, 0},
        {24, 16, 60, 230},            // 384 x 60 / 100 = 230.4
        {65536, 32767, 30, 644225433}, // area x 30 overflows 32 bits
        {65536, 32767, 100, 2147418112},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LandBudget(r.width, r.height, r.landPercent), r.budget) << r.width << "x" << r.height;
    }
    struct Interval { int32_t budget, interval; };
    const Interval intervals[] = {{0, 1}, {999, 1}, {1999, 1}, {2000, 2}, {3000, 3}, {2147418112, 2147418}};
    for (const Interval& i : intervals) EXPECT_EQ(ProgressInterval(i.budget), i.interval) << i.budget;
}

TEST(LandMassGrowth, LandMassCount) {
    struct Row { int32_t width, height, fragmentation, count; };
    const Row rows[] = {
        {100, 100, 0, 3},   {100, 100, 10, 26},  {100, 100, 50, 278}, {100, 100, 100, 3165},
        {64, 48, 37, 68},   {200, 120, 73, 1402}, {40, 40, 25, 24},   {10, 10, 50, 11},
        {1, 1, 100, 4},     {1, 1, 0, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LandMassCount(r.width, r.height, r.fragmentation), r.count)
            << r.width << "x" << r.height << " at " << r.fragmentation;
    }
}

TEST(LandMassGrowth, BlockOrientationAndWrapAcrossEdges) {
    // Fragmentation 0 places every block square it tries, so a land mass of 5
    // squares is the first row (flip 0) or column (flip nonzero) of its first
    // block. Centres near the far edges show that the block and its coast wrap,
    // although the map itself does not.
    const int32_t w = 12, h = 10;
    struct Case { bool byColumn; const char* name; };
    for (const Case c : {Case{false, "row across x edge"}, Case{true, "column across y edge"}}) {
        int32_t cx = 0, cy = 0;
        testing::SeedWhere([&](RandomSource& r) {
            cx = static_cast<int32_t>(r.Random(w));
            cy = static_cast<int32_t>(r.Random(h));
            const bool flip = r.Random(2) != 0;
            return flip == c.byColumn && (c.byColumn ? cy >= h - 3 : cx >= w - 3);
        });
        MapHolder m(w, h, code::kSea);
        const int32_t land = FillLandMasses(LibraryRandom(), ChooseForms(), m.View(false, false), {5}, 0, 1, Progress(nullptr));
        EXPECT_EQ(land, 5) << c.name;
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t y = 0; y < h; ++y) {
                // Offsets of (x, y) from the centre, wrapped forward into 0 .. size - 1.
                const int32_t ox = WrappedCoordinate(x - cx, w), oy = WrappedCoordinate(y - cy, h);
                const bool inLine = c.byColumn ? (ox == 0 && oy < 5) : (oy == 0 && ox < 5);
                int32_t gap = 99;  // king distance to the line, wrapping both ways
                for (int32_t i = 0; i < 5; ++i) {
                    const int32_t lx = WrappedCoordinate(cx + (c.byColumn ? 0 : i), w);
                    const int32_t ly = WrappedCoordinate(cy + (c.byColumn ? i : 0), h);
                    gap = std::min(gap, SquareDistance(x, y, lx, ly, true, true, w, h));
                }
                const TerrainCode got = m.At(x, y);
                if (inLine) {
                    EXPECT_EQ(got, code::kLand) << c.name << " at " << x << "," << y;
                } else if (gap == 1) {
                    EXPECT_EQ(got, code::kCoast) << c.name << " at " << x << "," << y;
                } else if (gap == 2) {
                    EXPECT_TRUE(got == code::kCoast || got == code::kSea) << c.name << " at " << x << "," << y;
                } else {
                    EXPECT_EQ(got, code::kSea) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(LandMassGrowth, TinyMapsStayOnTheMap) {
    // Blocks of 5 x 5 and coasts of 5 x 5 on maps 1 and 2 squares across wrap
    // onto the map many times over; the whole map becomes land.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 5}, {1, 7}, {3, 3}};
    for (const auto& size : sizes) {
        LibraryRandom().SeedAtFirstDraw(7);
        MapHolder m(size.first, size.second, code::kSea);
        const int32_t land = FillLandMasses(LibraryRandom(), ChooseForms(), m.View(false, false), {100, 0, 3}, 0, 1, Progress(nullptr));
        EXPECT_EQ(land, size.first * size.second);
        EXPECT_EQ(m.Count(code::kLand), land);
    }
}

}  // namespace
}  // namespace tarnvale
