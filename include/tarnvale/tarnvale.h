/*
 * tarnvale.h - the C interface of the Tarnvale world generator.
 *
 * Tarnvale is a 32-bit dynamic library (Tarnvale.dll on Windows,
 * libtarnvale.so on Linux) with sixteen exported functions. They use the C
 * calling convention (cdecl: the caller removes the arguments) and are
 * exported by their plain names. Every argument is one 32-bit slot; a flag is
 * such a slot of which only the low byte is tested (nonzero = set, so 0x100
 * counts as clear). This header is usable from C (C11 or later for the layout
 * checks) and C++.
 *
 * A host either links against the import library (Tarnvale.lib on Windows)
 * and calls the prototypes below, or loads the library by hand
 * (LoadLibrary/GetProcAddress, dlopen/dlsym) and uses the matching
 * Tarnvale...Fn pointer types. Define TARNVALE_NO_PROTOTYPES before including
 * this header to get the types and pointer types without the prototypes.
 *
 * Calling order: SetDatabases before MakeUnitsAndMines and
 * AssignOwnersToCities; any make function as often as wanted; then, for each
 * result list, its count function and its fetch function with a buffer of at
 * least that many records. One thread at a time; the progress callbacks run
 * on the calling thread, inside the call. See docs/host-guide.md.
 *
 * Host objects that the library reads in place
 * ---------------------------------------------
 * The library reads the host's databases through the pointers given to
 * SetDatabases and reads nothing but the fields below; every other byte of
 * these objects belongs to the host and may hold anything. All pointers are
 * 32-bit, all values little-endian. An "array" is a pair of begin/end
 * pointers of the host's growable array; the count is (end - begin) / element
 * size, and a null begin pointer means an empty array.
 *
 *   UnitDatabase
 *     0x38  ptr   unitTypes begin   array of pointers to UnitType (4 bytes each)
 *     0x3C  ptr   unitTypes end
 *
 *   UnitType
 *     0x0C  u16   id                the type's identity (inside an 8-byte
 *                                   identity part at 0x08: table pointer, id, 2 bytes padding)
 *     0x14  ptr   entryList begin   array of 16-byte entries
 *     0x18  ptr   entryList end
 *     0x132 u8    isCity            nonzero: the type is a kind of city (decimal 306)
 *
 *   entry of an entryList (16 bytes)
 *     0x04  u16   id                (inside an 8-byte identity part at 0x00)
 *     0x08  i32   not read          (carried by the host, never used)
 *     0x0C  i32   not read
 *
 *   TerrainDatabase
 *     0x14  ptr   terrainTypes begin  array of pointers to TerrainType (4 bytes each)
 *     0x18  ptr   terrainTypes end
 *
 *   TerrainType
 *     0x00  u16   code              the letter code as stored in the map
 *     0x04  i32   category          0, 1 and 5: not land; any other value: land
 *
 * When two terrain types carry the same code, the earlier one counts. The
 * terrain database must know the eleven codes C D P N h M K r f S s (all the
 * map maker writes except its border code E); SetDatabases answers 25 when
 * one is missing.
 */
#ifndef TARNVALE_TARNVALE_H
#define TARNVALE_TARNVALE_H

/* The version of this interface and of the library it comes with: the same
 * number is the DLL's file and product version and the Linux library's file
 * name (libtarnvale.so.MAJOR.MINOR.PATCH, SONAME libtarnvale.so.MAJOR). A
 * host built against MAJOR.x works with every library of the same MAJOR. */
#define TARNVALE_VERSION_MAJOR 1
#define TARNVALE_VERSION_MINOR 0
#define TARNVALE_VERSION_PATCH 0
#define TARNVALE_VERSION_STRING "1.0.0"

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define TARNVALE_CALL __cdecl
#if defined(TARNVALE_BUILDING_LIBRARY)
#define TARNVALE_API __declspec(dllexport)
#else
#define TARNVALE_API __declspec(dllimport)
#endif
#else
#define TARNVALE_CALL
#if defined(TARNVALE_BUILDING_LIBRARY)
#define TARNVALE_API __attribute__((visibility("default")))
#else
#define TARNVALE_API
#endif
#endif

#if defined(__cplusplus)
#define TARNVALE_STATIC_ASSERT(cond, text) static_assert(cond, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TARNVALE_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#else
#define TARNVALE_STATIC_ASSERT(cond, text)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Answer of SetDatabases when the terrain database lacks a required code. */
#define TARNVALE_MISSING_TERRAIN_CODE 25
/* UnitRecord.entryId / CityRecord.entryId: the city has no entry. */
#define TARNVALE_NO_ENTRY 0xFFFF
/* UnitRecord.owner / CityRecord.owner: the city has no owner. */
#define TARNVALE_NO_OWNER (-1)

/* The host's map: `width` column pointers, column x pointing to `height`
 * 16-bit terrain codes, so square (x, y) is grid[x][y]. Owned by the host. */
typedef uint16_t** TerrainGrid;

/* Progress callbacks: one argument each, cdecl; what they return is ignored.
 * Texts are constant texts of the library, valid while it stays loaded. */
typedef void(TARNVALE_CALL* ProgressTextCallback)(const char* text);
typedef void(TARNVALE_CALL* ProgressValueCallback)(int32_t value);

/* The host's progress table, passed by pointer as the last argument of the
 * three make functions (null: no callback at all, same results). All four
 * entries must be callable. */
typedef struct ProgressReporter {
    ProgressTextCallback onTitle;  /* the operation's title, once, first */
    ProgressTextCallback onStage;  /* the stage now running; "" clears the label */
    ProgressTextCallback onStep;   /* the step within the stage; "" clears it */
    ProgressValueCallback onValue; /* 0 when a stage or step begins, then thousandths
                                      (1000 = done) or a plain counter */
} ProgressReporter;

/* One resource of the resources list (MakeMap), 12 bytes. */
typedef struct ResourceRecord {
    int32_t value; /* 0: 150 + resource level, 150 .. 250 */
    int32_t x;     /* 4: column of the square, 0 .. width - 1 */
    int32_t y;     /* 8: row of the square, 0 .. height - 1 */
} ResourceRecord;

/* One city of the units list (MakeUnitsAndMines), 40 bytes. FetchUnits
 * writes every field but `padding`, which keeps what the buffer held. */
typedef struct UnitRecord {
    int32_t owner;       /*  0: owning player's index in the player array, -1 = none */
    int32_t unitTypeId;  /*  4: 16-bit id of the city's UnitType, zero-extended */
    int32_t x;           /*  8: column, 0 .. width - 1 */
    int32_t y;           /* 12: row, 0 .. height - 1 */
    uint8_t marked;      /* 16: 1 on cities chosen by the marking step, else 0 */
    uint8_t isFirstCity; /* 17: 1 on a player's first city, else 0 */
    uint8_t padding[2];  /* 18: never written by the library */
    int32_t size;        /* 20: the city's size, >= 1 (a player's first city gets 100) */
    int32_t entryId;     /* 24: 16-bit id of an entry of the type's entryList, 0xFFFF = none */
    int32_t reservedA;   /* 28: always -1 */
    int32_t hostId;      /* 32: always -1 in the units list */
    int32_t reservedB;   /* 36: always 3 */
} UnitRecord;

/* The host's record of a city already on its map, 32 bytes; an array of them
 * is read and written in place by AssignOwnersToCities. */
typedef struct CityRecord {
    int32_t hostId;      /*  0 in: the host's own value, never written */
    int32_t unitTypeId;  /*  4 in: id of the city's unit type, never written */
    int32_t x;           /*  8 in: column of the city's square */
    int32_t y;           /* 12 in: row of the city's square */
    int32_t owner;       /* 16 out: player index or -1; the value passed in is ignored */
    uint8_t isFirstCity; /* 20 in/out: in 1 = hand out as a first city; out: the flag as left */
    uint8_t marked;      /* 21 in: read, never written */
    uint8_t padding[2];  /* 22: never read or written */
    int32_t size;        /* 24 in/out: the city's size */
    int32_t entryId;     /* 28 in/out: entry id or 0xFFFF */
} CityRecord;

/* A square of the ctfSpawns or kothRegion list, 8 bytes. */
typedef struct SquareRecord {
    int32_t x; /* 0: column, 0 .. width - 1 */
    int32_t y; /* 4: row, 0 .. height - 1 */
} SquareRecord;

/* The host's per-player record, 16 bytes; the library reads two fields. */
typedef struct PlayerRecord {
    uint8_t excluded;    /* 0: nonzero = takes no part (no land mass, no city) */
    uint8_t unread1[3];  /* 1: not read */
    int32_t cityQuota;   /* 4: number of cities the player receives */
    uint8_t unread2[8];  /* 8: not read */
} PlayerRecord;

/* The roads and mines lists stay empty; only their record sizes are fixed. */
typedef struct RoadRecord {
    int32_t word[2]; /* no defined content */
} RoadRecord;
typedef struct MineRecord {
    int32_t word[3]; /* no defined content */
} MineRecord;

TARNVALE_STATIC_ASSERT(sizeof(ResourceRecord) == 12, "ResourceRecord is 12 bytes");
TARNVALE_STATIC_ASSERT(offsetof(ResourceRecord, x) == 4 && offsetof(ResourceRecord, y) == 8,
                       "ResourceRecord offsets");
TARNVALE_STATIC_ASSERT(sizeof(UnitRecord) == 40, "UnitRecord is 40 bytes");
TARNVALE_STATIC_ASSERT(offsetof(UnitRecord, unitTypeId) == 4 && offsetof(UnitRecord, x) == 8 &&
                           offsetof(UnitRecord, y) == 12 && offsetof(UnitRecord, marked) == 16 &&
                           offsetof(UnitRecord, isFirstCity) == 17 && offsetof(UnitRecord, padding) == 18 &&
                           offsetof(UnitRecord, size) == 20 && offsetof(UnitRecord, entryId) == 24 &&
                           offsetof(UnitRecord, reservedA) == 28 && offsetof(UnitRecord, hostId) == 32 &&
                           offsetof(UnitRecord, reservedB) == 36,
                       "UnitRecord offsets");
TARNVALE_STATIC_ASSERT(sizeof(CityRecord) == 32, "CityRecord is 32 bytes");
TARNVALE_STATIC_ASSERT(offsetof(CityRecord, unitTypeId) == 4 && offsetof(CityRecord, x) == 8 &&
                           offsetof(CityRecord, y) == 12 && offsetof(CityRecord, owner) == 16 &&
                           offsetof(CityRecord, isFirstCity) == 20 && offsetof(CityRecord, marked) == 21 &&
                           offsetof(CityRecord, padding) == 22 && offsetof(CityRecord, size) == 24 &&
                           offsetof(CityRecord, entryId) == 28,
                       "CityRecord offsets");
TARNVALE_STATIC_ASSERT(sizeof(SquareRecord) == 8 && offsetof(SquareRecord, y) == 4, "SquareRecord layout");
TARNVALE_STATIC_ASSERT(sizeof(PlayerRecord) == 16 && offsetof(PlayerRecord, cityQuota) == 4 &&
                           offsetof(PlayerRecord, unread2) == 8,
                       "PlayerRecord layout");
TARNVALE_STATIC_ASSERT(sizeof(RoadRecord) == 8 && sizeof(MineRecord) == 12, "road and mine record sizes");
TARNVALE_STATIC_ASSERT(sizeof(ProgressReporter) == 4 * sizeof(ProgressTextCallback),
                       "ProgressReporter is four consecutive function pointers");
#if defined(_WIN32) && !defined(_WIN64) || defined(__i386__)
TARNVALE_STATIC_ASSERT(sizeof(void*) == 4 && sizeof(ProgressReporter) == 16,
                       "the library's hosts are 32-bit: 32-bit pointers, a 16-byte ProgressReporter");
#endif

/* Pointer types of the sixteen exports, for hosts that load the library by
 * hand. Argument meanings are given at the prototypes below. */
typedef void(TARNVALE_CALL* TarnvaleAssignOwnersToCitiesFn)(TerrainGrid grid, int32_t width, int32_t height,
                                                            uint32_t wrapY, uint32_t wrapX, int32_t cityCount,
                                                            uint32_t clusterCities, CityRecord* hostCities,
                                                            uint32_t flagFirstCities, int32_t playerCount,
                                                            const PlayerRecord* players,
                                                            const ProgressReporter* progress);
typedef void(TARNVALE_CALL* TarnvaleFetchCTFSpawnsFn)(SquareRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleFetchKothRegionFn)(SquareRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleFetchMinesFn)(MineRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleFetchResourcesFn)(ResourceRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleFetchRoadsFn)(RoadRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleFetchUnitsFn)(UnitRecord* buffer);
typedef void(TARNVALE_CALL* TarnvaleMakeMapFn)(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                               uint32_t wrapX, uint32_t randomLand, int32_t waterPercent,
                                               uint32_t randomTemperature, int32_t temperature,
                                               uint32_t randomFragmentation, int32_t fragmentation,
                                               uint32_t randomWetness, int32_t wetness, uint32_t randomElevation,
                                               int32_t elevation, uint32_t randomResources, int32_t resourceLevel,
                                               uint32_t reserved, uint32_t makeResources,
                                               const ProgressReporter* progress);
typedef void(TARNVALE_CALL* TarnvaleMakeUnitsAndMinesFn)(
    TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY, uint32_t wrapX, int32_t cityCount,
    int32_t citySize, int32_t citySizeSpread, int32_t entryChance, uint32_t clusterCities, int32_t playerCount,
    const PlayerRecord* players, uint32_t arg13, uint32_t flagFirstCities, uint32_t markCities, int32_t markCount,
    uint32_t makeCtfSpawns, int32_t ctfSpawnCount, uint32_t makeKothRegion, int32_t kothSquareCount,
    const ProgressReporter* progress);
typedef int32_t(TARNVALE_CALL* TarnvaleCountFn)(void);
typedef TarnvaleCountFn TarnvaleNumberOfCTFSpawnsFn;
typedef TarnvaleCountFn TarnvaleNumberOfKothRegionSquaresFn;
typedef TarnvaleCountFn TarnvaleNumberOfMinesFn;
typedef TarnvaleCountFn TarnvaleNumberOfResourcesFn;
typedef TarnvaleCountFn TarnvaleNumberOfRoadsFn;
typedef TarnvaleCountFn TarnvaleNumberOfUnitsFn;
typedef int32_t(TARNVALE_CALL* TarnvaleSetDatabasesFn)(const void* unitDatabase, const void* terrainDatabase);

#if !defined(TARNVALE_NO_PROTOTYPES)

/* Keeps both database references (library-wide, until the next call, also
 * when this call answers 25) and checks that the terrain database knows the
 * eleven required codes. Returns 0, or 25 when one is missing. The databases
 * must stay alive while an operation that reads them may be called. */
TARNVALE_API int32_t TARNVALE_CALL SetDatabases(const void* unitDatabase, const void* terrainDatabase);

/* Writes a terrain code into every square of `grid` and, when makeResources
 * is set, appends resources to the resources list. Reads no database.
 *   grid                the host's map, written in place
 *   width, height       columns and rows, 4 .. ; width x height within a signed 32-bit
 *                       integer (below 1 or beyond that: nothing at all happens)
 *   wrapY, wrapX        flags: the map wraps from the last row to the first / the
 *                       last column to the first (note: y before x)
 *   randomLand          flag: draw the land share (0..99 %) instead of using waterPercent
 *   waterPercent        %, 0..100: share of the map left as sea
 *   randomTemperature   flag: draw temperature
 *   temperature         0..100: 0 cold, 100 hot
 *   randomFragmentation flag: draw fragmentation
 *   fragmentation       0..100: 0 few large land masses, 100 many small ones
 *   randomWetness       flag: draw wetness
 *   wetness             0..100: 0 dry, 100 wet
 *   randomElevation     flag: draw elevation
 *   elevation           0..100: share of raised land and size of each raised area
 *   randomResources     flag: draw the resource level (0..100) and every value
 *   resourceLevel       0..100: number of resources and their value
 *   reserved            never read
 *   makeResources       flag: scatter resources
 *   progress            progress table or null
 * Settings outside 0..100 are clamped into 0..100. */
TARNVALE_API void TARNVALE_CALL MakeMap(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                        uint32_t wrapX, uint32_t randomLand, int32_t waterPercent,
                                        uint32_t randomTemperature, int32_t temperature,
                                        uint32_t randomFragmentation, int32_t fragmentation, uint32_t randomWetness,
                                        int32_t wetness, uint32_t randomElevation, int32_t elevation,
                                        uint32_t randomResources, int32_t resourceLevel, uint32_t reserved,
                                        uint32_t makeResources, const ProgressReporter* progress);

/* Places cities of the unit database's city types on the map, hands them to
 * the players, appends them to the units list and, when asked, appends the
 * capture-the-flag spawns and the king-of-the-hill region. Reads both
 * databases; `grid` is only read.
 *   grid, width, height, wrapY, wrapX   as for MakeMap
 *   cityCount        number of cities to place (0 or less: nothing after the title)
 *   citySize         base size of a city
 *   citySizeSpread   %, how far a size may differ from the base
 *   entryChance      %, chance that a city gets an entry of its type (101: always)
 *   clusterCities    flag: a player's cities are the ones nearest to each other
 *   playerCount      number of records in `players`
 *   players          the host's player array (read only)
 *   arg13            ignored
 *   flagFirstCities  flag: set isFirstCity on each player's first city
 *   markCities       flag: mark random cities (UnitRecord.marked)
 *   markCount        number of cities to mark; 0 or above the number placed: a
 *                    drawn number from 1 up; below 0: none
 *   makeCtfSpawns    flag: make capture-the-flag spawn squares
 *   ctfSpawnCount    number of spawn squares
 *   makeKothRegion   flag: make the king-of-the-hill region
 *   kothSquareCount  the region lists this many squares plus one (below 0: none)
 *   progress         progress table or null */
TARNVALE_API void TARNVALE_CALL MakeUnitsAndMines(TerrainGrid grid, int32_t width, int32_t height, uint32_t wrapY,
                                                  uint32_t wrapX, int32_t cityCount, int32_t citySize,
                                                  int32_t citySizeSpread, int32_t entryChance,
                                                  uint32_t clusterCities, int32_t playerCount,
                                                  const PlayerRecord* players, uint32_t arg13,
                                                  uint32_t flagFirstCities, uint32_t markCities, int32_t markCount,
                                                  uint32_t makeCtfSpawns, int32_t ctfSpawnCount,
                                                  uint32_t makeKothRegion, int32_t kothSquareCount,
                                                  const ProgressReporter* progress);

/* Hands the host's own cities to the players and writes owner, isFirstCity,
 * size and entryId back into `hostCities`; nothing else of the array is
 * written and no result list changes. Reads the terrain database.
 *   grid, width, height, wrapY, wrapX   as for MakeMap (grid only read)
 *   cityCount        number of records in hostCities (0 or less: nothing, not even a report)
 *   clusterCities    flag, as for MakeUnitsAndMines
 *   hostCities       the host's city array, read and written
 *   flagFirstCities  flag, as for MakeUnitsAndMines
 *   playerCount      number of records in `players`
 *   players          the host's player array (read only)
 *   progress         progress table or null */
TARNVALE_API void TARNVALE_CALL AssignOwnersToCities(TerrainGrid grid, int32_t width, int32_t height,
                                                     uint32_t wrapY, uint32_t wrapX, int32_t cityCount,
                                                     uint32_t clusterCities, CityRecord* hostCities,
                                                     uint32_t flagFirstCities, int32_t playerCount,
                                                     const PlayerRecord* players, const ProgressReporter* progress);

/* Count functions: the number of records in a list (0 when empty). Lists only
 * grow: every make call appends, nothing clears them. */
TARNVALE_API int32_t TARNVALE_CALL NumberOfRoads(void);             /* always 0 */
TARNVALE_API int32_t TARNVALE_CALL NumberOfResources(void);         /* MakeMap */
TARNVALE_API int32_t TARNVALE_CALL NumberOfMines(void);             /* always 0 */
TARNVALE_API int32_t TARNVALE_CALL NumberOfUnits(void);             /* MakeUnitsAndMines */
TARNVALE_API int32_t TARNVALE_CALL NumberOfKothRegionSquares(void); /* MakeUnitsAndMines */
TARNVALE_API int32_t TARNVALE_CALL NumberOfCTFSpawns(void);         /* MakeUnitsAndMines */

/* Fetch functions: copy every record of a list, in list order, to `buffer`,
 * which must hold at least count records (the size is not checked). A fetch
 * does not remove what it copies. */
TARNVALE_API void TARNVALE_CALL FetchRoads(RoadRecord* buffer);
TARNVALE_API void TARNVALE_CALL FetchResources(ResourceRecord* buffer);
TARNVALE_API void TARNVALE_CALL FetchMines(MineRecord* buffer);
TARNVALE_API void TARNVALE_CALL FetchUnits(UnitRecord* buffer);
TARNVALE_API void TARNVALE_CALL FetchKothRegion(SquareRecord* buffer);
TARNVALE_API void TARNVALE_CALL FetchCTFSpawns(SquareRecord* buffer);

#endif /* !TARNVALE_NO_PROTOTYPES */

#ifdef __cplusplus
}
#endif

#endif /* TARNVALE_TARNVALE_H */
