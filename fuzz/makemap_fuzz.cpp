// Fuzz target: MakeMap with any 32-bit value in every argument.
//
// Input: seed (u32), options (u8: bit 0 progress table, bit 1 a second call,
// bit 2 replay the whole case with the progress table switched), the first
// call's arguments (ReadMakeMapArgs), then the second call's when asked.
//
// After every call: a map of a size the operation must refuse is not touched
// (no memory is even allocated), nothing is reported, nothing is drawn and
// the resources list is as it was; any other map holds a generator code on
// every square (only `S` and `E` when no land is asked for), `E` all along
// each edge that does not wrap, and the resources list kept its records and
// gained only records on the map (off the border lines), with values
// 150..250, as many as the level asks; the progress log has one title, first,
// and the steps in the order of the stages. A replay with the progress table
// switched gives the same maps and resources.
#include "FuzzKit.h"
#include "boundary/WorldBuild.h"

namespace tarnvale::fuzz {
namespace {

struct Run {
    std::vector<std::vector<TerrainCode>> maps;
    std::vector<ResourceRecord> resources;
};

int32_t Clamped(int32_t v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

void CheckResources(const MakeMapArgs& a, const std::vector<ResourceRecord>& before,
                    const std::vector<ResourceRecord>& after) {
    FUZZ_CHECK(after.size() >= before.size(), "the resources list only grows");
    FUZZ_CHECK(SameRecords(after, before, before.size()), "earlier resources are kept as they were");
    if (!FlagSet(a.makeResources)) {
        FUZZ_CHECK(after.size() == before.size(), "no resources without makeResources");
        return;
    }
    const bool wrapX = FlagSet(a.wrapX), wrapY = FlagSet(a.wrapY);
    for (size_t i = before.size(); i < after.size(); ++i) {
        const ResourceRecord& r = after[i];
        FUZZ_CHECK(r.x >= 0 && r.x < a.width && r.y >= 0 && r.y < a.height, "a resource lies on the map");
        if (!wrapX && a.width >= 3) FUZZ_CHECK(r.x >= 1 && r.x <= a.width - 2, "a resource avoids the border columns");
        if (!wrapY && a.height >= 3) FUZZ_CHECK(r.y >= 1 && r.y <= a.height - 2, "a resource avoids the border rows");
        FUZZ_CHECK(r.value >= 150 && r.value <= 250, "a resource's value is 150 + a level");
        if (!FlagSet(a.randomResources)) {
            FUZZ_CHECK(r.value == 150 + Clamped(a.resourceLevel), "a given level is every resource's value");
        }
    }
    if (!FlagSet(a.randomResources)) {
        const double area = static_cast<double>(static_cast<int64_t>(a.width) * a.height);
        const int64_t count = static_cast<int64_t>((area / 50) * (Clamped(a.resourceLevel) / 100.0));
        FUZZ_CHECK(static_cast<int64_t>(after.size() - before.size()) == count, "as many resources as the level asks");
    }
}

void CheckProgress(const MakeMapArgs& a) {
    const std::vector<ProgressEvent>& log = Log();
    FUZZ_CHECK(!log.empty() && log[0].kind == 'T' && log[0].text == "Making A Map With the World Builder",
               "the title comes first");
    std::vector<std::string> steps;
    int titles = 0;
    for (const ProgressEvent& e : log) {
        titles += e.kind == 'T';
        if (e.kind == 'P') steps.push_back(e.text);
    }
    FUZZ_CHECK(titles == 1, "one title");
    std::vector<std::string> expected = {"Determining Terrain Types", "Building Land Masses", "Filling Land Masses",
                                         "Elevated Terrain", "Hot and Cold Terrain"};
    if (FlagSet(a.makeResources)) expected.push_back("Resources....");
    FUZZ_CHECK(steps == expected, "the steps of the stages, in order");
}

void CheckMap(const MakeMapArgs& a, HostGrid& grid) {
    for (TerrainCode c : grid.cells()) FUZZ_CHECK(IsGeneratorCode(c), "every square holds a generator code");
    if (!FlagSet(a.randomLand) && Clamped(a.waterPercent) == 100) {
        for (TerrainCode c : grid.cells()) {
            FUZZ_CHECK(c == code::kSea || c == code::kBorder, "no land asked for: open sea and border only");
        }
    }
    if (!FlagSet(a.wrapY)) {
        for (int32_t x = 0; x < a.width; ++x) {
            FUZZ_CHECK(grid.At(x, 0) == code::kBorder && grid.At(x, a.height - 1) == code::kBorder,
                       "the first and last rows are border when y does not wrap");
        }
    }
    if (!FlagSet(a.wrapX)) {
        for (int32_t y = 0; y < a.height; ++y) {
            FUZZ_CHECK(grid.At(0, y) == code::kBorder && grid.At(a.width - 1, y) == code::kBorder,
                       "the first and last columns are border when x does not wrap");
        }
    }
}

Run RunCase(uint32_t seed, const std::vector<MakeMapArgs>& calls, bool withProgress) {
    ResetLibrary(seed);
    WorldBuild world;
    Run run;
    for (const MakeMapArgs& a : calls) {
        HostGrid grid(MapSize{a.width, a.height});
        const std::vector<ResourceRecord> before = world.lists().resources.records();
        Log().clear();
        DrawWitness witness;
        CallMakeMap(world, grid, a, withProgress ? Reporter() : nullptr);
        const std::vector<ResourceRecord>& after = world.lists().resources.records();
        if (!withProgress) FUZZ_CHECK(Log().empty(), "no callback without a progress table");
        if (!grid.usable()) {
            FUZZ_CHECK(Log().empty(), "a refused map reports nothing");
            FUZZ_CHECK(after.size() == before.size(), "a refused map makes no resources");
            FUZZ_CHECK(witness.NothingDrawn(), "a refused map draws nothing");
        } else {
            CheckMap(a, grid);
            CheckResources(a, before, after);
            if (withProgress) CheckProgress(a);
        }
        FUZZ_CHECK(world.NumberOfRoads() == 0 && world.NumberOfMines() == 0 && world.NumberOfUnits() == 0 &&
                       world.NumberOfCTFSpawns() == 0 && world.NumberOfKothRegionSquares() == 0,
                   "MakeMap fills no other list");
        run.maps.push_back(grid.cells());
    }
    run.resources = world.lists().resources.records();
    return run;
}

}  // namespace
}  // namespace tarnvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnvale::fuzz;
    Bytes in(data, size);
    const uint32_t seed = in.U32();
    const uint8_t options = in.U8();
    std::vector<tarnvale::MakeMapArgs> calls{ReadMakeMapArgs(in)};
    if (options & 2) calls.push_back(ReadMakeMapArgs(in));
    const bool withProgress = options & 1;
    const Run run = RunCase(seed, calls, withProgress);
    if (options & 4) {
        const Run replay = RunCase(seed, calls, !withProgress);
        FUZZ_CHECK(replay.maps == run.maps, "the progress table changes no map");
        FUZZ_CHECK(SameRecords(replay.resources, run.resources), "the progress table changes no resource");
    }
    return 0;
}
