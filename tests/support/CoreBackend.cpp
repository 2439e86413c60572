// The vector backend that drives a local WorldBuild of the portable core.
#include <memory>

#include "boundary/LibraryRandom.h"
#include "nativehost/NativeDatabases.h"
#include "boundary/WorldBuild.h"
#include "vocabulary/RandomSource.h"
#include "support/VectorRunner.h"

namespace tarnvale::testing {

using nlohmann::json;

// Turns the named JSON arguments of a vector into the positional calls of WorldBuild. Reset has to
// come first, since world_ is null until then; BuildDatabases fills the two database members, and
// SetDatabases passes their addresses to the world.
class CoreBackend : public VectorBackend {
public:
    void Reset(uint32_t seed) override {
        world_ = std::make_unique<WorldBuild>();
        // The generator and the current databases are reached through library functions, not
        // through world_, so a new WorldBuild alone would leave them as the previous vector set
        // them.
        LibraryRandom().SeedAtFirstDraw(seed);
        InstallDatabaseReader(&NativeDatabaseReader::Instance());
        LibraryDatabases() = CurrentDatabases{};
    }
    // Only fills the members; the world sees them through SetDatabases. Both lists are cleared
    // first, so a backend used for several vectors does not pile up types.
    void BuildDatabases(const json& db) override {
        units_.unitTypes.clear();
        for (const json& u : db.at("units")) {
            NativeUnitType t;
            t.id = u.at("id").get<uint16_t>();
            t.isCity = u.at("isCity").get<uint8_t>();
            for (const json& e : u.at("entries")) t.entryIds.push_back(e.get<uint16_t>());
            units_.unitTypes.push_back(t);
        }
        terrain_.terrainTypes.clear();
        for (const json& t : db.at("terrain")) {
            const std::string code = t.at("code").get<std::string>();
            // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9
            // becomes 0x00E9, not 0xFFE9. An empty code throws from at(0).
            terrain_.terrainTypes.push_back({static_cast<uint16_t>(static_cast<unsigned char>(code.at(0))),
                                             t.at("category").get<int32_t>()});
        }
    }
    int32_t SetDatabases() override { return world_->SetDatabases(&units_, &terrain_); }
    // The arguments are positional and nearly all integers, so a swapped pair would still compile.
    // Note that wrapY goes before wrapX, here and in the two calls below.
    void MakeMap(uint16_t** grid, const json& a, const ProgressReporter* progress) override {
        world_->MakeMap(grid, Arg(a, "width"), Arg(a, "height"), U(a, "wrapY"), U(a, "wrapX"), U(a, "randomLand"),
                        Arg(a, "waterPercent"), U(a, "randomTemperature"), Arg(a, "temperature"),
                        U(a, "randomFragmentation"), Arg(a, "fragmentation"), U(a, "randomWetness"),
                        Arg(a, "wetness"), U(a, "randomElevation"), Arg(a, "elevation"), U(a, "randomResources"),
                        Arg(a, "resourceLevel"), U(a, "reserved"), U(a, "makeResources"), progress);
    }
    // playerCount comes from the arguments, not from the length of the players array, so a vector
    // has to keep the two in step.
    void MakeUnitsAndMines(uint16_t** grid, const json& a, const PlayerRecord* players,
                           const ProgressReporter* progress) override {
        world_->MakeUnitsAndMines(grid, Arg(a, "width"), Arg(a, "height"), U(a, "wrapY"), U(a, "wrapX"),
                                  Arg(a, "cityCount"), Arg(a, "citySize"), Arg(a, "citySizeSpread"),
                                  Arg(a, "entryChance"), U(a, "clusterCities"), Arg(a, "playerCount"), players,
                                  U(a, "arg13"), U(a, "flagFirstCities"), U(a, "markCities"), Arg(a, "markCount"),
                                  U(a, "makeCtfSpawns"), Arg(a, "ctfSpawnCount"), U(a, "makeKothRegion"),
                                  Arg(a, "kothSquareCount"), progress);
    }
    // cities is the caller's array; RunVector looks for the assigned owners in that same array
    // after the call.
    void AssignOwnersToCities(uint16_t** grid, const json& a, CityRecord* cities, const PlayerRecord* players,
                              const ProgressReporter* progress) override {
        world_->AssignOwnersToCities(grid, Arg(a, "width"), Arg(a, "height"), U(a, "wrapY"), U(a, "wrapX"),
                                     Arg(a, "cityCount"), U(a, "clusterCities"), cities, U(a, "flagFirstCities"),
                                     Arg(a, "playerCount"), players, progress);
    }
    std::vector<ResourceRecord> Resources() override { return world_->lists().resources.records(); }
    std::vector<UnitRecord> Units() override {
        // Through the fetch, as a host reads them.
        std::vector<UnitRecord> out(static_cast<size_t>(world_->NumberOfUnits()));
        // FetchUnits gets a bare pointer and no length, so out must already have room for
        // NumberOfUnits() records.
        world_->FetchUnits(out.data());
        return out;
    }
    std::vector<SquareRecord> KothRegion() override { return world_->lists().kothRegion.records(); }
    std::vector<SquareRecord> CtfSpawns() override { return world_->lists().ctfSpawns.records(); }
    int32_t RoadCount() override { return world_->NumberOfRoads(); }
    int32_t MineCount() override { return world_->NumberOfMines(); }

private:
    // Passes the whole 32-bit slot instead of reducing it to 0 or 1, so a vector can hold a flag
    // such as 256, whose low byte is 0. A value of -1 arrives as 0xFFFFFFFF.
    static uint32_t U(const json& a, const char* name) { return static_cast<uint32_t>(Arg(a, name)); }
    std::unique_ptr<WorldBuild> world_;
    NativeUnitDatabase units_;
    NativeTerrainDatabase terrain_;
};

// The caller owns the returned object and must call Reset on it before any operation.
VectorBackend* NewCoreBackend() { return new CoreBackend(); }

}  // namespace tarnvale::testing
