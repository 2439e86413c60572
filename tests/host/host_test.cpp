// The test host: loads the shipped library through the system loader, the
// way the game does, and checks what a host sees through the sixteen
// exports: the export table, SetDatabases on databases in host memory, the
// result lists with their count-and-fetch protocol, the progress callbacks,
// full settlement runs checked byte by byte, and every expected-result
// vector. Each test works on its own fresh copy of the library with the clock
// fixed, so every run draws the same numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <thread>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "HostKit.h"
#include "vocabulary/MapLocation.h"
#include "support/CaseNames.h"
#include "support/VectorRunner.h"

namespace hostkit {
namespace {

using tarnvale::MapHolder;

// The public records are the ones the vector runner's core records describe.
static_assert(sizeof(::UnitRecord) == sizeof(tarnvale::UnitRecord) &&
                  sizeof(::CityRecord) == sizeof(tarnvale::CityRecord) &&
                  sizeof(::PlayerRecord) == sizeof(tarnvale::PlayerRecord) &&
                  sizeof(::ResourceRecord) == sizeof(tarnvale::ResourceRecord) &&
                  sizeof(::SquareRecord) == sizeof(tarnvale::SquareRecord),
              "public and core records differ");

// A progress table that records every callback of the library.
struct ProgressLog {
    // The callbacks are plain functions without a context argument, so the log has to be static.
    // Tests share it and must clear it before a run whose events they check.
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    // The text is copied into the log, so the entry does not depend on how long the library keeps
    // its string.
    static void TARNVALE_CALL Title(const char* t) { Events().push_back(std::string("title:") + t); }
    static void TARNVALE_CALL Stage(const char* t) { Events().push_back(std::string("stage:") + t); }
    static void TARNVALE_CALL Step(const char* t) { Events().push_back(std::string("step:") + t); }
    static void TARNVALE_CALL Value(int32_t v) { Events().push_back("value:" + std::to_string(v)); }
    static const ProgressReporter* Table() {
        // The functions are matched to the table by position. Title, Stage and Step have the same
        // signature, so swapping them would still compile and mislabel the events.
        static const ProgressReporter table = {&Title, &Stage, &Step, &Value};
        return &table;
    }
};

std::unique_ptr<Library> FreshLibrary(uint32_t clockSeconds) {
    std::string error;
    std::unique_ptr<Library> lib = Library::LoadFreshCopy(&error);
    EXPECT_TRUE(lib) << error;
    // The clock is set after loading, which restarts the read count and ensures that draws from
    // here on see `clockSeconds`. The setting is process-wide and replaces the one made for an
    // earlier library.
    SetClock(clockSeconds);
    return lib;
}

// MakeMap on `map` with plain settings; wraps as given, resources made.
void MakeStandardMap(const Library& lib, MapHolder& map, uint32_t wrapY, uint32_t wrapX,
                     const ProgressReporter* progress) {
    // After the two wraps come pairs of a random flag and a value, with the flags all 0 so that
    // the values hold: water 45, temperature 50, fragmentation 40, wetness 50, elevation 30 and
    // resource level 60. The last 0 and 1 are the reserved argument and the request for resources.
    lib.x().MakeMap(map.grid(), map.width(), map.height(), wrapY, wrapX, 0, 45, 0, 50, 0, 40, 0, 50, 0, 30, 0, 60,
                    0, 1, progress);
}

std::vector<PlayerRecord> Players(const std::vector<int32_t>& quotas, uint8_t excludedMask = 0) {
    std::vector<PlayerRecord> players(quotas.size());
    for (size_t i = 0; i < quotas.size(); ++i) {
        std::memset(&players[i], 0xA5, sizeof(PlayerRecord));  // bytes the library does not read
        // Bit i of the mask excludes player i: with four players, 0x8 excludes the one at index 3.
        players[i].excluded = (excludedMask >> i) & 1u ? 1 : 0;
        players[i].cityQuota = quotas[i];
    }
    return players;
}

template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& v) {
    std::vector<uint8_t> out(v.size() * sizeof(T));
    // The raw bytes include padding, so a comparison also notices changes that no named field
    // would show. An empty vector is left out because its data pointer may be null.
    if (!out.empty()) std::memcpy(out.data(), v.data(), out.size());
    return out;
}

// Square distance with the wrap of city placement (both axes, always).
bool Neighbours(const UnitRecord& a, const UnitRecord& b, int32_t width, int32_t height) {
    return tarnvale::SquareDistance(a.x, a.y, b.x, b.y, true, true, width, height) <= 1;
}

// The loader tells the library about it (thread attach and detach on Windows).
void StartAndEndAHostThread() { std::thread([] {}).join(); }

// --- the export table --------------------------------------------------------

TEST(Exports, TheLibraryLoadsByNameWithAllSixteenExports) {
    std::string error;
    std::unique_ptr<Library> lib = Library::LoadByName(&error);
    ASSERT_TRUE(lib) << error;
    std::vector<std::string> missing;
    EXPECT_TRUE(lib->Bind(&missing));
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

#if defined(_WIN32)
TEST(Exports, TheDllExportsExactlyTheSixteenNamesAndImportsOnlySystemDlls) {
    std::string error;
    std::unique_ptr<Library> lib = Library::LoadByName(&error);
    ASSERT_TRUE(lib) << error;
    // Comparing whole lists catches extra exports as well as missing ones, including those that
    // have an ordinal but no name.
    EXPECT_EQ(ExportedNames(*lib), ExportNames());

    const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "ntdll.dll", "user32.dll", "advapi32.dll"};
    const std::vector<std::string> imports = ImportedModules(*lib);
    // Without this check an import table that was not found would let the loop below pass with
    // nothing examined.
    EXPECT_FALSE(imports.empty());
    for (std::string m : imports) {
        // Import tables may spell DLL names in any case, while the permitted names are lower case.
        // Taking the character as unsigned keeps negative values out of tolower, where they are
        // undefined.
        std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Searching with rfind from position 0 can match just at the start, so this is a prefix
        // test for the Windows API set names.
        EXPECT_TRUE(system.count(m) == 1 || m.rfind("api-ms-win-", 0) == 0) << "imports " << m;
    }
}
#endif

// --- the version ---------------------------------------------------------------

#if defined(_WIN32)
// The version resource as a host or an installer reads it, against the
// header the host was built with.
TEST(Version, TheDllsVersionResourceIsTheHeaders) {
    std::string error;
    std::unique_ptr<Library> lib = Library::LoadByName(&error);
    ASSERT_TRUE(lib) << error;
    DWORD ignored = 0;
    // A size of 0 means that the file has no version resource. The second argument is a required
    // output that carries nothing of use.
    const DWORD size = GetFileVersionInfoSizeA(lib->path().c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << lib->path();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(lib->path().c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The returned pointer leads into `info`, so that buffer must stay alive and unchanged while
    // the fields are read.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. For a version 1.2.3 the high part is 0x00010002 and the
    // low part 0x00030000, the last word being 0.
    const DWORD high = MAKELONG(TARNVALE_VERSION_MINOR, TARNVALE_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, TARNVALE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    // The texts, in the resource's first language and code page.
    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 2 * sizeof(WORD));
    char block[32];
    // The block name is the language and the code page as four hexadecimal digits each: 0x0409 and
    // 0x04B0 give "040904b0". Using the pair stored in the resource avoids assuming a language.
    std::snprintf(block, sizeof block, "%04x%04x", translation[0], translation[1]);
    const struct {
        const char* name;
        std::string expected;
    } texts[] = {
        {"FileVersion", TARNVALE_VERSION_STRING},   {"ProductVersion", TARNVALE_VERSION_STRING},
        {"ProductName", "Tarnvale"},                {"OriginalFilename", "Tarnvale.dll"},
        {"FileDescription", "Tarnvale world generator"},
    };
    for (const auto& t : texts) {
        const std::string query = std::string("\\StringFileInfo\\") + block + "\\" + t.name;
        char* value = nullptr;
        UINT chars = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars)) << query;
        EXPECT_EQ(std::string(value), t.expected) << t.name;
    }
}
#else
// The library a host finds by its plain name is the file of the header's
// version, and answers to its SONAME, libtarnvale.so.MAJOR.
TEST(Version, TheLibraryIsNamedByTheHeadersVersion) {
    std::string error;
    std::unique_ptr<Library> lib = Library::LoadByName(&error);
    ASSERT_TRUE(lib) << error;
    // The plain name may be a symbolic link, so the path is resolved to the real file before its
    // name is checked. realpath allocates the result, which is freed once it has been copied.
    char* real = realpath(lib->path().c_str(), nullptr);
    ASSERT_NE(real, nullptr) << lib->path();
    const std::string file(real);
    std::free(real);
    const std::string expected = std::string("/libtarnvale.so.") + TARNVALE_VERSION_STRING;
    // The comparison is on the end of the path. The min keeps a path shorter than the expected
    // ending from making the start position wrap below zero, which would make substr throw.
    EXPECT_EQ(file.substr(file.size() - std::min(file.size(), expected.size())), expected) << file;

    const std::string soname = "libtarnvale.so." + std::to_string(TARNVALE_VERSION_MAJOR);
    // RTLD_NOLOAD answers with a handle only if the library is already in memory, so a match
    // proves that both names mean the same load. A successful answer adds a reference, which the
    // dlclose below gives back.
    void* bySoname = dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(bySoname, lib->handle()) << soname << " is not the library loaded as libtarnvale.so";
    if (bySoname) dlclose(bySoname);
}
#endif

// --- SetDatabases on host memory --------------------------------------------

TEST(SetDatabases, AnswersZeroOnlyWhenEveryRequiredCodeIsKnown) {
    std::vector<TerrainTypeDef> missingS = StandardTerrain();
    // Leaving out the last code checked shows that the search does not stop early with success.
    missingS.erase(missingS.begin() + 1);  // 's', the last code checked
    std::vector<TerrainTypeDef> shuffled = StandardTerrain();
    std::reverse(shuffled.begin(), shuffled.end());
    // The duplicate C comes first and has another category, so neither a repeated code nor an
    // unlisted one may upset the count of required codes.
    std::vector<TerrainTypeDef> withExtras = {{'E', 0}, {'C', 7}};  // a duplicate C and the border code
    for (const TerrainTypeDef& t : StandardTerrain()) withExtras.push_back(t);
    std::vector<TerrainTypeDef> wideCode = StandardTerrain();
    // The low byte of 0x0143 is 0x43, the letter C, so a library that compared one byte would
    // wrongly accept it.
    wideCode[2].code = 0x0143;  // 'C' plus a high byte is another code
    struct Case {
        const char* what;
        std::vector<TerrainTypeDef> terrain;
        bool nullBegin;
        int32_t expected;
    } cases[] = {
        {"exactly the eleven, reversed", shuffled, true, 0},
        {"eleven plus E and a duplicate C", withExtras, true, 0},
        {"all but s", missingS, true, 25},
        {"C stored as 0x0143", wideCode, true, 25},
        {"empty, null begin and junk end", {}, true, 25},
        {"empty, begin == end", {}, false, 25},
    };
    // One library serves all the cases, so the failing ones after the two successes also show that
    // no earlier result is carried over.
    std::unique_ptr<Library> lib = FreshLibrary(1);
    for (const Case& c : cases) {
        HostDatabases db(StandardUnits(), c.terrain, c.nullBegin);
        const std::vector<uint8_t> before = db.Snapshot();
        EXPECT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), c.expected) << c.what;
        // The snapshot spans the junk and the pointers as well, so a write anywhere in either
        // database shows.
        EXPECT_EQ(db.Snapshot(), before) << c.what << ": the databases were written";
    }
    EXPECT_EQ(lib->x().SetDatabases(nullptr, nullptr), 25) << "a null terrain database reads as empty";
}

TEST(SetDatabases, ReplacesBothReferencesEvenWhenAnswering25) {
    std::unique_ptr<Library> lib = FreshLibrary(2);
    MapHolder map(40, 30);
    // The settlement call below places its cities on this grid, so the terrain has to be made
    // first.
    MakeStandardMap(*lib, map, 0, 0, nullptr);
    // Each database has a single city type with its own id, so the id of a placed city tells which
    // database was in use. Both objects must live until the settlement call has read them.
    HostDatabases first({{0x1111, 1, {}}}, StandardTerrain());
    std::vector<TerrainTypeDef> noS = StandardTerrain();
    noS.erase(noS.begin() + 1);
    HostDatabases second({{0x2222, 1, {}}}, noS);
    ASSERT_EQ(lib->x().SetDatabases(first.unitDatabase(), first.terrainDatabase()), 0);
    ASSERT_EQ(lib->x().SetDatabases(second.unitDatabase(), second.terrainDatabase()), 25);
    const std::vector<PlayerRecord> players = Players({2, 2});
    lib->x().MakeUnitsAndMines(map.grid(), 40, 30, 0, 0, 6, 10, 0, 0, 0, 2, players.data(), 0, 1, 0, 0, 0, 0, 0, 0,
                               nullptr);
    const std::vector<UnitRecord> units = lib->Units();
    // The loop below would pass without checking anything if no city had been placed.
    ASSERT_FALSE(units.empty());
    for (const UnitRecord& u : units) EXPECT_EQ(u.unitTypeId, 0x2222) << "cities typed from the second database";
}

// --- lists, counts and fetches ----------------------------------------------

TEST(Lists, EmptyBeforeAnyMakeCallAndFetchesWriteNothing) {
    std::unique_ptr<Library> lib = FreshLibrary(3);
    const Exports& x = lib->x();
    // The counts are joined bit by bit, so the result is 0 only when all six are 0. A sum could
    // hide a negative count against a positive one.
    EXPECT_EQ(x.NumberOfRoads() | x.NumberOfResources() | x.NumberOfMines() | x.NumberOfUnits() |
                  x.NumberOfKothRegionSquares() | x.NumberOfCTFSpawns(),
              0);
    // Each fetch gets the same patterned buffer, so a single comparison at the end covers all six.
    std::vector<uint8_t> buffer(256, 0xAA);
    const std::vector<uint8_t> untouched = buffer;
    x.FetchRoads(reinterpret_cast<RoadRecord*>(buffer.data()));
    x.FetchResources(reinterpret_cast<ResourceRecord*>(buffer.data()));
    x.FetchMines(reinterpret_cast<MineRecord*>(buffer.data()));
    x.FetchUnits(reinterpret_cast<UnitRecord*>(buffer.data()));
    x.FetchKothRegion(reinterpret_cast<SquareRecord*>(buffer.data()));
    x.FetchCTFSpawns(reinterpret_cast<SquareRecord*>(buffer.data()));
    EXPECT_EQ(buffer, untouched);
}

TEST(Lists, TwoMapsAccumulateTheirResourcesFirstMapFirst) {
    std::unique_ptr<Library> lib = FreshLibrary(4);
    MapHolder first(50, 40), second(30, 30);
    MakeStandardMap(*lib, first, 0, 1, nullptr);
    const std::vector<ResourceRecord> afterFirst = lib->Resources();
    ASSERT_FALSE(afterFirst.empty());
    for (const ResourceRecord& r : afterFirst) {
        EXPECT_EQ(r.value, 210);  // 150 + level 60
        // This map wraps in x but not in y. Resources may therefore lie in any column, but not in
        // the outermost rows 0 and 39 of its 40 rows.
        EXPECT_TRUE(r.x >= 0 && r.x < 50 && r.y >= 1 && r.y <= 38) << r.x << "," << r.y;
    }
    MakeStandardMap(*lib, second, 0, 0, nullptr);
    const std::vector<ResourceRecord> afterSecond = lib->Resources();
    // The size must be strictly greater before the memcmp, which reads as many bytes as the first
    // list holds from both lists.
    ASSERT_GT(afterSecond.size(), afterFirst.size());
    EXPECT_EQ(std::memcmp(afterSecond.data(), afterFirst.data(), afterFirst.size() * sizeof(ResourceRecord)), 0);
    // Fetching the list again must give identical bytes, showing that reading neither empties nor
    // reorders it.
    EXPECT_EQ(Bytes(lib->Resources()), Bytes(afterSecond)) << "a fetch does not remove";
    EXPECT_EQ(lib->x().NumberOfRoads(), 0);
    EXPECT_EQ(lib->x().NumberOfMines(), 0);
    EXPECT_EQ(lib->x().NumberOfUnits(), 0);
}

// --- progress -----------------------------------------------------------------

TEST(Progress, MakeMapReportsItsTitleOnceThenEveryStepInOrder) {
    std::unique_ptr<Library> lib = FreshLibrary(5);
    MapHolder map(48, 32);
    ProgressLog::Events().clear();
    MakeStandardMap(*lib, map, 0, 0, ProgressLog::Table());
    const std::vector<std::string>& e = ProgressLog::Events();
    // The assertion stops the test before begin() + 4 could run past a shorter log.
    ASSERT_GE(e.size(), 4u);
    const std::vector<std::string> opening = {"title:Making A Map With the World Builder", "stage:Building Land",
                                              "value:0", "step:Determining Terrain Types"};
    EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 4), opening);
    std::vector<std::string> labels;
    for (const std::string& s : e) {
        // Values are dropped here, so the expected list fixes the order of the labels without
        // tying it to how often progress is reported in between.
        if (s.rfind("value:", 0) != 0) labels.push_back(s);
    }
    const std::vector<std::string> expected = {
        "title:Making A Map With the World Builder", "stage:Building Land", "step:Determining Terrain Types",
        "stage:Terrain Building", "step:Building Land Masses", "stage:Terrain Building", "step:Filling Land Masses",
        "step:Elevated Terrain", "step:Hot and Cold Terrain", "step:Resources...."};
    EXPECT_EQ(labels, expected);
}

TEST(Progress, ANullReporterChangesNothing) {
    struct Run {
        std::vector<uint16_t> grid;
        std::vector<uint8_t> resources, units, koth, ctf, cities;
    };
    // Each run has its own library, seeded alike, and goes through map, settlement and assignment.
    // The reporter is the sole difference between the two runs, so unequal results point to it.
    auto run = [](const ProgressReporter* progress) {
        std::unique_ptr<Library> lib = FreshLibrary(6);
        MapHolder map(40, 32);
        MakeStandardMap(*lib, map, 1, 0, progress);
        HostDatabases db(StandardUnits(), StandardTerrain());
        EXPECT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), 0);
        const std::vector<PlayerRecord> players = Players({3, 2, 2});
        lib->x().MakeUnitsAndMines(map.grid(), 40, 32, 1, 0, 14, 12, 30, 60, 1, 3, players.data(), 0, 1, 1, 3, 1, 4,
                                   1, 12, progress);
        std::vector<UnitRecord> fetched = lib->Units();
        std::vector<CityRecord> cities(fetched.size());
        for (size_t i = 0; i < cities.size(); ++i) {
            // Fields and padding that are not filled below are zero in both runs, so a byte
            // comparison cannot differ through leftover memory.
            std::memset(&cities[i], 0, sizeof(CityRecord));
            cities[i].x = fetched[i].x;
            cities[i].y = fetched[i].y;
            cities[i].size = fetched[i].size;
            cities[i].entryId = fetched[i].entryId;
        }
        lib->x().AssignOwnersToCities(map.grid(), 40, 32, 1, 0, static_cast<int32_t>(cities.size()), 0,
                                      cities.data(), 1, 3, players.data(), progress);
        Run r;
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t y = 0; y < 32; ++y) r.grid.push_back(map.At(x, y));
        r.resources = Bytes(lib->Resources());
        r.units = Bytes(fetched);
        r.koth = Bytes(lib->KothRegion());
        r.ctf = Bytes(lib->CtfSpawns());
        r.cities = Bytes(cities);
        return r;
    };
    ProgressLog::Events().clear();
    const Run with = run(ProgressLog::Table());
    // This shows that the first run really reported. Otherwise two silent runs would agree and
    // prove nothing.
    ASSERT_FALSE(ProgressLog::Events().empty());
    // The log is cleared between the runs, so that an event found after the second one can only
    // come from a call that was given no reporter.
    ProgressLog::Events().clear();
    const Run without = run(nullptr);
    EXPECT_TRUE(ProgressLog::Events().empty());
    EXPECT_EQ(with.grid, without.grid);
    EXPECT_EQ(with.resources, without.resources);
    EXPECT_EQ(with.units, without.units);
    EXPECT_EQ(with.koth, without.koth);
    EXPECT_EQ(with.ctf, without.ctf);
    EXPECT_EQ(with.cities, without.cities);
}

// --- the clock seeds the random source --------------------------------------

TEST(Seeding, TheFirstDrawSeedsFromTheClockOncePerLoad) {
    // Two maps in one load: the clock at the first draw, then another clock.
    auto maps = [](uint32_t first, uint32_t later) {
        // `first` is the clock at the library's first draw and so decides the seed.
        std::unique_ptr<Library> lib = FreshLibrary(first);
        std::vector<std::vector<uint16_t>> cells(2);
        for (std::vector<uint16_t>& c : cells) {
            MapHolder m(32, 24);
            MakeStandardMap(*lib, m, 0, 0, nullptr);
            // The clock changes after the first map, so the second is made at `later`. If the
            // library seeded again, that second map would depend on it.
            SetClock(later);
            for (int32_t x = 0; x < 32; ++x)
                for (int32_t y = 0; y < 24; ++y) c.push_back(m.At(x, y));
        }
        return cells;
    };
    // a and b differ just in the later clock, so both of their maps must agree. a and c differ in
    // the first clock, so their first maps must not.
    const std::vector<std::vector<uint16_t>> a = maps(777, 5000), b = maps(777, 6000), c = maps(778, 5000);
    EXPECT_EQ(a, b) << "two loads seeded in the same second draw the same, and the clock is read once";
    EXPECT_NE(a[0], c[0]) << "another second, another map";
    EXPECT_NE(a[0], a[1]) << "the second map of a load continues the sequence";
}

// --- settlement through the exports -------------------------------------------

TEST(Settlement, MakeUnitsAndMinesDeliversWellFormedRecordsAndTouchesNoHostData) {
    constexpr int32_t kWidth = 60, kHeight = 40;
    std::unique_ptr<Library> lib = FreshLibrary(8);
    MapHolder map(kWidth, kHeight);
    MakeStandardMap(*lib, map, 0, 0, nullptr);
    // The grid is copied by value before settlement, because the library works on the map's own
    // cells and there would be nothing left to compare with.
    const std::vector<uint16_t> gridBefore = [&] {
        std::vector<uint16_t> c;
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y) c.push_back(map.At(x, y));
        return c;
    }();
    const int32_t resources = lib->x().NumberOfResources();
    HostDatabases db(StandardUnits(), StandardTerrain());
    ASSERT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), 0);
    const std::vector<uint8_t> dbBefore = db.Snapshot();
    // The mask 0x8 excludes the fourth player, so owners may be 0, 1, 2 or -1 for none, while the
    // player count passed on is still 4.
    const std::vector<PlayerRecord> players = Players({3, 2, 2, 2}, 0x8);
    const std::vector<uint8_t> playersBefore = Bytes(players);

    // This asks for 16 cities of size 20 with a spread of 25 per cent, an entry chance of 101, 2
    // marked cities, 3 spawns and 8 region squares.
    lib->x().MakeUnitsAndMines(map.grid(), kWidth, kHeight, 0, 0, 16, 20, 25, 101, 0, 4, players.data(), 0xFFFFFFFFu,
                               1, 1, 2, 1, 3, 1, 8, nullptr);

    const std::vector<UnitRecord> units = lib->Units(0xAA);
    ASSERT_GT(units.size(), 4u);
    // The number asked for is an upper bound, so the test accepts fewer cities but needs enough of
    // them for the pair checks to mean something.
    ASSERT_LE(units.size(), 16u);
    int marked = 0, first = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitRecord& u = units[i];
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_TRUE(u.unitTypeId == 0x0202 || u.unitTypeId == 0x0303) << u.unitTypeId;
        if (u.unitTypeId == 0x0202) {
            // 0xFFFF stands for no entry. The type 0x0202 has an empty list, so a city of that
            // type can have no other value.
            EXPECT_EQ(u.entryId, 0xFFFF) << "a type without entries";
        } else {
            EXPECT_TRUE(u.entryId == 0xFFFF || (u.entryId >= 0x31 && u.entryId <= 0x33)) << u.entryId;
        }
        EXPECT_TRUE(u.x >= 0 && u.x < kWidth && u.y >= 0 && u.y < kHeight);
        EXPECT_TRUE(u.owner >= -1 && u.owner <= 2) << "the excluded fourth player owns nothing: " << u.owner;
        EXPECT_LE(u.marked, 1);
        EXPECT_LE(u.isFirstCity, 1);
        // A first city has size 100. For the others, 25 per cent of 20 is 5, and the accepted
        // range runs from 20 - 5 = 15 to 20 + 4 = 24.
        EXPECT_TRUE(u.isFirstCity ? u.size == 100 : (u.size >= 15 && u.size <= 24)) << u.size;
        EXPECT_EQ(u.reservedA, -1);
        EXPECT_EQ(u.hostId, -1);
        EXPECT_EQ(u.reservedB, 3);
        // The padding must still hold the fill passed to Units, which shows that the fetch does
        // not write it. The fields checked before it hold other values and must have been written.
        EXPECT_EQ(u.padding[0], 0xAA);
        EXPECT_EQ(u.padding[1], 0xAA);
        marked += u.marked;
        first += u.isFirstCity;
        // Comparing with the earlier units covers each pair once. The distance wraps on both axes
        // although this map does not, so cities on opposite edges count as neighbours too.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Neighbours(u, units[j], kWidth, kHeight)) << "and " << j;
    }
    EXPECT_EQ(marked, 2);
    EXPECT_GE(first, 1);
    // The upper limit is the number of players who may own cities, the fourth being excluded.
    EXPECT_LE(first, 3);

    const std::vector<SquareRecord> ctf = lib->CtfSpawns();
    EXPECT_EQ(ctf.size(), 3u);
    for (const SquareRecord& s : ctf) {
        for (const UnitRecord& u : units) EXPECT_FALSE(s.x == u.x && s.y == u.y) << "spawn on a city";
    }
    // The region has one square more than asked for: 8 gives 9.
    EXPECT_EQ(lib->KothRegion().size(), 9u);
    EXPECT_EQ(lib->x().NumberOfResources(), resources);
    EXPECT_EQ(lib->x().NumberOfRoads(), 0);
    EXPECT_EQ(lib->x().NumberOfMines(), 0);
    EXPECT_EQ(db.Snapshot(), dbBefore);
    EXPECT_EQ(Bytes(players), playersBefore);
    std::vector<uint16_t> gridAfter;
    for (int32_t x = 0; x < kWidth; ++x)
        for (int32_t y = 0; y < kHeight; ++y) gridAfter.push_back(map.At(x, y));
    EXPECT_EQ(gridAfter, gridBefore);

    // A host thread coming and going changes nothing the fetch delivers.
    StartAndEndAHostThread();
    // The thread has already ended when the records are fetched again, so both its start and its
    // end lie between the two fetches.
    EXPECT_EQ(Bytes(lib->Units(0xAA)), Bytes(units));

    // A second call appends behind the first call's records.
    lib->x().MakeUnitsAndMines(map.grid(), kWidth, kHeight, 0, 0, 5, 20, 25, 101, 0, 4, players.data(), 0, 1, 0, 0,
                               1, 2, 1, 0, nullptr);
    const std::vector<UnitRecord> both = lib->Units(0xAA);
    ASSERT_GT(both.size(), units.size());
    // The first call's records must stay unchanged at the front, so a host can find the new ones
    // behind the old count.
    EXPECT_EQ(std::memcmp(both.data(), units.data(), units.size() * sizeof(UnitRecord)), 0);
    // The 2 spawns of the second call join the 3 of the first.
    EXPECT_EQ(lib->x().NumberOfCTFSpawns(), 5);
    // A request for 0 squares still adds one, so the 9 from the first call become 10.
    EXPECT_EQ(lib->x().NumberOfKothRegionSquares(), 10);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A count so large that its records cannot fit in memory: the allocation
// fails inside the library, and the host must get control back with every
// list whole, not an exception it cannot catch. The address space is capped
// for the call so that the failure comes at once.
TEST(Settlement, RunningOutOfMemoryEndsTheOperationWithoutHarmToTheHost) {
    constexpr int32_t kWidth = 30, kHeight = 20;
    std::unique_ptr<Library> lib = FreshLibrary(11);
    MapHolder map(kWidth, kHeight);
    MakeStandardMap(*lib, map, 0, 0, nullptr);
    HostDatabases db(StandardUnits(), StandardTerrain());
    ASSERT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), 0);
    const std::vector<PlayerRecord> players = Players({2, 2});

    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The first number in statm is the size of the process's whole address space in pages,
        // which is the quantity that RLIMIT_AS limits.
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    ASSERT_GT(pages, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit capped = saved;
    // The cap leaves 64 MiB above what is mapped now. That is room for ordinary work, while a list
    // growing towards 0x7FFFFFFF records soon runs out.
    capped.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    lib->x().MakeUnitsAndMines(map.grid(), kWidth, kHeight, 0, 0, 10, 20, 0, 50, 0, 2, players.data(), 0, 1, 0, 0,
                               0, 0, 1, 0x7FFFFFFF, nullptr);
    // The limit is lifted before the results are examined, because the checks and the region's
    // vector need memory of their own.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

    const int32_t squares = lib->x().NumberOfKothRegionSquares();
    EXPECT_GT(lib->x().NumberOfUnits(), 0);
    EXPECT_GT(squares, 0);
    // The count must lie strictly between 0 and the number asked for: the region was begun, and
    // the failure came before it was complete.
    EXPECT_LT(squares, 0x7FFFFFFF);
    std::vector<SquareRecord> region(static_cast<size_t>(squares));
    lib->x().FetchKothRegion(region.data());
    // The first and last records show that the list ends with a written record and not with a
    // half-grown tail.
    for (const SquareRecord& r : {region.front(), region.back()}) {
        EXPECT_TRUE(r.x >= 0 && r.x < kWidth && r.y >= 0 && r.y < kHeight) << r.x << "," << r.y;
    }
}
#endif

TEST(Settlement, NothingIsMadeWithoutCityTypesOrCities) {
    struct Case {
        const char* what;
        std::vector<UnitTypeDef> units;
        int32_t cityCount;
    } cases[] = {
        {"no unit type has its city flag", {{0x0101, 0, {1}}, {0x0102, 0, {}}}, 10},
        {"an empty unit database", {}, 10},
        {"a city count of 0", StandardUnits(), 0},
    };
    for (const Case& c : cases) {
        // A new library for each case starts with empty lists, so the zero counts below belong to
        // this case alone.
        std::unique_ptr<Library> lib = FreshLibrary(9);
        MapHolder map(30, 30);
        MakeStandardMap(*lib, map, 0, 0, nullptr);
        HostDatabases db(c.units, StandardTerrain());
        // The answer is 0 even for the empty unit database, because it depends on the terrain
        // codes.
        ASSERT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), 0);
        const std::vector<PlayerRecord> players = Players({2, 2});
        ProgressLog::Events().clear();
        // Marks, spawns and a region are all requested, so their absence shows that the call ended
        // before any of those steps.
        lib->x().MakeUnitsAndMines(map.grid(), 30, 30, 0, 0, c.cityCount, 10, 0, 50, 0, 2, players.data(), 0, 1, 1,
                                   1, 1, 3, 1, 4, ProgressLog::Table());
        // The four opening events still arrive, with empty stage and step texts, and nothing may
        // follow them.
        const std::vector<std::string> opening = {"title:Placing Units and Mines", "stage:", "value:0", "step:"};
        EXPECT_EQ(ProgressLog::Events(), opening) << c.what;
        EXPECT_EQ(lib->x().NumberOfUnits() + lib->x().NumberOfCTFSpawns() + lib->x().NumberOfKothRegionSquares(), 0)
            << c.what;
    }
}

TEST(Settlement, AssignOwnersToCitiesWritesOnlyOwnerFirstCitySizeAndEntry) {
    constexpr int32_t kWidth = 50, kHeight = 36;
    std::unique_ptr<Library> lib = FreshLibrary(10);
    MapHolder map(kWidth, kHeight);
    MakeStandardMap(*lib, map, 1, 1, nullptr);
    HostDatabases db(StandardUnits(), StandardTerrain());
    ASSERT_EQ(lib->x().SetDatabases(db.unitDatabase(), db.terrainDatabase()), 0);
    const std::vector<PlayerRecord> players = Players({2, 3, 1});
    lib->x().MakeUnitsAndMines(map.grid(), kWidth, kHeight, 1, 1, 12, 8, 50, 50, 1, 3, players.data(), 0, 0, 0, 0, 0,
                               0, 0, 0, nullptr);
    const std::vector<UnitRecord> placed = lib->Units();
    // Six is the sum of the quotas 2, 3 and 1, so there are enough cities to meet each player's
    // quota.
    ASSERT_GE(placed.size(), 6u);

    // The host's own cities: junk in everything the library only reads, a
    // preset first city, marked bytes of several values, owners of every kind.
    std::vector<CityRecord> cities(placed.size());
    for (size_t i = 0; i < cities.size(); ++i) {
        CityRecord& c = cities[i];
        std::memset(&c, 0x5A, sizeof c);
        c.hostId = 1000 + static_cast<int32_t>(i);
        c.unitTypeId = placed[i].unitTypeId;
        c.x = placed[i].x;
        c.y = placed[i].y;
        // Every third city gets a junk owner. The rest cycle through -1 to 2: city 1 gets 0, city
        // 2 gets 1, city 4 gets -1 and city 7 gets 2.
        c.owner = i % 3 == 0 ? 0x5A5A5A5A : static_cast<int32_t>(i % 4) - 1;
        c.isFirstCity = i == 2 ? 1 : 0;
        // The cast keeps the low byte, so the values spread over the byte's range: 7 x 37 = 259
        // becomes 3. The library must hand back values other than 0 and 1 unchanged.
        c.marked = static_cast<uint8_t>(i * 37);
        c.size = 5 + static_cast<int32_t>(i);
        c.entryId = i % 2 ? 0x31 : 0xFFFF;
    }
    // This copy is the reference for the fields that the library may not touch, since it writes
    // into `cities` in place.
    const std::vector<CityRecord> before = cities;
    const int32_t counts[] = {lib->x().NumberOfUnits(), lib->x().NumberOfResources(),
                              lib->x().NumberOfKothRegionSquares(), lib->x().NumberOfCTFSpawns()};
    ProgressLog::Events().clear();
    lib->x().AssignOwnersToCities(map.grid(), kWidth, kHeight, 1, 1, static_cast<int32_t>(cities.size()), 0,
                                  cities.data(), 1, 3, players.data(), ProgressLog::Table());

    const std::vector<std::string> progress = {
        "title:Assigning Cities", "stage:", "value:0", "step:", "stage:Assigning Owners", "value:0",
        "step:Defining Land Masses", "value:333", "step:Refining Land Masses", "value:667",
        "step:Positioning Units", "step:Clean Up", "value:1000"};
    EXPECT_EQ(ProgressLog::Events(), progress);
    int owned = 0;
    for (size_t i = 0; i < cities.size(); ++i) {
        SCOPED_TRACE("city " + std::to_string(i));
        const CityRecord& a = cities[i];
        const CityRecord& b = before[i];
        EXPECT_EQ(a.hostId, b.hostId);
        EXPECT_EQ(a.unitTypeId, b.unitTypeId);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.marked, b.marked);
        EXPECT_EQ(std::memcmp(a.padding, b.padding, 2), 0);
        // After the call no junk owner may remain: each city belongs to one of the three players
        // or to none.
        EXPECT_TRUE(a.owner >= -1 && a.owner <= 2) << a.owner;
        EXPECT_LE(a.isFirstCity, 1);
        EXPECT_TRUE(a.entryId == 0xFFFF || a.entryId == 0x31) << a.entryId;
        owned += a.owner >= 0;
    }
    EXPECT_GE(owned, 1);
    const int32_t countsAfter[] = {lib->x().NumberOfUnits(), lib->x().NumberOfResources(),
                                   lib->x().NumberOfKothRegionSquares(), lib->x().NumberOfCTFSpawns()};
    // The results go into the host's own array, so none of the library's lists may have grown.
    EXPECT_TRUE(std::equal(std::begin(counts), std::end(counts), std::begin(countsAfter)));

    ProgressLog::Events().clear();
    // With a count of 0 even the title is withheld, unlike MakeUnitsAndMines, which sends its
    // opening events before it stops.
    lib->x().AssignOwnersToCities(map.grid(), kWidth, kHeight, 1, 1, 0, 0, cities.data(), 1, 3, players.data(),
                                  ProgressLog::Table());
    EXPECT_TRUE(ProgressLog::Events().empty()) << "a city count of 0 reports nothing";
}

// --- expected-result vectors through the exports ------------------------------

// Runs a vector on a fresh copy of the library, through its exports, with the
// clock fixed at the vector's seed and the databases in host memory.
class ExportsBackend : public tarnvale::testing::VectorBackend {
public:
    // Reset must come before any other call on the backend, because the others reach the library
    // through lib_. Dropping the databases forces a vector to build its own instead of using those
    // of an earlier one.
    void Reset(uint32_t seed) override {
        db_.reset();
        lib_ = FreshLibrary(seed);
    }
    void BuildDatabases(const nlohmann::json& json) override {
        std::vector<UnitTypeDef> units;
        for (const nlohmann::json& u : json.at("units")) {
            UnitTypeDef t{u.at("id").get<uint16_t>(), u.at("isCity").get<uint8_t>(), {}};
            for (const nlohmann::json& e : u.at("entries")) t.entryIds.push_back(e.get<uint16_t>());
            units.push_back(t);
        }
        std::vector<TerrainTypeDef> terrain;
        for (const nlohmann::json& t : json.at("terrain")) {
            const std::string code = t.at("code").get<std::string>();
            // The cast through unsigned char keeps a character above 0x7F from being
            // sign-extended: 0xE9 becomes 0x00E9 and not 0xFFE9.
            terrain.push_back({static_cast<uint16_t>(static_cast<unsigned char>(code.at(0))),
                               t.at("category").get<int32_t>()});
        }
        // Building again frees the previous databases, so SetDatabases must be called afterwards
        // to give the library the new addresses. An empty terrain list becomes a null begin with a
        // junk end, which is the default.
        db_ = std::make_unique<HostDatabases>(units, terrain);
    }
    int32_t SetDatabases() override { return x().SetDatabases(db_->unitDatabase(), db_->terrainDatabase()); }
    void MakeMap(uint16_t** grid, const nlohmann::json& a, const ProgressReporter* progress) override {
        // The arguments are positional and mostly plain integers, so a swapped pair would still
        // compile. The names taken from the vector keep the order readable.
        x().MakeMap(grid, A(a, "width"), A(a, "height"), U(a, "wrapY"), U(a, "wrapX"), U(a, "randomLand"),
                    A(a, "waterPercent"), U(a, "randomTemperature"), A(a, "temperature"), U(a, "randomFragmentation"),
                    A(a, "fragmentation"), U(a, "randomWetness"), A(a, "wetness"), U(a, "randomElevation"),
                    A(a, "elevation"), U(a, "randomResources"), A(a, "resourceLevel"), U(a, "reserved"),
                    U(a, "makeResources"), progress);
    }
    void MakeUnitsAndMines(uint16_t** grid, const nlohmann::json& a, const tarnvale::PlayerRecord* players,
                           const ProgressReporter* progress) override {
        // The runner's player records are passed on as the public ones without copying, which
        // rests on the two having the same layout. The size checks near the top guard part of
        // that.
        x().MakeUnitsAndMines(grid, A(a, "width"), A(a, "height"), U(a, "wrapY"), U(a, "wrapX"), A(a, "cityCount"),
                              A(a, "citySize"), A(a, "citySizeSpread"), A(a, "entryChance"), U(a, "clusterCities"),
                              A(a, "playerCount"), reinterpret_cast<const PlayerRecord*>(players), U(a, "arg13"),
                              U(a, "flagFirstCities"), U(a, "markCities"), A(a, "markCount"), U(a, "makeCtfSpawns"),
                              A(a, "ctfSpawnCount"), U(a, "makeKothRegion"), A(a, "kothSquareCount"), progress);
    }
    void AssignOwnersToCities(uint16_t** grid, const nlohmann::json& a, tarnvale::CityRecord* cities,
                              const tarnvale::PlayerRecord* players, const ProgressReporter* progress) override {
        // The cities are changed in place through the cast pointer, so the runner sees the results
        // in its own records.
        x().AssignOwnersToCities(grid, A(a, "width"), A(a, "height"), U(a, "wrapY"), U(a, "wrapX"),
                                 A(a, "cityCount"), U(a, "clusterCities"), reinterpret_cast<CityRecord*>(cities),
                                 U(a, "flagFirstCities"), A(a, "playerCount"),
                                 reinterpret_cast<const PlayerRecord*>(players), progress);
    }
    std::vector<tarnvale::ResourceRecord> Resources() override { return As<tarnvale::ResourceRecord>(lib_->Resources()); }
    std::vector<tarnvale::UnitRecord> Units() override { return As<tarnvale::UnitRecord>(lib_->Units()); }
    std::vector<tarnvale::SquareRecord> KothRegion() override { return As<tarnvale::SquareRecord>(lib_->KothRegion()); }
    std::vector<tarnvale::SquareRecord> CtfSpawns() override { return As<tarnvale::SquareRecord>(lib_->CtfSpawns()); }
    int32_t RoadCount() override { return x().NumberOfRoads(); }
    int32_t MineCount() override { return x().NumberOfMines(); }

private:
    const Exports& x() const { return lib_->x(); }
    static int32_t A(const nlohmann::json& a, const char* name) { return tarnvale::testing::Arg(a, name); }
    // The number is read as signed and then converted, so -1 in a vector reaches the library as
    // 0xFFFFFFFF.
    static uint32_t U(const nlohmann::json& a, const char* name) { return static_cast<uint32_t>(A(a, name)); }
    template <typename To, typename From>
    static std::vector<To> As(const std::vector<From>& from) {
        // The records are copied byte for byte, which makes sense only for equal sizes, so a
        // mismatch stops the build here.
        static_assert(sizeof(To) == sizeof(From), "same record");
        std::vector<To> out(from.size());
        if (!out.empty()) std::memcpy(out.data(), from.data(), from.size() * sizeof(From));
        return out;
    }
    std::unique_ptr<Library> lib_;
    std::unique_ptr<HostDatabases> db_;
};

const std::string kVectorDir = std::string(TARNVALE_TEST_DATA) + "/vectors";

class Vector : public ::testing::TestWithParam<std::string> {};

TEST_P(Vector, MatchesThroughTheExports) {
    const nlohmann::json v = tarnvale::testing::LoadVector(kVectorDir, GetParam());
    ExportsBackend backend;
    // Every difference that RunVector returns becomes a failure of its own without ending the
    // test, so one run shows the full list.
    for (const std::string& d : tarnvale::testing::RunVector(backend, v)) ADD_FAILURE() << d;
}

// Each name that VectorNames returns becomes a separate test, so a single vector can be run or
// reported by itself.
INSTANTIATE_TEST_SUITE_P(All, Vector, ::testing::ValuesIn(tarnvale::testing::VectorNames(kVectorDir)),
                         tarnvale::testing::VectorTestName);

}  // namespace
}  // namespace hostkit
