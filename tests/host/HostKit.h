// What the test host needs to stand in for a game: the shipped library loaded
// through the system loader with its sixteen exports bound, fresh copies of it
// (each load has its own instance, lists and random source), a clock the
// test controls (so the library's seed is known), and unit and terrain
// databases laid out in host memory as the game lays them out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnvale/tarnvale.h"

// Outside namespace tarnvale on purpose: the records here are the public
// header's, which the core's records of the same names must never shadow.
namespace hostkit {

// The sixteen exports of one loaded library.
struct Exports {
    TarnvaleAssignOwnersToCitiesFn AssignOwnersToCities = nullptr;
    TarnvaleFetchCTFSpawnsFn FetchCTFSpawns = nullptr;
    TarnvaleFetchKothRegionFn FetchKothRegion = nullptr;
    TarnvaleFetchMinesFn FetchMines = nullptr;
    TarnvaleFetchResourcesFn FetchResources = nullptr;
    TarnvaleFetchRoadsFn FetchRoads = nullptr;
    TarnvaleFetchUnitsFn FetchUnits = nullptr;
    TarnvaleMakeMapFn MakeMap = nullptr;
    TarnvaleMakeUnitsAndMinesFn MakeUnitsAndMines = nullptr;
    TarnvaleNumberOfCTFSpawnsFn NumberOfCTFSpawns = nullptr;
    TarnvaleNumberOfKothRegionSquaresFn NumberOfKothRegionSquares = nullptr;
    TarnvaleNumberOfMinesFn NumberOfMines = nullptr;
    TarnvaleNumberOfResourcesFn NumberOfResources = nullptr;
    TarnvaleNumberOfRoadsFn NumberOfRoads = nullptr;
    TarnvaleNumberOfUnitsFn NumberOfUnits = nullptr;
    TarnvaleSetDatabasesFn SetDatabases = nullptr;
};

// The names of the sixteen exports, sorted.
const std::vector<std::string>& ExportNames();

// The library's file name as a host loads it: Tarnvale.dll or libtarnvale.so.
const char* LibraryFileName();

// One load of the library. Unloads (and deletes its file, for a copy) when
// destroyed.
class Library {
public:
    // Loads the library by its plain name, as a host does.
    static std::unique_ptr<Library> LoadByName(std::string* error);
    // Loads a private copy of the library (its own instance and random
    // source); the clock it reads is the test's (SetClock).
    static std::unique_ptr<Library> LoadFreshCopy(std::string* error);
    ~Library();

    // Binds the sixteen exports; names of those not found go to `missing`.
    bool Bind(std::vector<std::string>* missing);
    const Exports& x() const { return exports_; }
    const std::string& path() const { return path_; }
    void* handle() const { return handle_; }

    // Every lists' records, counted and fetched through the exports.
    std::vector<ResourceRecord> Resources() const;
    std::vector<UnitRecord> Units(uint8_t fill = 0xAA) const;
    std::vector<SquareRecord> KothRegion() const;
    std::vector<SquareRecord> CtfSpawns() const;

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

private:
    Library() = default;
    void* handle_ = nullptr;
    std::string path_;
    bool ownsFile_ = false;
    Exports exports_;
};

// The clock the loaded libraries read: from now on every read answers
// `seconds` (so a library's first draw seeds with its low 32 bits).
void SetClock(uint32_t seconds);
// Back to the system clock.
void UseSystemClock();
// Number of clock reads made by any library since the last SetClock.
int ClockReads();

// Platform facts about the loaded module (Windows: its PE image).
// Names in the export table, sorted.
std::vector<std::string> ExportedNames(const Library& lib);
// Names of the DLLs the module imports (Windows); empty elsewhere.
std::vector<std::string> ImportedModules(const Library& lib);

// Host-layout databases ------------------------------------------------------

struct UnitTypeDef {
    uint16_t id;                     // the type's identity
    uint8_t isCity;                  // the byte at 0x132
    std::vector<uint16_t> entryIds;  // its entryList, in order
    bool nullEntryBegin = false;     // empty list given as a null begin pointer (end is junk)
};
struct TerrainTypeDef {
    uint16_t code;
    int32_t category;
};

// A unit database and a terrain database in host memory, at the offsets the
// host uses, with junk in every byte the library must not read. Empty pointer
// arrays get a null begin and a junk end pointer unless asked otherwise.
class HostDatabases {
public:
    HostDatabases(const std::vector<UnitTypeDef>& units, const std::vector<TerrainTypeDef>& terrain,
                  bool nullTerrainBegin = true);
    const void* unitDatabase() const { return unitDatabase_; }
    const void* terrainDatabase() const { return terrainDatabase_; }

    // A snapshot of every byte of every object, to show that nothing was written.
    std::vector<uint8_t> Snapshot() const;

private:
    unsigned char* Block(size_t size);
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::vector<size_t> sizes_;
    const void* unitDatabase_ = nullptr;
    const void* terrainDatabase_ = nullptr;
};

// The eleven codes the terrain database must know, with plain categories:
// sea (S, s) category 0, every land code category 2.
std::vector<TerrainTypeDef> StandardTerrain();
// Three unit types: a non-city (junk around its isCity byte), and two city
// types with entry lists of sizes 0 and 3.
std::vector<UnitTypeDef> StandardUnits();

}  // namespace hostkit
