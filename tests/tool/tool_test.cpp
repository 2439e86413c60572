// The world tool run as a user runs it: a child process with arguments,
// files in a scratch folder, the exit status and the two output streams.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boundary/LibraryRandom.h"
#include "tools/world/Palette.h"
#include "tools/world/PictureFont.h"
#include "tools/world/WorldPicture.h"
#include "tools/world/GameRules.h"
#include "nativehost/MapHolder.h"
#include "nativehost/NativeDatabases.h"
#include "boundary/WorldBuild.h"
#include "vocabulary/RandomSource.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A status of -1 means the child did not exit normally. It equals none of the exit codes the tests
// expect (0, 2 and 130), so such a run fails its check.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps every byte, which the comparisons of PNG files need. A file that cannot be
// opened reads as an empty string rather than as an error, so the tests check the exit status
// before they look at contents.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next child process starts. The folder must already exist, and an older file of that name is
// replaced.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives each test a scratch folder of its own and runs the tool inside it, so tests can use short
// relative names such as w.json and can list exactly what a run left behind.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps tests that run in parallel processes apart, and the test name keeps
        // the tests of one process apart.
        dir_ = fs::temp_directory_path() / ("tarnvale-tool-" + std::to_string(::getpid()) + "-" + info->name());
        // A process that died before TearDown may have left a folder of the same name, and its
        // files would spoil the exact listings that Files() is compared with.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs `tarnvale ARGS` in the scratch folder.
    ToolRun Tool(const std::string& args) {
        // The arguments are pasted in unquoted, so the shell splits them and a caller can write
        // --png '' for an empty name. The redirections name files in the scratch folder because
        // the cd comes first. Input from /dev/null keeps the child from waiting on a terminal.
        const std::string command = "cd '" + dir_.string() + "' && '" TARNVALE_TOOL "' " + args +
                                    " > stdout.txt 2> stderr.txt < /dev/null";
        ToolRun r;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code: an exit with 2 has to be unpacked
        // by WEXITSTATUS, which is meaningful only when WIFEXITED holds.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(dir_ / "stdout.txt");
        r.err = ReadFile(dir_ / "stderr.txt");
        // Both stream files go before the return, so that Files() shows only what the tool and the
        // test made themselves.
        fs::remove(dir_ / "stdout.txt");
        fs::remove(dir_ / "stderr.txt");
        return r;
    }
    // An absent or empty file makes the parser throw, which fails the running test.
    json Json(const std::string& name) { return json::parse(ReadFile(dir_ / name)); }
    // Lists folders as well as files, as paths relative to the scratch folder, such as "st" and
    // "st/12-clean-up.png". Directory iteration has no fixed order, so the names are sorted before
    // they are compared with a literal list.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(fs::relative(e.path(), dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// A decoded PNG, 8-bit RGB.
struct Decoded {
    // The size stays 0 by 0 when decoding fails, even if the pixel buffer was already allocated,
    // so a width above 0 is the sign of success.
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    tarnvale::tool::Rgb At(int x, int y) const {
        // Rows lie one after another with three bytes per pixel and no padding: in a picture 320
        // wide, pixel (10, 2) starts at byte (2 * 320 + 10) * 3 = 1950. The position is not
        // checked against the size, so callers must stay inside the picture.
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Uses libpng's simplified reader, which wants a zeroed structure with its version set before the
// file is opened. The format has to be chosen between the begin and finish calls, and before
// PNG_IMAGE_SIZE, which works out the buffer size from it.
Decoded DecodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded d;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    // Asking for RGB makes libpng convert whatever the file holds, such as a palette picture, so
    // At() can rely on three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which is the layout At() computes with.
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    // Set only after the pixels have been read, so a failed read keeps the zero size.
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// The core's own answer for a world file's seed, settings, players and rules:
// a host of its own (map, databases, player records) on a fresh WorldBuild.
struct CoreRun {
    // Rows and records stay in the order the core gave them. The comparisons go index by index, so
    // a different order counts as a difference.
    std::vector<std::string> rows;
    std::vector<tarnvale::ResourceRecord> resources;
    std::vector<tarnvale::UnitRecord> units;
    std::vector<tarnvale::SquareRecord> ctf, koth;
};

// Accepts only a JSON boolean; a number in its place makes get<bool> throw instead of passing for
// a flag.
uint32_t Flag(const json& j) { return j.get<bool>() ? 1u : 0u; }

// These two objects have static storage because their addresses go to SetDatabases, and the world
// is used after SetDatabasesFrom has returned. All tests in the process share them, so each use
// clears and refills both.
tarnvale::NativeUnitDatabase gUnits;
tarnvale::NativeTerrainDatabase gTerrain;

// Returns void because gtest's ASSERT macros need that. A fatal failure in here ends only this
// function, not the test that called it.
void SetDatabasesFrom(tarnvale::WorldBuild& world, const json& rules) {
    gUnits.unitTypes.clear();
    for (const json& u : rules["units"]) {
        tarnvale::NativeUnitType t{u["id"].get<uint16_t>(), u["isCity"].get<uint8_t>(), {}};
        for (const json& e : u["entries"]) t.entryIds.push_back(e.get<uint16_t>());
        gUnits.unitTypes.push_back(t);
    }
    gTerrain.terrainTypes.clear();
    // The rules write a code as a string while the database wants a 16-bit number, so the first
    // character is taken: "S" becomes 83.
    for (const json& t : rules["terrain"])
        gTerrain.terrainTypes.push_back({static_cast<uint16_t>(t["code"].get<std::string>()[0]), t["category"].get<int32_t>()});
    tarnvale::InstallDatabaseReader(&tarnvale::NativeDatabaseReader::Instance());
    // Zero means the rules were accepted. Another answer is possible: the bad-input test expects
    // the tool to report 25 for a world whose rules lack the code 's'.
    ASSERT_EQ(world.SetDatabases(&gUnits, &gTerrain), 0);
}

// Reads the players both of a world file and of the hand-written quotas in the assign test, so the
// two must have the same shape. Only these two fields are filled in; the others keep the state
// that value-initialisation gives them.
std::vector<tarnvale::PlayerRecord> PlayersFrom(const json& players) {
    std::vector<tarnvale::PlayerRecord> records(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        records[i] = tarnvale::PlayerRecord{};
        records[i].excluded = players[i]["excluded"].get<bool>() ? 1 : 0;
        records[i].cityQuota = players[i]["cityQuota"].get<int32_t>();
    }
    return records;
}

// A setting in the world file is either a number or the string "random", while the library takes a
// flag and a value. Together the two helpers turn 55 into flag 0 with value 55, and "random" into
// flag 1 with value 0. Any string counts as random.
int32_t SettingArg(const json& s) { return s.is_string() ? 0 : s.get<int32_t>(); }
uint32_t RandomFlag(const json& s) { return s.is_string() ? 1u : 0u; }

// Repeats the tool's work from the world file alone. None of the command-line options reach this
// function, so it can agree with the tool only if the file records everything the result depends
// on.
CoreRun CoreGenerate(const json& w) {
    CoreRun r;
    auto world = std::make_unique<tarnvale::WorldBuild>();
    SetDatabasesFrom(*world, w["rules"]);
    // One seed serves both generation calls. Nothing here seeds again between them, so MakeMap has
    // to run before MakeUnitsAndMines for the draws to fall in the tool's order.
    tarnvale::LibraryRandom().SeedAtFirstDraw(w["seed"].get<uint32_t>());
    const int32_t width = w["map"]["width"], height = w["map"]["height"];
    const uint32_t wrapX = Flag(w["map"]["wrapX"]), wrapY = Flag(w["map"]["wrapY"]);
    tarnvale::MapHolder map(width, height);
    const json& m = w["makeMap"];
    // wrapY comes before wrapX although width comes before height. Both flags have the same type,
    // so the compiler would not notice a swap. Each setting takes two arguments, the random flag
    // and then the value.
    world->MakeMap(map.grid(), width, height, wrapY, wrapX, RandomFlag(m["waterPercent"]),
                   SettingArg(m["waterPercent"]), RandomFlag(m["temperature"]), SettingArg(m["temperature"]),
                   RandomFlag(m["fragmentation"]), SettingArg(m["fragmentation"]), RandomFlag(m["wetness"]),
                   SettingArg(m["wetness"]), RandomFlag(m["elevation"]), SettingArg(m["elevation"]),
                   RandomFlag(m["resourceLevel"]), SettingArg(m["resourceLevel"]), 0, Flag(m["makeResources"]),
                   nullptr);
    const json& s = w["makeUnitsAndMines"];
    std::vector<tarnvale::PlayerRecord> players = PlayersFrom(w["players"]);
    // Works on the grid that MakeMap has just filled. The player count and the player array must
    // come from the same vector, and that vector has to live until the call returns.
    world->MakeUnitsAndMines(map.grid(), width, height, wrapY, wrapX, s["cityCount"], s["citySize"],
                             s["citySizeSpread"], s["entryChance"], Flag(s["clusterCities"]),
                             static_cast<int32_t>(players.size()), players.data(), 0, Flag(s["flagFirstCities"]),
                             Flag(s["markCities"]), s["markCount"], Flag(s["makeCtfSpawns"]), s["ctfSpawnCount"],
                             Flag(s["makeKothRegion"]), s["kothSquareCount"], nullptr);
    // The results are gathered into r because the map and the world are both destroyed when this
    // function returns.
    r.rows = map.Rows();
    r.resources = world->lists().resources.records();
    r.units = world->lists().units.records();
    r.ctf = world->lists().ctfSpawns.records();
    r.koth = world->lists().kothRegion.records();
    return r;
}

void ExpectUnitsEqual(const json& units, const std::vector<tarnvale::UnitRecord>& core) {
    // The sizes must match before the loop, which indexes both lists by the length of the core's.
    // From there on EXPECT is used, so one run reports every differing field.
    ASSERT_EQ(units.size(), core.size());
    for (size_t i = 0; i < core.size(); ++i) {
        const json& u = units[i];
        const tarnvale::UnitRecord& c = core[i];
        // Adds the index to each failure message below, since the checks themselves name only the
        // field.
        SCOPED_TRACE("unit " + std::to_string(i));
        EXPECT_EQ(u["owner"], c.owner);
        EXPECT_EQ(u["unitTypeId"], c.unitTypeId);
        EXPECT_EQ(u["x"], c.x);
        EXPECT_EQ(u["y"], c.y);
        EXPECT_EQ(u["marked"], c.marked);
        EXPECT_EQ(u["isFirstCity"], c.isFirstCity);
        EXPECT_EQ(u["size"], c.size);
        EXPECT_EQ(u["entryId"], c.entryId);
        // The reserved fields are compared too, so a value the tool drops or changes in them is
        // noticed as well.
        EXPECT_EQ(u["reservedA"], c.reservedA);
        EXPECT_EQ(u["hostId"], c.hostId);
        EXPECT_EQ(u["reservedB"], c.reservedB);
    }
}

void ExpectSquaresEqual(const json& squares, const std::vector<tarnvale::SquareRecord>& core) {
    // As with units, the length is settled first so that the loop cannot run past the end of the
    // shorter list.
    ASSERT_EQ(squares.size(), core.size());
    for (size_t i = 0; i < core.size(); ++i) {
        EXPECT_EQ(squares[i]["x"], core[i].x) << "square " << i;
        EXPECT_EQ(squares[i]["y"], core[i].y) << "square " << i;
    }
}

// Options for a 40 by 28 world in which many features meet: wrapping in y, one random setting, a
// player with a quota of 0, an excluded player, marked cities, spawns and a region. Each test adds
// its own seed. The agreement test relies on the two counts given here, so changing them means
// changing its expected 3 and 13.
const char* kBusyWorld =
    "--width 40 --height 28 --wrap-y --water-percent 55 --fragmentation 20 --temperature random "
    "--city-count 36 --city-size 8 --city-size-spread 25 --entry-chance 60 --quotas 3,2,0,3 --exclude 3 "
    "--mark-cities --mark-count 3 --make-ctf-spawns --ctf-spawn-count 3 --make-koth-region --koth-square-count 12";

TEST_F(ToolTest, SameSeedAndOptionsGiveByteIdenticalFiles) {
    // The two runs differ only in the names of their outputs, so a file that recorded its own name
    // would break the comparison.
    for (const char* name : {"a", "b"}) {
        const ToolRun r = Tool(std::string("generate --seed 424242 ") + kBusyWorld + " --json " + name + ".json --png " +
                           name + ".png -q");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(ReadFile(dir_ / "a.json"), ReadFile(dir_ / "b.json"));
    EXPECT_EQ(ReadFile(dir_ / "a.png"), ReadFile(dir_ / "b.png"));
    // The neighbouring seed is the counter-check: output that ignored the seed would pass the two
    // equalities above.
    ASSERT_EQ(Tool(std::string("generate --seed 424243 ") + kBusyWorld + " --json c.json -q").status, 0);
    EXPECT_NE(ReadFile(dir_ / "a.json"), ReadFile(dir_ / "c.json"));
}

// Runs the tool, reads its world file back and lets CoreGenerate make the same world directly;
// then every list of the file is compared with the core's, in order.
TEST_F(ToolTest, WorldFileAgreesWithTheCoreForItsSeed) {
    const ToolRun r = Tool(std::string("generate --seed 2000006 ") + kBusyWorld + " --json w.json --no-preview --no-report");
    ASSERT_EQ(r.status, 0) << r.err;
    // With preview and report both off nothing may reach standard output, even without -q.
    EXPECT_EQ(r.out, "");
    const json w = Json("w.json");
    EXPECT_EQ(w["format"], "tarnvale world");
    EXPECT_EQ(w["version"], 1);
    // The file must keep the request "random" and not a drawn number in this place, because
    // CoreGenerate has to ask for the same random draw again to stay in step with the tool.
    EXPECT_EQ(w["makeMap"]["temperature"], "random");
    const CoreRun core = CoreGenerate(w);
    // Empty lists would compare as equal and prove nothing, so the lists must have contents before
    // they are compared.
    ASSERT_FALSE(core.units.empty());
    ASSERT_FALSE(core.resources.empty());
    ASSERT_EQ(core.ctf.size(), 3u);
    // The region holds one square more than the count asked for: 12 gives 13.
    ASSERT_EQ(core.koth.size(), 13u);
    EXPECT_EQ(w["grid"].get<std::vector<std::string>>(), core.rows);
    ASSERT_EQ(w["resources"].size(), core.resources.size());
    for (size_t i = 0; i < core.resources.size(); ++i) {
        EXPECT_EQ(w["resources"][i]["value"], core.resources[i].value);
        EXPECT_EQ(w["resources"][i]["x"], core.resources[i].x);
        EXPECT_EQ(w["resources"][i]["y"], core.resources[i].y);
    }
    ExpectUnitsEqual(w["units"], core.units);
    ExpectSquaresEqual(w["ctfSpawns"], core.ctf);
    ExpectSquaresEqual(w["kothRegion"], core.koth);
    // A world without roads or mines still has both keys, each with an empty array.
    EXPECT_EQ(w["roads"], json::array());
    EXPECT_EQ(w["mines"], json::array());
}

// The values recorded for random settings are the ones the map was made with:
// the resource count follows from the level, the hot land lies in the hot
// band and the cold land in the cold bands that temperature and wetness give.
TEST_F(ToolTest, RecordedRandomSettingsAreTheOnesTheMapWasMadeWith) {
    // Several seeds are tried because a single set of drawn values might fit the formulas by
    // chance.
    for (uint32_t seed : {11u, 12u, 13u}) {
        const ToolRun r = Tool("generate --seed " + std::to_string(seed) +
                           " --width 60 --height 40 --water-percent random --fragmentation random --elevation random "
                           "--temperature random --wetness random --resource-level random --json w.json -q "
                           "--no-preview --no-report");
        ASSERT_EQ(r.status, 0) << r.err;
        const json w = Json("w.json");
        // The drawn values stand under "resolved", apart from the requests, which stay "random".
        // The water setting appears there as landPercent.
        const json& res = w["makeMap"]["resolved"];
        for (const char* name : {"landPercent", "fragmentation", "elevation", "temperature", "wetness"}) {
            ASSERT_TRUE(res[name].is_number_integer()) << name;
            // A drawn value stays below 100, although an option such as --temperature accepts 100
            // itself.
            EXPECT_LT(res[name].get<int>(), 100) << name;
        }
        const int level = res["resourceLevel"], t = res["temperature"], u = res["wetness"], H = 40;
        // The full level gives one resource per 50 squares, here 2400 / 50 = 48, and the level
        // scales that down with the fraction cut off: level 37 gives 17.76 and so 17.
        EXPECT_EQ(static_cast<int>(w["resources"].size()), static_cast<int>((60.0 * 40 / 50) * (level / 100.0)));
        // The hot band reaches this many rows to each side of the middle. With temperature 60 and
        // wetness 30 it is 70 * 0.6 * 0.5 * 40 / 100 = 8.4, cut to 8, so the band covers rows 12
        // to 27.
        const int hotReach = static_cast<int>((((100 - u) * (t / 100.0)) * 0.5 * H) / 100);
        // Depth of the cold band at each edge. With temperature 60 and wetness 30 the first part
        // is 30 * 0.4 * 0.5 * 40 / 100 = 2.4 and the fixed part is 1.0. Only the sum 3.4 is cut,
        // to 3, which gives rows 0 to 2 and 37 to 39. The fixed part keeps one cold row at each
        // edge even when the first part is 0.
        const int coldDepth = static_cast<int>((((u * ((100 - t) / 100.0)) * 0.5) * H) / 100 + (2.5 * H) / 100);
        for (int y = 0; y < H; ++y) {
            const std::string row = w["grid"][static_cast<size_t>(y)];
            const bool hot = y >= H / 2 - hotReach && y < H / 2 + hotReach;
            const bool cold = y < coldDepth || y >= H - coldDepth;
            // The check goes one way only: a band may well contain none of its code, but the code
            // must not appear outside the band.
            if (!hot) {
                EXPECT_EQ(row.find('D'), std::string::npos) << "seed " << seed << " row " << y;
            }
            if (!cold) {
                EXPECT_EQ(row.find('N'), std::string::npos) << "seed " << seed << " row " << y;
            }
        }
    }
}

// Assigns new owners to a generated world with the tool, does the same with the core on the cities
// of the first file, and compares. Afterwards the fields that are meant to change are put back, so
// that one comparison of the whole document covers all the rest.
TEST_F(ToolTest, GenerateThenAssignRoundTrips) {
    ASSERT_EQ(Tool(std::string("generate --seed 77 ") + kBusyWorld + " --json w.json -q").status, 0);
    // Three quotas replace the four players the world was made with, so the player list itself
    // must change too.
    const ToolRun r = Tool("assign w.json --seed 5 --quotas 4,4,2 --cluster-cities --reset-first-cities --json a.json -q");
    ASSERT_EQ(r.status, 0) << r.err;
    json before = Json("w.json"), after = Json("a.json");

    // The core on the same host cities, with the same seed.
    auto world = std::make_unique<tarnvale::WorldBuild>();
    SetDatabasesFrom(*world, before["rules"]);
    // The assignment has a seed of its own, 5, and does not carry on from the draws of seed 77
    // that made the world.
    tarnvale::LibraryRandom().SeedAtFirstDraw(5);
    const int32_t width = before["map"]["width"], height = before["map"]["height"];
    // Built from the saved rows and not generated again, so the core sees exactly the map that the
    // tool read.
    tarnvale::MapHolder map(before["grid"].get<std::vector<std::string>>());
    ASSERT_EQ(map.width(), width);
    std::vector<tarnvale::CityRecord> cities;
    // The records keep the order of the file's units, so index i means the same city in both lists
    // below.
    for (const json& u : before["units"]) {
        tarnvale::CityRecord c{};
        c.hostId = u["hostId"];
        c.unitTypeId = u["unitTypeId"];
        c.x = u["x"];
        c.y = u["y"];
        c.owner = u["owner"];
        c.isFirstCity = 0;  // --reset-first-cities
        c.marked = u["marked"];
        c.size = u["size"];
        c.entryId = u["entryId"];
        cities.push_back(c);
    }
    // Serves twice: as the core's input and as the exact player list that the tool must write into
    // the new file.
    const json quotas = json::parse(R"([{"excluded": false, "cityQuota": 4}, {"excluded": false, "cityQuota": 4},
                                        {"excluded": false, "cityQuota": 2}])");
    std::vector<tarnvale::PlayerRecord> players = PlayersFrom(quotas);
    // Changes the city records in place; the loop below reads the new owners and sizes from this
    // same vector.
    world->AssignOwnersToCities(map.grid(), width, height, Flag(before["map"]["wrapY"]),
                                Flag(before["map"]["wrapX"]), static_cast<int32_t>(cities.size()), 1, cities.data(),
                                1, static_cast<int32_t>(players.size()), players.data(), nullptr);
    ASSERT_EQ(after["units"].size(), cities.size());
    for (size_t i = 0; i < cities.size(); ++i) {
        // A reference, not a copy, because the loop also writes the old values back into the
        // document.
        json& u = after["units"][i];
        EXPECT_EQ(u["owner"], cities[i].owner) << i;
        EXPECT_EQ(u["isFirstCity"], cities[i].isFirstCity) << i;
        EXPECT_EQ(u["size"], cities[i].size) << i;
        EXPECT_EQ(u["entryId"], cities[i].entryId) << i;
        // Everything else of the world comes back as it was.
        for (const char* f : {"owner", "isFirstCity", "size", "entryId"}) u[f] = before["units"][i][f];
    }
    EXPECT_EQ(after["players"], quotas);
    EXPECT_EQ(after["assignOwnersToCities"]["seed"], 5);
    EXPECT_EQ(after["assignOwnersToCities"]["clusterCities"], true);
    // Together with the players and the report this block is expected to differ, so it is taken
    // out before the whole documents are compared.
    after.erase("assignOwnersToCities");
    after["players"] = before["players"];
    after.erase("report");  // worked out again for the new owners
    before.erase("report");
    EXPECT_EQ(after, before);

    // Without --json the world is written back in place; the assigned file
    // draws and reads back like any other.
    ASSERT_EQ(Tool("assign w.json --seed 5 -q --no-preview --no-report").status, 0);
    EXPECT_TRUE(Json("w.json").contains("assignOwnersToCities"));
    ASSERT_EQ(Tool("render a.json --png a.png").status, 0);
}

// Draws a saved world and samples the middle of map squares, checking terrain and cities against
// the colours the tool's own palette and rules give.
TEST_F(ToolTest, PictureHasTheExpectedSizeAndColours) {
    ASSERT_EQ(Tool(std::string("generate --seed 31 ") + kBusyWorld + " --json w.json -q --no-preview --no-report").status, 0);
    const ToolRun r = Tool("render w.json --png p.png --scale 6");
    ASSERT_EQ(r.status, 0) << r.err;
    const Decoded png = DecodePng(dir_ / "p.png");
    const json w = Json("w.json");
    // The scale has to match the --scale option above, since every pixel position below is
    // computed from it.
    const int scale = 6, width = w["map"]["width"], height = w["map"]["height"];
    ASSERT_GT(png.width, 0);
    // The map takes 40 * 6 = 240 pixels plus a margin on each side, and the picture is never
    // narrower than 320.
    EXPECT_EQ(png.width, std::max(width * scale + 2 * tarnvale::tool::kMargin, 320));
    EXPECT_GT(png.height, height * scale + 2 * tarnvale::tool::kMargin);  // the legend is below the map

    // The world was made without --rules, so the built-in colours are the ones its picture must
    // show.
    const tarnvale::tool::Rules& rules = tarnvale::tool::BuiltInRules();
    // Squares whose plain terrain colour may be covered by something drawn there: a block of 3 by
    // 3 around each city, spawn and region square. Positions that fall off the map are harmless,
    // as no sampled square matches them.
    std::set<std::pair<int, int>> special;
    for (const char* list : {"units", "ctfSpawns", "kothRegion"})
        for (const json& s : w[list])
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) special.insert({s["x"].get<int>() + dx, s["y"].get<int>() + dy});
    // Picks the middle pixel of a square, away from its edges: square 2 begins 12 pixels from the
    // left of the map and is sampled at 15.
    const auto centre = [&](int x, int y) {
        return png.At(tarnvale::tool::MapLeft() + x * scale + scale / 2, tarnvale::tool::MapTop("", scale) + y * scale + scale / 2);
    };
    // Counts the comparisons made. The grid of samples has 10 rows of 8 squares, 80 in all, and if
    // nearly all were skipped as special the test would pass without checking anything.
    int checked = 0;
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 5) {
            if (special.count({x, y})) continue;
            const char code = w["grid"][static_cast<size_t>(y)].get<std::string>()[static_cast<size_t>(x)];
            EXPECT_EQ(centre(x, y), rules.FindTerrain(static_cast<uint16_t>(code))->colour) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    for (const json& u : w["units"]) {
        // Only unmarked cities are held to the plain owner colour.
        if (u["marked"] != 0) continue;
        const int owner = u["owner"];
        // A negative owner means that the city belongs to nobody, so it must not be used to look
        // up a player's colour.
        const tarnvale::tool::Rgb want = owner < 0 ? tarnvale::tool::kNoOwnerColour : tarnvale::tool::PlayerColour(owner);
        EXPECT_EQ(centre(u["x"], u["y"]), want) << "city at " << u["x"] << "," << u["y"];
    }
}

// Each picture of --stages shows the map as its step left it: after "Filling
// Land Masses" only the grown land and the sea exist, and the last picture is
// the finished world. A second run into the folder replaces the pictures of
// the first and leaves every other file alone.
TEST_F(ToolTest, StagePicturesShowTheMapAsEachStepFoundIt) {
    const ToolRun r = Tool("generate --seed 8 --width 30 --height 20 --stages st --json w.json --scale 4 -q --no-preview --no-report");
    ASSERT_EQ(r.status, 0) << r.err;
    // Written in the sorted order that Files() returns, where digits come before letters. The
    // comparison is exact, so an extra file fails the test just as a missing one does.
    const std::vector<std::string> expected = {
        "st", "st/01-determining-terrain-types.png", "st/02-building-land-masses.png",
        "st/03-filling-land-masses.png", "st/04-elevated-terrain.png", "st/05-hot-and-cold-terrain.png",
        "st/06-resources.png", "st/07-placing-units-and-mines.png", "st/08-determining-city-types.png",
        "st/09-defining-land-masses.png", "st/10-refining-land-masses.png", "st/11-positioning-units.png",
        "st/12-clean-up.png", "st/contact-sheet.png", "w.json"};
    EXPECT_EQ(Files(), expected);

    const tarnvale::tool::Rules& rules = tarnvale::tool::BuiltInRules();
    // The third picture shows the state before the elevated terrain step, despite the name of this
    // variable.
    const Decoded elevated = DecodePng(dir_ / "st/03-filling-land-masses.png");
    // MapTop takes the title and the scale, so both must be those of this very picture for the
    // samples to fall on the right rows.
    const int top = tarnvale::tool::MapTop("3 after Filling Land Masses", 4);
    std::set<std::string> codes;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            // At scale 4 the offset of 2 is half a square, so the sample lies in its middle.
            const tarnvale::tool::Rgb c = elevated.At(tarnvale::tool::MapLeft() + x * 4 + 2, top + y * 4 + 2);
            for (const auto& t : rules.terrain)
                if (t.colour == c) codes.insert(tarnvale::tool::CodeName(t.code));
        }
    }
    // The set must match exactly: a further code would mean that a later step had already touched
    // this picture, and a missing one that the land or the sea was not drawn.
    EXPECT_EQ(codes, (std::set<std::string>{"C", "S", "s"}));

    const Decoded last = DecodePng(dir_ / "st/12-clean-up.png");
    const json w = Json("w.json");
    const json& city = w["units"][0];
    const int owner = city["owner"];
    // The picture and w.json come from the same run, so the first city of the file must show its
    // owner's colour on the square the file gives for it.
    EXPECT_EQ(last.At(tarnvale::tool::MapLeft() + city["x"].get<int>() * 4 + 2,
                      tarnvale::tool::MapTop("12 after Clean Up", 4) + city["y"].get<int>() * 4 + 2),
              owner < 0 ? tarnvale::tool::kNoOwnerColour : tarnvale::tool::PlayerColour(owner));
    EXPECT_GT(DecodePng(dir_ / "st/contact-sheet.png").width, 0);

    WriteFile(dir_ / "st/notes.txt", "mine");
    // Numbered like a stage picture although the first run did not write it. The second run must
    // remove it by its kind of name, while notes.txt, which does not have that form, stays.
    WriteFile(dir_ / "st/99-from-another-run.png", "old");
    // Leaving resources out drops step 06, so every later step moves down by one and the clean-up
    // picture becomes number 11. The old number 12 would be left over if the run only overwrote
    // files.
    ASSERT_EQ(Tool("generate --seed 8 --width 30 --height 20 --stages st -q --no-preview --no-report "
                   "--no-make-resources").status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "st/notes.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "st/99-from-another-run.png"));
    EXPECT_FALSE(fs::exists(dir_ / "st/12-clean-up.png"));  // eleven steps without resources
    EXPECT_TRUE(fs::exists(dir_ / "st/11-clean-up.png"));
}

// Checks the two texts on standard output, first in plain form, then with colour forced on and the
// report switched off.
TEST_F(ToolTest, PreviewAndReport) {
    const ToolRun plain = Tool("generate --seed 3 --width 30 --height 12 --no-wrap-x --colour never -q");
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::istringstream lines(plain.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, std::string(30, 'E'));  // the border row of a map that does not wrap in y
    // This is the start of a terminal control sequence; --colour never must keep all of them out.
    EXPECT_EQ(plain.out.find("\033["), std::string::npos);
    EXPECT_NE(plain.out.find("world 30 x 12, does not wrap; seed 3"), std::string::npos);
    EXPECT_NE(plain.out.find("nearest rival"), std::string::npos);

    const ToolRun coloured = Tool("generate --seed 3 --width 30 --height 12 --colour always --no-report -q");
    // The sequence 48;2 sets a 24-bit background colour. Output goes to a file here, so it appears
    // only because colour is forced.
    EXPECT_NE(coloured.out.find("\033[48;2;"), std::string::npos);
    EXPECT_EQ(coloured.out.find("land masses:"), std::string::npos);

    // Leaves out both --seed and -q: the tool has to choose a seed itself and name it on standard
    // error, or the world could not be made again.
    const ToolRun chosen = Tool("generate --width 20 --height 10 --no-preview --no-report");
    ASSERT_EQ(chosen.status, 0);
    EXPECT_NE(chosen.err.find("give --seed "), std::string::npos);  // a chosen seed is printed
}

// A rules file is read into the same databases the host passes.
TEST_F(ToolTest, RulesFileReplacesTheBuiltInRules) {
    json rules = json::parse(tarnvale::tool::BuiltInRulesText());
    rules["terrain"][2]["colour"] = "#ff0000";  // plain land
    // With a single unit type in the rules, every city must carry the id 700; any other id would
    // have come from the built-in list.
    rules["units"] = json::parse(R"([{"id": 700, "isCity": 1, "entries": []}])");
    WriteFile(dir_ / "rules.json", rules.dump());
    ASSERT_EQ(Tool("generate --seed 4 --width 30 --height 20 --rules rules.json --json w.json -q --no-preview").status, 0);
    const json w = Json("w.json");
    ASSERT_FALSE(w["units"].empty());
    for (const json& u : w["units"]) EXPECT_EQ(u["unitTypeId"], 700);
    // The world file carries its rules with it, so the changed colour has to be found there too.
    EXPECT_EQ(w["rules"]["terrain"][2]["colour"], "#ff0000");
}

struct BadInput {
    // Shown by SCOPED_TRACE, since all cases run in one loop and a failure would not otherwise say
    // which one it was.
    const char* name;
    const char* args;      // after the command; outputs are out.json / out.png / st
    const char* message;   // must appear in the one line on stderr
};

// Prepares damaged rules and world files, then runs each case in the same folder and compares the
// folder's listing before and after.
TEST_F(ToolTest, BadInputGivesOneMessageExitTwoAndNoFiles) {
    WriteFile(dir_ / "syntax.json", "{\n  \"terrain\": [\n    {\"code\": \"S\" \"category\": 0}\n  ]\n}\n");
    json rules = json::parse(tarnvale::tool::BuiltInRulesText());
    rules["terrain"][1]["category"] = "sea";
    WriteFile(dir_ / "badfield.json", rules.dump());
    rules = json::parse(tarnvale::tool::BuiltInRulesText());
    rules["terrain"].erase(1);  // no 's'
    WriteFile(dir_ / "no-s.json", rules.dump());
    ASSERT_EQ(Tool("generate --seed 1 --width 12 --height 8 --json world.json -q --no-preview --no-report").status, 0);
    json world = Json("world.json");
    // The map is 12 squares wide, so this row of three is too short while the rest of the file
    // stays valid.
    world["grid"][2] = "SSS";
    WriteFile(dir_ / "short-row.json", world.dump());
    world = Json("world.json");
    // One past the last column, since a width of 12 allows 0 to 11.
    world["units"][0]["x"] = 12;
    WriteFile(dir_ / "off-map.json", world.dump());
    // Kept because one case assigns without --json, which would write into world.json itself; the
    // refusal must leave its contents alone, and a listing of names would not show a change.
    const std::string worldBefore = ReadFile(dir_ / "world.json");

    // Items in an option's list are counted from one, so the gap in 3,,2 is item 2, while fields
    // of a file are counted from zero, so grid[2] is the third row. The expected messages depend
    // on both.
    const BadInput cases[] = {
        {"width out of range", "generate --width 2", "--width: 2 is out of range 4..4096"},
        {"not a number", "generate --height tall", "--height: expected a whole number in 4..4096, found 'tall'"},
        {"setting neither number nor random", "generate --temperature hot", "--temperature: expected a number 0..100 or 'random'"},
        {"unknown option", "generate --bogus 3", "--bogus"},
        {"no command", "", "give a command"},
        {"unknown command", "foo", "unknown command 'foo'"},
        {"option twice", "generate --seed 5 --seed 6", "--seed: given more than once"},
        {"region range for this map", "generate --koth-square-count -2", "-2 is out of range -1..2499 for a map of 80 x 50"},
        {"empty list item", "generate --quotas 3,,2", "--quotas: item 2 of 3,,2 is empty"},
        {"quotas against players", "generate --players 3 --quotas 1,2", "--quotas: gives 2 quotas, but --players is 3"},
        {"excluded player missing", "generate --players 3 --exclude 5", "--exclude: player 5 does not exist"},
        {"region too large", "generate --width 10 --height 8 --make-koth-region --koth-square-count 64",
         "--koth-square-count: 64 is out of range -1..63"},
        {"picture too large", "generate --width 4096 --height 4 --scale 8", "--scale: 8 pixels per square"},
        {"rules missing", "generate --rules nowhere.json", "--rules nowhere.json: cannot read the file"},
        {"rules syntax", "generate --rules syntax.json", "--rules syntax.json: line 3, column 27: not valid JSON"},
        {"rules field", "generate --rules badfield.json", "--rules badfield.json: field terrain[1].category: expected an integer"},
        {"rules lacking a code", "generate --rules no-s.json", "no terrain type with code 's'"},
        {"trailing letters", "generate --width 2x", "--width: expected a whole number"},
        {"output folder missing", "render world.json --png nowhere/w.png", "--png nowhere/w.png: the folder nowhere does not exist"},
        {"world missing", "assign gone.json", "WORLD gone.json: cannot read the file"},
        {"world row too short", "assign short-row.json", "short-row.json: field grid[2]: holds 3 squares, but map.width is 12"},
        {"city off the map", "render off-map.json --png out.png", "off-map.json: field units[0].x: 12 is out of range 0..11"},
        {"world lacking a code", "assign world.json --rules no-s.json", "(SetDatabases answered 25)"},
        {"render with nothing to do", "render world.json", "nothing to do"},
        {"assign in place with bad quotas", "assign world.json --players 2 --quotas 1", "--quotas"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        // Only generate cases get the three outputs added, so that there is something the refused
        // run could have written by mistake. The other cases name their own outputs where they
        // need one.
        const bool generate = std::string(c.args).rfind("generate", 0) == 0;
        const std::string outputs = generate ? " --json out.json --png out.png --stages st" : "";
        const std::vector<std::string> before = Files();
        const ToolRun r = Tool(std::string(c.args) + outputs);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one line break means one message, with no usage text or second error after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Files(), before);  // nothing written, nothing left behind
    }
    EXPECT_EQ(ReadFile(dir_ / "world.json"), worldBefore);
}

// Every kind of output name: what the run answers and what must exist
// afterwards (a shell test run in the scratch folder).
struct PathCase {
    const char* name;
    const char* setup;    // shell commands run first
    const char* args;     // after "generate --seed 3 --width 20 --height 12 -q"
    int status;
    const char* message;  // in the one line on stderr ("" when the run succeeds)
    const char* after;    // a shell test that must hold afterwards
};

// Builds the situation of each case with shell commands, runs generate, and lets a shell test
// judge the folder afterwards, because links, devices and FIFOs are easy to tell apart there.
TEST_F(ToolTest, EveryOutputNameIsWrittenOrRefusedCleanly) {
    // A name of 304 characters is over the 255 bytes that common Linux file systems allow. The
    // string must outlive the table below, which holds only a pointer into it.
    const std::string longPng = "--png " + std::string(300, 'n') + ".png";
    // Ignores stdout.txt, because the loop writes that file itself before it runs this check.
    const char* nothingLeft = "test -z \"$(ls | grep -v '^stdout.txt$')\"";
    // In the rows with links, test -L demands that the link is still a link while its target holds
    // the world, so the output must go through the link and not replace it. The name ./- makes the
    // shell test look for a file called - in the folder.
    const PathCase cases[] = {
        {"device", "", "--png /dev/full", 2, "--png /dev/full: is a character device", "test -c /dev/full"},
        {"FIFO", "mkfifo pipe", "--json pipe", 2, "--json pipe: is a FIFO", "test -p pipe"},
        {"folder", "mkdir d", "--json d", 2, "--json d: is a folder", "test -d d && test -z \"$(ls d)\""},
        {"link written through", "echo old > t.json && ln -s t.json l.json", "--json l.json --no-preview", 0, "",
         "test -L l.json && grep -q 'tarnvale world' t.json"},
        {"dangling link", "ln -s made.json l.json", "--json l.json --no-preview", 0, "",
         "test -L l.json && grep -q 'tarnvale world' made.json"},
        {"loop of links", "ln -s a b && ln -s b a", "--json a", 2, "--json a: Too many levels of symbolic links",
         "test -L a && test -L b"},
        {"standard output", "", "--json -", 0, "", "test ! -e ./- && grep -q 'tarnvale world' stdout.txt"},
        {"name too long", "", longPng.c_str(), 2, "File name too long", nothingLeft},
        {"folder missing", "", "--json no/w.json", 2, "the folder no does not exist", "test ! -e no"},
        {"two outputs, one file", "", "--json w.json --png w.json", 2, "--png w.json: names the same file as --json",
         "test ! -e w.json"},
        {"two names of one file", "ln -s w.png l.png", "--json l.png --png w.png", 2, "names the same file",
         "test ! -e w.png"},
        {"picture inside the stages folder", "", "--png cs/contact-sheet.png --stages cs", 2,
         "names a file of the --stages folder", "test ! -e cs"},
        {"picture beside the stages", "", "--png cs/world.png --stages cs --no-preview", 0, "",
         "test -f cs/world.png && test -f cs/contact-sheet.png"},
        {"text and a file on standard output", "", "--json - --preview", 2,
         "--json -: standard output already carries the preview", "true"},
        {"empty name", "", "--png ''", 2, "--png: the file name is empty", nothingLeft},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in an empty folder, as names such as w.json and l.json are used by
        // several of them.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // An empty setup is replaced by the command true, because a shell line that ends in && is
        // a syntax error.
        ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + (*c.setup ? c.setup : "true")).c_str()), 0);
        const ToolRun r = Tool(std::string("generate --seed 3 --width 20 --height 12 -q ") + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        // Tool() has removed this file, but some shell checks search it for the world, so the
        // captured text is put back.
        WriteFile(dir_ / "stdout.txt", r.out);
        EXPECT_EQ(std::system(("cd '" + dir_.string() + "' && " + c.after).c_str()), 0) << c.after;
        // Holds for refused and successful runs alike: no name in the folder may begin with the
        // prefix of a temporary file.
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename().string().rfind(".tarnvale-", 0), std::string::npos) << "temporary file left";
    }

    // A full standard output is a failure too.
    const int raw = std::system(("'" TARNVALE_TOOL "' rules > /dev/full 2> '" + (dir_ / "err.txt").string() + "'").c_str());
    // The device /dev/full can be opened but refuses every write for lack of space. The run above
    // goes past Tool(), which would have sent standard output to an ordinary file.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(ReadFile(dir_ / "err.txt").find("standard output: No space left on device"), std::string::npos);
}

// Parses one JSON document per line. The line break at the end of the text gives no extra empty
// line, but a blank line in between would make the parser throw.
std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The search makes every seed's world as generate does, in seed order and
// with the same output for any number of workers, and lists the fairest.
TEST_F(ToolTest, SearchGivesGeneratesFiguresForEveryNumberOfJobs) {
    const std::string options = "--width 40 --height 30 --players 3 --water-percent 50";
    // The number of jobs is the only thing that differs between the two searches apart from the
    // output's name, so any difference in the results comes from how the work was shared out.
    const ToolRun one = Tool("search --seeds 5..16 " + options + " --jobs 1 --top 3 --json one.json");
    const ToolRun three = Tool("search --seeds 5..16 " + options + " --jobs 3 --top 3 --json three.json");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(one.out, three.out);
    EXPECT_EQ(ReadFile(dir_ / "one.json"), ReadFile(dir_ / "three.json"));

    const std::vector<json> lines = JsonLines(ReadFile(dir_ / "one.json"));
    // Both ends of 5..16 belong to the range, which makes 12 seeds.
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seed"], 5 + i);
    const ToolRun generate = Tool("generate --seed 9 " + options + " --report json");
    ASSERT_EQ(generate.status, 0) << generate.err;
    // Seed 9 is the fifth of the range, so its line has index 4. The whole report has to match,
    // not only the fairness.
    EXPECT_EQ(json::parse(generate.out), lines[4]);

    // The fairest first, ties to the lower seed.
    std::vector<std::pair<double, int>> ranked;
    // Fairness is negated so that an ascending sort puts the highest first, and equal values fall
    // back on the seed: (-0.9, 7) comes before (-0.9, 9), and both before (-0.8, 5).
    for (const json& l : lines) ranked.emplace_back(-l["fairness"].get<double>(), l["seed"].get<int>());
    std::sort(ranked.begin(), ranked.end());
    std::istringstream table(one.out);
    std::string line;
    // The first two lines of the table are skipped, as the ranking starts on the third.
    std::getline(table, line);
    std::getline(table, line);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::getline(table, line));
        // std::stoi skips leading blanks and stops after the first number, so the seed has to be
        // the first column.
        EXPECT_EQ(std::stoi(line), ranked[static_cast<size_t>(k)].second) << line;
    }

    // Stopped with Ctrl-C, it leaves no file behind.
    const int raw = std::system(("cd '" + dir_.string() + "' && ('" TARNVALE_TOOL "' search --seeds 1..4000000 " +
                                 "--jobs 2 --json big.json -q 2> /dev/null & pid=$!; sleep 1; kill -INT $pid; wait $pid)")
                                    .c_str());
    // The usual status for an end by Ctrl-C: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 130);
    EXPECT_EQ(Files(), (std::vector<std::string>{"one.json", "three.json"}));
}

// One sheet of a sweep over two settings: a frame per pair of values, each
// with the report generate gives for those values.
TEST_F(ToolTest, SweepVariesSettingsAsGenerateWould) {
    const ToolRun r = Tool("sweep --seed 3 --width 30 --height 20 --columns water-percent=40,60 "
                           "--rows cluster-cities=false,true --png sheet.png --report json");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> frames = JsonLines(r.out);
    ASSERT_EQ(frames.size(), 4u);
    // Each pair is the column's value and then the row's. Columns change fastest, so the frames
    // run along the first row before the second begins. The values are strings, as they were typed
    // in the option.
    const char* expected[][2] = {{"40", "false"}, {"60", "false"}, {"40", "true"}, {"60", "true"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i]["values"]["water-percent"], expected[i][0]);
        EXPECT_EQ(frames[i]["values"]["cluster-cities"], expected[i][1]);
        const ToolRun g = Tool(std::string("generate --seed 3 --width 30 --height 20 --water-percent ") +
                               expected[i][0] + " --cluster-cities=" + expected[i][1] + " --report json");
        json report = json::parse(g.out);
        json frame = frames[i];
        // The key "values" exists only in a sweep's frame; without it the frame must equal the
        // report of a single generate run.
        frame.erase("values");
        EXPECT_EQ(frame, report);
    }
    const Decoded sheet = DecodePng(dir_ / "sheet.png");
    // Two frames stand side by side, each 30 squares wide, so even at one pixel per square the
    // sheet would need 60 pixels.
    EXPECT_GT(sheet.width, 2 * 30);
    EXPECT_GT(sheet.height, 2 * 20);

    const ToolRun bad = Tool("sweep --seed 3 --columns city-count=5,,6");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--columns: item 2 of city-count=5,,6 is empty"), std::string::npos) << bad.err;
}

// Files made to harm: nesting too deep to follow, names that would steer the
// terminal, values too large to quote.
TEST_F(ToolTest, HostileFilesAreRefusedOrShownHarmlessly) {
    // The brackets are balanced, so the text is valid JSON and only its depth of 70000 can be the
    // reason for refusing it.
    WriteFile(dir_ / "deep.json", std::string(70000, '[') + std::string(70000, ']'));
    ToolRun r = Tool("generate --rules deep.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("deep.json: line 1: arrays and objects nested deeper than 64 levels"), std::string::npos)
        << r.err;
    // The same limit must hold when the file is read as a world and not as rules.
    r = Tool("render deep.json --report");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nested deeper than 64 levels"), std::string::npos) << r.err;

    // A wrong value is quoted in a few characters, however large it is.
    json rules = json::parse(tarnvale::tool::BuiltInRulesText());
    // Every round wraps the last array together with 1000 letters, which ends at about 20000
    // letters in 21 levels. That stays under the limit of 64, so the file is refused for the type
    // of the field and the message has to shorten the value.
    json big = json::array();
    for (int i = 0; i < 20; ++i) big = json::array({big, std::string(1000, 'x')});
    rules["terrain"][0]["category"] = big;
    WriteFile(dir_ / "big.json", rules.dump());
    r = Tool("generate --rules big.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_LT(r.err.size(), 200u) << r.err;

    // Names reach the terminal with their controls escaped.
    rules = json::parse(tarnvale::tool::BuiltInRulesText());
    // The name begins with an escape sequence for red text and ends with U+202E, which reverses
    // the direction of the text after it.
    rules["terrain"][0]["name"] = "\x1b[31mred sea\xe2\x80\xae";
    WriteFile(dir_ / "hostile.json", rules.dump());
    r = Tool("generate --seed 2 --width 20 --height 10 --rules hostile.json --colour never --no-report -q");
    ASSERT_EQ(r.status, 0) << r.err;
    // Colour is off, so an escape character in the output could only have come from the name.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("\xe2\x80\xae"), std::string::npos);
    EXPECT_NE(r.out.find("\\x1b[31mred sea\\u{202e}"), std::string::npos) << r.out;

    // Pictures draw one mark for each character, not for each byte.
    EXPECT_EQ(tarnvale::tool::TextWidth("\xc3\xa9t\xc3\xa9", 1), tarnvale::tool::TextWidth("ete", 1));
}

// The version the tool prints is the one its world files record.
TEST_F(ToolTest, VersionIsPrintedAndRecorded) {
    const ToolRun v = Tool("--version");
    ASSERT_EQ(v.status, 0);
    ASSERT_EQ(Tool("generate --seed 1 --width 12 --height 8 --json w.json -q").status, 0);
    // The printed version is the recorded program text and one line break, with nothing around it.
    EXPECT_EQ(Json("w.json")["program"].get<std::string>() + "\n", v.out);
}

// cmake --install puts the tool, its man page and the schemas in place.
TEST_F(ToolTest, InstallPutsTheToolAndItsManPageInPlace) {
    // Installs from the existing build folder into the scratch folder, so the project must have
    // been built before and nothing outside the folder is touched.
    const std::string command = "'" TARNVALE_CMAKE "' --install '" TARNVALE_BUILD_DIR "' --prefix '" +
                                dir_.string() + "/usr' --component tool > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Runs the installed copy itself, which shows that it starts from its new place.
    EXPECT_EQ(std::system(("'" + dir_.string() + "/usr/bin/tarnvale' --version > /dev/null").c_str()), 0);
    // Searching backwards from position 0 can match only at the very start, so this checks the man
    // page's first line.
    EXPECT_EQ(ReadFile(dir_ / "usr/share/man/man1/tarnvale.1").rfind(".TH TARNVALE 1", 0), 0u);
    EXPECT_TRUE(fs::exists(dir_ / "usr/share/tarnvale/world.schema.json"));
    EXPECT_TRUE(fs::exists(dir_ / "usr/share/tarnvale/rules.schema.json"));
}

// The README documents every option with the text of --help.
TEST_F(ToolTest, ReadmeShowsTheHelpOfEveryCommand) {
    const std::string readme = ReadFile(TARNVALE_README);
    // The empty entry asks for the tool's general help; the others carry a trailing blank so that
    // --help can simply be appended.
    for (const char* command : {"", "generate ", "assign ", "render ", "search ", "sweep "}) {
        const ToolRun r = Tool(std::string(command) + "--help");
        ASSERT_EQ(r.status, 0);
        // The README must hold the prompt line and directly after it the output, character for
        // character, so any change to a help text has to be copied into the README as well.
        EXPECT_NE(readme.find("$ tarnvale " + std::string(command) + "--help\n" + r.out), std::string::npos)
            << "README lacks the current output of 'tarnvale " << command << "--help'";
    }
}

}  // namespace
