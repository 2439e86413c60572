// The apportioning and filling of land masses against a literal rendering of
// their rules (one random draw at a time, one square at a time, every
// coordinate wrapped by modulo), on random maps from 1 to 70 squares a side,
// random budgets and every fragmentation: the same map, the same count of
// land squares, the same progress values, the same map at every report and
// the same words drawn.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nativehost/DrawnWords.h"
#include "vocabulary/Processor.h"
#include "vocabulary/RandomSource.h"
#include "vocabulary/MapLocation.h"
#include "support/VectorRunner.h"
#include "terrain/LandMassGrowth.h"

namespace tarnvale {
namespace {


// The rules as written, on a twin generator.
struct Literal {
    RandomSource& rng;
    std::vector<int32_t> values;  // progress values, in order
    std::vector<std::vector<std::string>> seen;  // the map at each filling report

    void Apportion(int32_t budget, int32_t interval, std::vector<int32_t>& masses) {
        int32_t counter = 0;
        for (int32_t i = 0; i < budget; ++i) {
            if (i % interval == 0) values.push_back(counter++);
            masses[rng.Random(static_cast<uint32_t>(masses.size()))] += 1;
        }
    }

    int32_t Fill(MapHolder& map, const std::vector<int32_t>& masses, int32_t v, int32_t interval) {
        const int32_t w = map.width(), h = map.height();
        TerrainGrid grid = map.grid();
        int32_t land = 0;
        int32_t counter = 0;
        for (size_t k = 0; k < masses.size(); ++k) {
            int32_t remaining = masses[k];
            int32_t cx = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(w)));
            int32_t cy = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(h)));
            if (static_cast<int32_t>(k) % interval == 0) {
                values.push_back(counter++);
                seen.push_back(map.Rows());
            }
            for (int32_t attempts = 0;; ++attempts) {
                if (attempts == 50) break;
                int32_t hits = 0;
                if (remaining == 0) break;
                for (;;) {
                    if (hits == 50) break;
                    if (grid[cx][cy] == 'C') ++hits;
                    const uint32_t flip = rng.Random(2);
                    for (int32_t a = 0; a < 5; ++a) {
                        for (int32_t b = 0; b < 5; ++b) {
                            if (remaining == 0) continue;
                            if (static_cast<int32_t>(rng.Random(100)) >= 100 - v / 4) continue;
                            const int32_t px = WrappedCoordinate(int64_t{cx} + (flip ? a : b), w);
                            const int32_t py = WrappedCoordinate(int64_t{cy} + (flip ? b : a), h);
                            if (grid[px][py] == 'C') continue;
                            grid[px][py] = 'C';
                            ++land;
                            for (int32_t dx = -2; dx <= 2; ++dx) {
                                for (int32_t dy = -2; dy <= 2; ++dy) {
                                    if (dx == 0 && dy == 0) continue;
                                    uint16_t& near = grid[WrappedCoordinate(int64_t{px} + dx, w)][WrappedCoordinate(int64_t{py} + dy, h)];
                                    if (near == 'C') continue;
                                    const int32_t r = static_cast<int32_t>(rng.Random(100));
                                    const bool outer = dx == -2 || dx == 2 || dy == -2 || dy == 2;
                                    if (outer && r < v / 2 + 45) continue;
                                    near = 's';
                                }
                            }
                            --remaining;
                        }
                    }
                    for (int32_t* c : {&cx, &cy}) {
                        const int32_t sign = rng.Random(2) != 0 ? 1 : -1;
                        const int32_t size = static_cast<int32_t>(rng.Random(5));
                        *c += sign * size;
                    }
                    cx = WrappedCoordinate(cx, w);
                    cy = WrappedCoordinate(cy, h);
                    if (remaining == 0) break;
                }
                if (remaining == 0) break;
            }
        }
        return land;
    }
};

std::vector<int32_t> gReported;
const MapHolder* gWatched = nullptr;  // the map a report looks at, if any
std::vector<std::vector<std::string>> gSeen;
void TARNVALE_CALL IgnoreText(const char*) {}
void TARNVALE_CALL RecordValue(int32_t v) {
    gReported.push_back(v);
    if (gWatched) gSeen.push_back(gWatched->Rows());
}
const ProgressReporter kRecorder{IgnoreText, IgnoreText, IgnoreText, RecordValue};

// Each form of the filling this processor can run: the plain rules, word by
// word on bit planes (as on processors without bit deposit), and by bit
// deposit with the marks made eight words at a time (AVX2) or four at a time.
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
    for (int round = 0; round < 160; ++round) {
        const int32_t w = round < 16 ? sides[round] : sides[pick() % 16];
        const int32_t h = round < 16 ? sides[(round * 7) % 16] : sides[pick() % 16];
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
        const int32_t gotLand =
            FillLandMasses(LibraryRandom(), forms, MapView{got.grid(), w, h, false, false}, gotMasses, v, interval, progress);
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

}  // namespace
}  // namespace tarnvale
