// The world builder: the one object behind the sixteen exports.
//
// BasicWBInterface is the abstract interface with the six result lists;
// WorldBuild implements its operations. The virtual operations take the
// exported functions' arguments unchanged (one 32-bit slot each on the
// library's own targets), in slot order: destructor, SetDatabases,
// FirstQuery, SecondQuery, MakeMap, MakeUnitsAndMines, AssignOwnersToCities.
#pragma once

#include <cstdint>

#include "vocabulary/ProgressReport.h"
#include "boundary/DatabaseReferences.h"
#include "boundary/ResultLists.h"
#include "vocabulary/TerrainGrid.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/CityRecords.h"
#include "terrain/MakeMap.h"

namespace tarnvale {

class BasicWBInterface {
public:
    BasicWBInterface() = default;
    virtual ~BasicWBInterface() = default;

    // Stores both references as the current databases and answers 0.
    virtual int32_t SetDatabases(const void* unitDatabase, const void* terrainDatabase);
    virtual int32_t FirstQuery() = 0;
    virtual int32_t SecondQuery() = 0;
    virtual void MakeMap(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                         uint32_t randomLand, int32_t waterPercent, uint32_t randomTemperature, int32_t temperature,
                         uint32_t randomFragmentation, int32_t fragmentation, uint32_t randomWetness,
                         int32_t wetness, uint32_t randomElevation, int32_t elevation, uint32_t randomResources,
                         int32_t resourceLevel, uint32_t reserved, uint32_t makeResources,
                         const ProgressReporter* progress) = 0;
    virtual void MakeUnitsAndMines(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                                   int32_t cityCount, int32_t citySize, int32_t citySizeSpread, int32_t entryChance,
                                   uint32_t clusterCities, int32_t playerCount, const PlayerRecord* players,
                                   uint32_t arg13, uint32_t flagFirstCities, uint32_t markCities, int32_t markCount,
                                   uint32_t makeCtfSpawns, int32_t ctfSpawnCount, uint32_t makeKothRegion,
                                   int32_t kothSquareCount, const ProgressReporter* progress) = 0;
    virtual void AssignOwnersToCities(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                      uint32_t wrapX, int32_t cityCount, uint32_t clusterCities,
                                      CityRecord* hostCities, uint32_t flagFirstCities, int32_t playerCount,
                                      const PlayerRecord* players, const ProgressReporter* progress) = 0;

    // Count and fetch of each list (not virtual).
    int32_t NumberOfRoads() const { return lists_.roads.Count(); }
    int32_t NumberOfResources() const { return lists_.resources.Count(); }
    int32_t NumberOfMines() const { return lists_.mines.Count(); }
    int32_t NumberOfUnits() const { return lists_.units.Count(); }
    int32_t NumberOfKothRegionSquares() const { return lists_.kothRegion.Count(); }
    int32_t NumberOfCTFSpawns() const { return lists_.ctfSpawns.Count(); }
    void FetchRoads(void* buffer) const { lists_.roads.Fetch(buffer); }
    void FetchResources(void* buffer) const { lists_.resources.Fetch(buffer); }
    void FetchMines(void* buffer) const { lists_.mines.Fetch(buffer); }
    void FetchUnits(void* buffer) const { lists_.units.Fetch(buffer); }
    void FetchKothRegion(void* buffer) const { lists_.kothRegion.Fetch(buffer); }
    void FetchCTFSpawns(void* buffer) const { lists_.ctfSpawns.Fetch(buffer); }

    const ResultLists& lists() const { return lists_; }

    BasicWBInterface(const BasicWBInterface&) = delete;
    BasicWBInterface& operator=(const BasicWBInterface&) = delete;

protected:
    ResultLists lists_;  // roads, resources, mines, units, kothRegion, ctfSpawns
};

class WorldBuild : public BasicWBInterface {
public:
    // Stores the references, then checks the terrain database: 0, or 25 when
    // it lacks a required code (the references stay stored either way).
    int32_t SetDatabases(const void* unitDatabase, const void* terrainDatabase) override;
    int32_t FirstQuery() override { return 1; }
    int32_t SecondQuery() override { return 0; }
    void MakeMap(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                 uint32_t randomLand, int32_t waterPercent, uint32_t randomTemperature, int32_t temperature,
                 uint32_t randomFragmentation, int32_t fragmentation, uint32_t randomWetness, int32_t wetness,
                 uint32_t randomElevation, int32_t elevation, uint32_t randomResources, int32_t resourceLevel,
                 uint32_t reserved, uint32_t makeResources, const ProgressReporter* progress) override;
    void MakeUnitsAndMines(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                           int32_t cityCount, int32_t citySize, int32_t citySizeSpread, int32_t entryChance,
                           uint32_t clusterCities, int32_t playerCount, const PlayerRecord* players, uint32_t arg13,
                           uint32_t flagFirstCities, uint32_t markCities, int32_t markCount, uint32_t makeCtfSpawns,
                           int32_t ctfSpawnCount, uint32_t makeKothRegion, int32_t kothSquareCount,
                           const ProgressReporter* progress) override;
    void AssignOwnersToCities(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX,
                              int32_t cityCount, uint32_t clusterCities, CityRecord* hostCities,
                              uint32_t flagFirstCities, int32_t playerCount, const PlayerRecord* players,
                              const ProgressReporter* progress) override;

    // MakeMap for native callers: the arguments by name, and the settings
    // the run resolved (the export's MakeMap forwards here).
    ResolvedSettings MakeMap(TerrainGrid grid, const MakeMapArgs& args, const ProgressReporter* progress);
};

// The one instance of the loaded library; created by the load hook.
WorldBuild* TheWorldBuild();
void CreateTheWorldBuild();
void DestroyTheWorldBuild();

}  // namespace tarnvale
