// The sixteen exported functions of the shipped library and its load hook.
//
// Each export passes its arguments unchanged, in order, to the one WorldBuild
// of the loaded library and hands back its result; the records of the public
// header are the core's records byte for byte (checked below), so pointers
// pass straight through. The instance is made when the library is attached to
// a process: DllMain on Windows, a load-time constructor elsewhere. That hook
// also installs the reader of the host's database layout. Should the instance
// not have been allocated, every export does nothing and answers 0.
//
// Only these sixteen names leave the library: everything is compiled with
// hidden visibility, the exports are marked in the public header, and the
// .def file (Windows) or version script (Linux) lists exactly them.
#define TARNVALE_BUILDING_LIBRARY 1
#include "tarnvale/tarnvale.h"

#include <cstddef>
#include <type_traits>

#include "boundary/DatabaseReferences.h"
#include "boundary/WorldBuild.h"
#include "boundary/host/HostDatabases.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// The public records must be the core's records, field for field.
#define TARNVALE_SAME_FIELD(Record, field)                                                                    \
    static_assert(offsetof(::Record, field) == offsetof(tarnvale::Record, field) &&                           \
                      sizeof(::Record::field) == sizeof(tarnvale::Record::field),                             \
                  #Record "::" #field " differs between the public header and the core")
#define TARNVALE_SAME_SIZE(Record)                                                                            \
    static_assert(sizeof(::Record) == sizeof(tarnvale::Record) && std::is_trivially_copyable<::Record>::value, \
                  #Record " differs in size between the public header and the core")

TARNVALE_SAME_SIZE(ResourceRecord);
TARNVALE_SAME_FIELD(ResourceRecord, value);
TARNVALE_SAME_FIELD(ResourceRecord, x);
TARNVALE_SAME_FIELD(ResourceRecord, y);

TARNVALE_SAME_SIZE(UnitRecord);
TARNVALE_SAME_FIELD(UnitRecord, owner);
TARNVALE_SAME_FIELD(UnitRecord, unitTypeId);
TARNVALE_SAME_FIELD(UnitRecord, x);
TARNVALE_SAME_FIELD(UnitRecord, y);
TARNVALE_SAME_FIELD(UnitRecord, marked);
TARNVALE_SAME_FIELD(UnitRecord, isFirstCity);
TARNVALE_SAME_FIELD(UnitRecord, padding);
TARNVALE_SAME_FIELD(UnitRecord, size);
TARNVALE_SAME_FIELD(UnitRecord, entryId);
TARNVALE_SAME_FIELD(UnitRecord, reservedA);
TARNVALE_SAME_FIELD(UnitRecord, hostId);
TARNVALE_SAME_FIELD(UnitRecord, reservedB);

TARNVALE_SAME_SIZE(CityRecord);
TARNVALE_SAME_FIELD(CityRecord, hostId);
TARNVALE_SAME_FIELD(CityRecord, unitTypeId);
TARNVALE_SAME_FIELD(CityRecord, x);
TARNVALE_SAME_FIELD(CityRecord, y);
TARNVALE_SAME_FIELD(CityRecord, owner);
TARNVALE_SAME_FIELD(CityRecord, isFirstCity);
TARNVALE_SAME_FIELD(CityRecord, marked);
TARNVALE_SAME_FIELD(CityRecord, padding);
TARNVALE_SAME_FIELD(CityRecord, size);
TARNVALE_SAME_FIELD(CityRecord, entryId);

TARNVALE_SAME_SIZE(SquareRecord);
TARNVALE_SAME_FIELD(SquareRecord, x);
TARNVALE_SAME_FIELD(SquareRecord, y);

TARNVALE_SAME_SIZE(PlayerRecord);
TARNVALE_SAME_FIELD(PlayerRecord, excluded);
TARNVALE_SAME_FIELD(PlayerRecord, cityQuota);

TARNVALE_SAME_SIZE(RoadRecord);
TARNVALE_SAME_SIZE(MineRecord);

#undef TARNVALE_SAME_FIELD
#undef TARNVALE_SAME_SIZE

static_assert(std::is_same<TerrainGrid, tarnvale::TerrainGrid>::value, "TerrainGrid differs");

const tarnvale::PlayerRecord* Core(const PlayerRecord* p) { return reinterpret_cast<const tarnvale::PlayerRecord*>(p); }
tarnvale::CityRecord* Core(CityRecord* p) { return reinterpret_cast<tarnvale::CityRecord*>(p); }

// Runs one make operation so that nothing is thrown into the host: C callers
// cannot unwind a C++ exception. The only one the operations can raise is a
// failed allocation (counts so large that their records do not fit in memory);
// the operation then ends there, and the lists keep every record appended
// before, whole.
template <typename Operation>
void Guarded(Operation&& operation) {
    try {
        operation();
    } catch (...) {
    }
}

// Runs when the library is attached to a process: the host's database reader
// and the one world builder (all six lists empty).
void AttachToProcess() {
    tarnvale::InstallDatabaseReader(tarnvale::host::TheHostDatabaseReader());
    tarnvale::CreateTheWorldBuild();
}

// Runs when the library is unloaded while the process goes on: releases the
// instance with its lists.
void DetachFromProcess() { tarnvale::DestroyTheWorldBuild(); }

}  // namespace

extern "C" {

int32_t TARNVALE_CALL SetDatabases(const void* unitDatabase, const void* terrainDatabase) {
    tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    int32_t result = 0;
    if (w) Guarded([&] { result = w->SetDatabases(unitDatabase, terrainDatabase); });
    return result;
}

void TARNVALE_CALL MakeMap(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                           uint32_t randomLand, int32_t waterPercent, uint32_t randomTemperature, int32_t temperature,
                           uint32_t randomFragmentation, int32_t fragmentation, uint32_t randomWetness,
                           int32_t wetness, uint32_t randomElevation, int32_t elevation, uint32_t randomResources,
                           int32_t resourceLevel, uint32_t reserved, uint32_t makeResources,
                           const ProgressReporter* progress) {
    if (tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) {
        Guarded([&] {
            w->MakeMap(grid, width, height, wrapY, wrapX, randomLand, waterPercent, randomTemperature, temperature,
                       randomFragmentation, fragmentation, randomWetness, wetness, randomElevation, elevation,
                       randomResources, resourceLevel, reserved, makeResources, progress);
        });
    }
}

void TARNVALE_CALL MakeUnitsAndMines(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                                     int32_t cityCount, int32_t citySize, int32_t citySizeSpread,
                                     int32_t entryChance, uint32_t clusterCities, int32_t playerCount,
                                     const PlayerRecord* players, uint32_t arg13, uint32_t flagFirstCities,
                                     uint32_t markCities, int32_t markCount, uint32_t makeCtfSpawns,
                                     int32_t ctfSpawnCount, uint32_t makeKothRegion, int32_t kothSquareCount,
                                     const ProgressReporter* progress) {
    if (tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) {
        Guarded([&] {
            w->MakeUnitsAndMines(grid, width, height, wrapY, wrapX, cityCount, citySize, citySizeSpread,
                                 entryChance, clusterCities, playerCount, Core(players), arg13, flagFirstCities,
                                 markCities, markCount, makeCtfSpawns, ctfSpawnCount, makeKothRegion,
                                 kothSquareCount, progress);
        });
    }
}

void TARNVALE_CALL AssignOwnersToCities(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                        uint32_t wrapX, int32_t cityCount, uint32_t clusterCities,
                                        CityRecord* hostCities, uint32_t flagFirstCities, int32_t playerCount,
                                        const PlayerRecord* players, const ProgressReporter* progress) {
    if (tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) {
        Guarded([&] {
            w->AssignOwnersToCities(grid, width, height, wrapY, wrapX, cityCount, clusterCities, Core(hostCities),
                                    flagFirstCities, playerCount, Core(players), progress);
        });
    }
}

int32_t TARNVALE_CALL NumberOfRoads(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfRoads() : 0;
}
int32_t TARNVALE_CALL NumberOfResources(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfResources() : 0;
}
int32_t TARNVALE_CALL NumberOfMines(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfMines() : 0;
}
int32_t TARNVALE_CALL NumberOfUnits(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfUnits() : 0;
}
int32_t TARNVALE_CALL NumberOfKothRegionSquares(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfKothRegionSquares() : 0;
}
int32_t TARNVALE_CALL NumberOfCTFSpawns(void) {
    const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild();
    return w ? w->NumberOfCTFSpawns() : 0;
}

void TARNVALE_CALL FetchRoads(RoadRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchRoads(buffer);
}
void TARNVALE_CALL FetchResources(ResourceRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchResources(buffer);
}
void TARNVALE_CALL FetchMines(MineRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchMines(buffer);
}
void TARNVALE_CALL FetchUnits(UnitRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchUnits(buffer);
}
void TARNVALE_CALL FetchKothRegion(SquareRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchKothRegion(buffer);
}
void TARNVALE_CALL FetchCTFSpawns(SquareRecord* buffer) {
    if (const tarnvale::WorldBuild* w = tarnvale::TheWorldBuild()) w->FetchCTFSpawns(buffer);
}

#if defined(_WIN32)
// The loader's notifications: process attach makes the instance; thread
// attach and detach leave it alone; a FreeLibrary (reserved == null) releases
// it, while at process exit (reserved != null) nothing is touched.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            AttachToProcess();
            break;
        case DLL_PROCESS_DETACH:
            if (!reserved) DetachFromProcess();
            break;
        default:
            break;
    }
    return TRUE;  // attaching always succeeds
}
#endif

}  // extern "C"

#if !defined(_WIN32)
namespace {
// The loader runs these when the library is loaded and unloaded (dlopen and
// dlclose, or program start and exit).
__attribute__((constructor)) void LoadHook() { AttachToProcess(); }
__attribute__((destructor)) void UnloadHook() { DetachFromProcess(); }
}  // namespace
#endif
