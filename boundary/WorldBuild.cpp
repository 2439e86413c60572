/*
 * Turns the host's long argument lists into named argument structs and runs the matching operation
 * on them. Each make call builds a temporary LibraryContext for that one run, while the result
 * lists in the builder persist from run to run. SetDatabases keeps only pointers, and the rules
 * read through them when asked, so the host's objects must stay valid while an operation uses
 * them. CreateTheWorldBuild has to succeed before TheWorldBuild returns anything but null.
 */
#include "boundary/LibraryRandom.h"
#include "boundary/WorldBuild.h"

#include <new>

#include "boundary/DatabaseReferences.h"
#include "grid/OperationContext.h"
#include "settlement/AssignOwnersToCities.h"
#include "settlement/MakeUnitsAndMines.h"
#include "terrain/MakeMap.h"

namespace tarnvale {

namespace {

// The library-wide databases, read through the installed reader each time a
// rule asks: a SetDatabases made from a report counts from there on.
class LibraryRules : public CurrentRules {
public:
    std::vector<CityType> CityTypes() const override {
        // Pointer and reader are both looked up at call time and nothing is cached here, so each
        // call pays for a full read.
        return CurrentDatabaseReader().ReadCityTypes(LibraryDatabases().unitDatabase);
    }
    TerrainTable Terrain() const override {
        return CurrentDatabaseReader().ReadTerrain(LibraryDatabases().terrainDatabase);
    }
};

// Has no fields, so one constant object can serve every context, and at namespace scope it
// outlives each of them.
const LibraryRules kLibraryRules;

// The context of one make operation of the loaded library: its one random
// source, the host's table, its current databases, and the forms for this
// processor, chosen now.
class LibraryContext : public OperationContext {
public:
    // ChooseForms runs once per context, hence once per make call.
    explicit LibraryContext(const ProgressReporter* progress)
        : OperationContext(LibraryRandom(), progress, kLibraryRules, ChooseForms()) {}
};

}  // namespace

// Stores the pointers without reading through them, so null is accepted here and replaces the
// earlier reference like any other value.
int32_t BasicWBInterface::SetDatabases(const void* unitDatabase, const void* terrainDatabase) {
    CurrentDatabases& current = LibraryDatabases();
    current.unitDatabase = unitDatabase;
    current.terrainDatabase = terrainDatabase;
    return 0;
}

int32_t WorldBuild::SetDatabases(const void* unitDatabase, const void* terrainDatabase) {
    // Storing comes first, so the new references stand even if the read below throws. The base
    // result is always 0 and can be dropped.
    BasicWBInterface::SetDatabases(unitDatabase, terrainDatabase);
    // This table serves the check alone; operations read the database again through the rules. The
    // unit database is not checked.
    const TerrainTable terrain = CurrentDatabaseReader().ReadTerrain(terrainDatabase);
    return CheckRequiredTerrainCodes(terrain);
}

// Many neighbouring parameters share a type, so the compiler would not notice two swapped ones;
// assigning by name keeps each in its place. Note that wrapY comes before wrapX.
void WorldBuild::MakeMap(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                         uint32_t randomLand, int32_t waterPercent, uint32_t randomTemperature, int32_t temperature,
                         uint32_t randomFragmentation, int32_t fragmentation, uint32_t randomWetness, int32_t wetness,
                         uint32_t randomElevation, int32_t elevation, uint32_t randomResources, int32_t resourceLevel,
                         uint32_t reserved, uint32_t makeResources, const ProgressReporter* progress) {
    MakeMapArgs a;
    a.width = width;
    a.height = height;
    a.wrapY = wrapY;
    a.wrapX = wrapX;
    a.randomLand = randomLand;
    a.waterPercent = waterPercent;
    a.randomTemperature = randomTemperature;
    a.temperature = temperature;
    a.randomFragmentation = randomFragmentation;
    a.fragmentation = fragmentation;
    a.randomWetness = randomWetness;
    a.wetness = wetness;
    a.randomElevation = randomElevation;
    a.elevation = elevation;
    a.randomResources = randomResources;
    a.resourceLevel = resourceLevel;
    a.reserved = reserved;
    a.makeResources = makeResources;
    // Three arguments select the native overload; the settings it returns are dropped because this
    // form returns nothing.
    MakeMap(grid, a, progress);
}

ResolvedSettings WorldBuild::MakeMap(TerrainGrid grid, const MakeMapArgs& args, const ProgressReporter* progress) {
    // The temporary context lives until this statement ends, so the operation must not keep a
    // reference to it. Resources join those of earlier runs: if one run appends 40 and the next
    // 30, the count is 70 and the second run's records start at index 40.
    return MakeMapOperation(LibraryContext(progress), grid, args, lists_.resources.mutableRecords());
}

// Despite the name, the mine list is not among those handed to the operation.
void WorldBuild::MakeUnitsAndMines(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                                   int32_t cityCount, int32_t citySize, int32_t citySizeSpread, int32_t entryChance,
                                   uint32_t clusterCities, int32_t playerCount, const PlayerRecord* players,
                                   uint32_t arg13, uint32_t flagFirstCities, uint32_t markCities, int32_t markCount,
                                   uint32_t makeCtfSpawns, int32_t ctfSpawnCount, uint32_t makeKothRegion,
                                   int32_t kothSquareCount, const ProgressReporter* progress) {
    UnitsArgs a;
    a.width = width;
    a.height = height;
    a.wrapY = wrapY;
    a.wrapX = wrapX;
    a.cityCount = cityCount;
    a.citySize = citySize;
    a.citySizeSpread = citySizeSpread;
    a.entryChance = entryChance;
    a.clusterCities = clusterCities;
    a.playerCount = playerCount;
    a.arg13 = arg13;
    a.flagFirstCities = flagFirstCities;
    a.markCities = markCities;
    a.markCount = markCount;
    a.makeCtfSpawns = makeCtfSpawns;
    a.ctfSpawnCount = ctfSpawnCount;
    a.makeKothRegion = makeKothRegion;
    a.kothSquareCount = kothSquareCount;
    // The players array travels beside the struct while its playerCount is inside, so the two must
    // be kept in step.
    MakeUnitsAndMinesOperation(LibraryContext(progress), grid, a, players, SettlementListsOf(lists_));
}

// No result list is passed, so this call leaves every count as it was. The operation gets the
// host's own city array as a writable pointer, with its length in cityCount.
void WorldBuild::AssignOwnersToCities(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                      uint32_t wrapX, int32_t cityCount, uint32_t clusterCities,
                                      CityRecord* hostCities, uint32_t flagFirstCities, int32_t playerCount,
                                      const PlayerRecord* players, const ProgressReporter* progress) {
    AssignArgs a;
    a.width = width;
    a.height = height;
    a.wrapY = wrapY;
    a.wrapX = wrapX;
    a.cityCount = cityCount;
    a.clusterCities = clusterCities;
    a.flagFirstCities = flagFirstCities;
    a.playerCount = playerCount;
    AssignOwnersToCitiesOperation(LibraryContext(progress), grid, a, hostCities, players);
}

namespace {
// Null until creation succeeds and again after destruction.
WorldBuild* gInstance = nullptr;
}

WorldBuild* TheWorldBuild() { return gInstance; }

// A second call keeps the existing instance and its lists. With nothrow, a failed allocation of
// the object leaves the pointer null instead of throwing.
void CreateTheWorldBuild() {
    if (!gInstance) gInstance = new (std::nothrow) WorldBuild();
}

// Deleting null does nothing, so a repeated call is harmless. Resetting the pointer lets a later
// create start with empty lists; the database references and random source live outside the
// instance and are not reset.
void DestroyTheWorldBuild() {
    delete gInstance;
    gInstance = nullptr;
}

}  // namespace tarnvale
