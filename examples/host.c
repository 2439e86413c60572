/*
 * host.c - a small, complete host of the Tarnvale world generator.
 *
 * It does what a game does: loads the library (LoadLibrary/GetProcAddress on
 * Windows, dlopen/dlsym elsewhere; or, built with TARNVALE_HOST_LINKED, links
 * against it through the import library), lays out a terrain and a unit
 * database the way the library reads them, hands them over with
 * SetDatabases, makes a map and settles it with a progress table that prints
 * the stages, fetches every result list, hands cities of its own to the
 * players with AssignOwnersToCities, and prints a summary, the owners and the
 * map as text. Written from include/tarnvale/tarnvale.h and
 * docs/host-guide.md only.
 *
 * Exit status: 0 when everything went as the guide says, 1 otherwise.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(TARNVALE_HOST_LINKED)
#include "tarnvale/tarnvale.h"
#else
#define TARNVALE_NO_PROTOTYPES /* the exports are looked up at run time */
#include "tarnvale/tarnvale.h"
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#endif

/* ---- the host's own database objects, in the layout the library reads ---- */

/* Identity part of a host object (the library reads `id` only). */
typedef struct HostId {
    const void* table; /* the host's table of virtual operations; never followed */
    uint16_t id;
    uint16_t padding;
} HostId;

typedef struct HostEntry { /* 16 bytes */
    HostId base;           /* id at offset 4 */
    int32_t cost;          /* offset 8: carried, never used by the library */
    int32_t upkeep;        /* offset 12: carried, never used by the library */
} HostEntry;

typedef struct HostUnitType {
    char name[8];            /* 0x00: the host's business */
    HostId base;             /* 0x08: id at 0x0C */
    uint32_t flags;          /* 0x10: the host's business */
    HostEntry* entriesBegin; /* 0x14 */
    HostEntry* entriesEnd;   /* 0x18 */
    char rules[0x132 - 0x1C]; /* 0x1C: the host's business */
    uint8_t isCity;          /* 0x132 */
    uint8_t more[13];        /* the host's business */
} HostUnitType;

typedef struct HostUnitDatabase {
    char header[0x38];            /* the host's business */
    HostUnitType** typesBegin;    /* 0x38 */
    HostUnitType** typesEnd;      /* 0x3C */
} HostUnitDatabase;

typedef struct HostTerrainType {
    uint16_t code;     /* 0x00: letter code as stored in the map */
    uint16_t padding;
    int32_t category;  /* 0x04: 0, 1, 5 = not land */
    const char* name;  /* the host's business */
} HostTerrainType;

typedef struct HostTerrainDatabase {
    char header[0x14];               /* the host's business */
    HostTerrainType** typesBegin;    /* 0x14 */
    HostTerrainType** typesEnd;      /* 0x18 */
} HostTerrainDatabase;

TARNVALE_STATIC_ASSERT(sizeof(void*) == 4, "the library and its hosts are 32-bit");
TARNVALE_STATIC_ASSERT(sizeof(HostEntry) == 16 && offsetof(HostEntry, base.id) == 4, "entry layout");
TARNVALE_STATIC_ASSERT(offsetof(HostUnitType, base.id) == 0x0C && offsetof(HostUnitType, entriesBegin) == 0x14 &&
                           offsetof(HostUnitType, entriesEnd) == 0x18 && offsetof(HostUnitType, isCity) == 0x132,
                       "unit type layout");
TARNVALE_STATIC_ASSERT(offsetof(HostUnitDatabase, typesBegin) == 0x38 && offsetof(HostUnitDatabase, typesEnd) == 0x3C,
                       "unit database layout");
TARNVALE_STATIC_ASSERT(offsetof(HostTerrainType, code) == 0 && offsetof(HostTerrainType, category) == 4,
                       "terrain type layout");
TARNVALE_STATIC_ASSERT(offsetof(HostTerrainDatabase, typesBegin) == 0x14 &&
                           offsetof(HostTerrainDatabase, typesEnd) == 0x18,
                       "terrain database layout");

/* ---- the sixteen exports ---- */

typedef struct Api {
    TarnvaleSetDatabasesFn SetDatabases;
    TarnvaleMakeMapFn MakeMap;
    TarnvaleMakeUnitsAndMinesFn MakeUnitsAndMines;
    TarnvaleAssignOwnersToCitiesFn AssignOwnersToCities;
    TarnvaleNumberOfRoadsFn NumberOfRoads;
    TarnvaleNumberOfResourcesFn NumberOfResources;
    TarnvaleNumberOfMinesFn NumberOfMines;
    TarnvaleNumberOfUnitsFn NumberOfUnits;
    TarnvaleNumberOfKothRegionSquaresFn NumberOfKothRegionSquares;
    TarnvaleNumberOfCTFSpawnsFn NumberOfCTFSpawns;
    TarnvaleFetchRoadsFn FetchRoads;
    TarnvaleFetchResourcesFn FetchResources;
    TarnvaleFetchMinesFn FetchMines;
    TarnvaleFetchUnitsFn FetchUnits;
    TarnvaleFetchKothRegionFn FetchKothRegion;
    TarnvaleFetchCTFSpawnsFn FetchCTFSpawns;
} Api;

#if defined(TARNVALE_HOST_LINKED)
static void* OpenLibrary(Api* api) {
    api->SetDatabases = SetDatabases;
    api->MakeMap = MakeMap;
    api->MakeUnitsAndMines = MakeUnitsAndMines;
    api->AssignOwnersToCities = AssignOwnersToCities;
    api->NumberOfRoads = NumberOfRoads;
    api->NumberOfResources = NumberOfResources;
    api->NumberOfMines = NumberOfMines;
    api->NumberOfUnits = NumberOfUnits;
    api->NumberOfKothRegionSquares = NumberOfKothRegionSquares;
    api->NumberOfCTFSpawns = NumberOfCTFSpawns;
    api->FetchRoads = FetchRoads;
    api->FetchResources = FetchResources;
    api->FetchMines = FetchMines;
    api->FetchUnits = FetchUnits;
    api->FetchKothRegion = FetchKothRegion;
    api->FetchCTFSpawns = FetchCTFSpawns;
    printf("library: linked through the import library\n");
    return api;
}
static void CloseLibrary(void* library) { (void)library; }
#else
#if defined(_WIN32)
#define LIBRARY_NAME "Tarnvale.dll"
static void* LoadExport(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}
static void* LoadByName(void) { return (void*)LoadLibraryA(LIBRARY_NAME); }
static void CloseLibrary(void* library) { FreeLibrary((HMODULE)library); }
#else
#define LIBRARY_NAME "libtarnvale.so"
static void* LoadExport(void* library, const char* name) { return dlsym(library, name); }
static void* LoadByName(void) { return dlopen(LIBRARY_NAME, RTLD_NOW); }
static void CloseLibrary(void* library) { dlclose(library); }
#endif

/* Function pointers and object pointers have the same size on the library's
 * targets; memcpy converts without a cast between the two kinds. */
static int Bind(void* library, const char* name, void* slot, size_t size) {
    void* p = LoadExport(library, name);
    if (!p) {
        fprintf(stderr, "export %s not found\n", name);
        return 0;
    }
    memcpy(slot, &p, size);
    return 1;
}
#define BIND(name) ok &= Bind(library, #name, &api->name, sizeof api->name)

static void* OpenLibrary(Api* api) {
    void* library = LoadByName();
    int ok = 1;
    if (!library) {
        fprintf(stderr, "cannot load %s\n", LIBRARY_NAME);
        return NULL;
    }
    BIND(SetDatabases);
    BIND(MakeMap);
    BIND(MakeUnitsAndMines);
    BIND(AssignOwnersToCities);
    BIND(NumberOfRoads);
    BIND(NumberOfResources);
    BIND(NumberOfMines);
    BIND(NumberOfUnits);
    BIND(NumberOfKothRegionSquares);
    BIND(NumberOfCTFSpawns);
    BIND(FetchRoads);
    BIND(FetchResources);
    BIND(FetchMines);
    BIND(FetchUnits);
    BIND(FetchKothRegion);
    BIND(FetchCTFSpawns);
    if (!ok) {
        CloseLibrary(library);
        return NULL;
    }
    printf("library: %s loaded, 16 exports found\n", LIBRARY_NAME);
    return library;
}
#endif

/* ---- progress: print titles, stages and steps; sum up the values ---- */

/* The values reported since the last text, printed as one line: thousandths
 * of the work done, or counters, depending on the step. */
static int gValues = 0;
static int32_t gLowValue = 0, gHighValue = 0;

static void FlushValues(void) {
    if (gValues == 1) printf("      value %d\n", (int)gLowValue);
    if (gValues > 1) printf("      %d values from %d to %d\n", gValues, (int)gLowValue, (int)gHighValue);
    gValues = 0;
}
static void TARNVALE_CALL OnTitle(const char* text) {
    FlushValues();
    printf("== %s\n", text);
}
static void TARNVALE_CALL OnStage(const char* text) {
    FlushValues();
    printf("  stage: %s\n", text[0] ? text : "(cleared)");
}
static void TARNVALE_CALL OnStep(const char* text) {
    FlushValues();
    printf("    step: %s\n", text[0] ? text : "(cleared)");
}
static void TARNVALE_CALL OnValue(int32_t value) {
    if (gValues++ == 0 || value < gLowValue) gLowValue = value;
    if (gValues == 1 || value > gHighValue) gHighValue = value;
}
static const ProgressReporter kProgress = {OnTitle, OnStage, OnStep, OnValue};

/* ---- the host's data ---- */

enum { kWidth = 64, kHeight = 28, kPlayers = 4, kCities = 18, kOwnCities = 8 };

static HostTerrainType gTerrain[] = {
    {'S', 0, 0, "ocean"},     {'s', 0, 0, "coast"},    {'C', 0, 2, "grassland"}, {'h', 0, 3, "hills"},
    {'M', 0, 3, "mountains"}, {'K', 0, 4, "peaks"},    {'N', 0, 2, "tundra"},    {'D', 0, 2, "desert"},
    {'f', 0, 2, "forest"},    {'r', 0, 2, "river"},    {'P', 0, 2, "plains"},    {'E', 0, 1, "edge"},
};
static HostTerrainType* gTerrainIndex[sizeof gTerrain / sizeof gTerrain[0]];
static HostTerrainDatabase gTerrainDatabase;

static HostEntry gCastleEntries[3] = {
    {{NULL, 101, 0}, 50, 2}, {{NULL, 102, 0}, 80, 3}, {{NULL, 103, 0}, 120, 5}};
static HostUnitType gUnitTypes[3];
static HostUnitType* gUnitIndex[3];
static HostUnitDatabase gUnitDatabase;

static void BuildDatabases(void) {
    size_t i;
    for (i = 0; i < sizeof gTerrain / sizeof gTerrain[0]; ++i) gTerrainIndex[i] = &gTerrain[i];
    gTerrainDatabase.typesBegin = gTerrainIndex;
    gTerrainDatabase.typesEnd = gTerrainIndex + sizeof gTerrain / sizeof gTerrain[0];

    strcpy(gUnitTypes[0].name, "soldier"); /* not a city type */
    gUnitTypes[0].base.id = 7;
    strcpy(gUnitTypes[1].name, "town"); /* a city type without entries */
    gUnitTypes[1].base.id = 20;
    gUnitTypes[1].isCity = 1;
    strcpy(gUnitTypes[2].name, "castle"); /* a city type with three entries */
    gUnitTypes[2].base.id = 21;
    gUnitTypes[2].isCity = 1;
    gUnitTypes[2].entriesBegin = gCastleEntries;
    gUnitTypes[2].entriesEnd = gCastleEntries + 3;
    for (i = 0; i < 3; ++i) gUnitIndex[i] = &gUnitTypes[i];
    gUnitDatabase.typesBegin = gUnitIndex;
    gUnitDatabase.typesEnd = gUnitIndex + 3;
}

/* Land as the library counts it: a code whose terrain type has a category
 * other than 0, 1 and 5 (an unknown code is not land). */
static int IsLand(uint16_t code) {
    size_t i;
    for (i = 0; i < sizeof gTerrain / sizeof gTerrain[0]; ++i) {
        if (gTerrain[i].code == code) {
            const int32_t c = gTerrain[i].category;
            return c != 0 && c != 1 && c != 5;
        }
    }
    return 0;
}

/* The host's own cities: up to kOwnCities land squares a few rows and
 * columns apart, with no city of the library on them. Returns the count. */
static int32_t PlaceOwnCities(uint16_t* const* grid, const UnitRecord* units, int32_t nUnits, CityRecord* cities) {
    int32_t n = 0, x, y, i;
    for (y = 2; y < kHeight && n < kOwnCities; y += 5) {
        for (x = 3; x < kWidth && n < kOwnCities; x += 7) {
            int taken = 0;
            if (!IsLand(grid[x][y])) continue;
            for (i = 0; i < nUnits; ++i) taken |= units[i].x == x && units[i].y == y;
            if (taken) continue;
            memset(&cities[n], 0, sizeof cities[n]);
            cities[n].hostId = 900 + n;      /* the host's own number, never written */
            cities[n].unitTypeId = 21;       /* castle */
            cities[n].x = x;
            cities[n].y = y;
            cities[n].owner = 77;            /* ignored: the library decides */
            cities[n].size = 6;
            cities[n].entryId = TARNVALE_NO_ENTRY;
            ++n;
        }
    }
    return n;
}

/* The fetch protocol: count, then a buffer of that many records. */
static void* FetchList(int32_t count, size_t recordSize, void (*fetch)(const Api*, void*), const Api* api) {
    void* buffer = count > 0 ? calloc((size_t)count, recordSize) : NULL;
    if (buffer) fetch(api, buffer);
    return buffer;
}
static void FetchResourcesInto(const Api* api, void* b) { api->FetchResources((ResourceRecord*)b); }
static void FetchUnitsInto(const Api* api, void* b) { api->FetchUnits((UnitRecord*)b); }
static void FetchKothInto(const Api* api, void* b) { api->FetchKothRegion((SquareRecord*)b); }
static void FetchCtfInto(const Api* api, void* b) { api->FetchCTFSpawns((SquareRecord*)b); }

int main(void) {
    Api api;
    void* library;
    uint16_t cells[kWidth * kHeight];
    uint16_t* grid[kWidth];
    PlayerRecord players[kPlayers];
    const int32_t quotas[kPlayers] = {4, 3, 3, 2};
    int32_t answer, nResources, nUnits, nKoth, nCtf, i, x, y;
    ResourceRecord* resources;
    UnitRecord* units;
    SquareRecord* koth;
    SquareRecord* ctf;
    char rows[kHeight][kWidth + 1];
    CityRecord own[kOwnCities];
    int32_t nOwn;
    int failures = 0;

    memset(&api, 0, sizeof api);
    library = OpenLibrary(&api);
    if (!library) return 1;

    /* 1. The databases, handed over before the settlement calls. */
    BuildDatabases();
    answer = api.SetDatabases(&gUnitDatabase, &gTerrainDatabase);
    printf("SetDatabases: %d\n", (int)answer);
    if (answer != 0) ++failures;

    /* 2. The map: column x points to kHeight codes; grid[x][y] is square (x, y). */
    for (x = 0; x < kWidth; ++x) grid[x] = cells + x * kHeight;
    api.MakeMap(grid, kWidth, kHeight, /*wrapY*/ 0, /*wrapX*/ 1, /*randomLand*/ 0, /*waterPercent*/ 55,
                /*randomTemperature*/ 0, /*temperature*/ 50, /*randomFragmentation*/ 0, /*fragmentation*/ 35,
                /*randomWetness*/ 0, /*wetness*/ 60, /*randomElevation*/ 0, /*elevation*/ 40,
                /*randomResources*/ 0, /*resourceLevel*/ 50, /*reserved*/ 0, /*makeResources*/ 1, &kProgress);
    FlushValues();

    /* 3. Cities for four players (the fourth takes no part), with the
     *    capture-the-flag spawns and the king-of-the-hill region. */
    memset(players, 0, sizeof players);
    for (i = 0; i < kPlayers; ++i) players[i].cityQuota = quotas[i];
    players[3].excluded = 1;
    api.MakeUnitsAndMines(grid, kWidth, kHeight, /*wrapY*/ 0, /*wrapX*/ 1, kCities, /*citySize*/ 12,
                          /*citySizeSpread*/ 25, /*entryChance*/ 60, /*clusterCities*/ 0, kPlayers, players,
                          /*arg13*/ 0, /*flagFirstCities*/ 1, /*markCities*/ 1, /*markCount*/ 2,
                          /*makeCtfSpawns*/ 1, /*ctfSpawnCount*/ 4, /*makeKothRegion*/ 1, /*kothSquareCount*/ 8,
                          &kProgress);
    FlushValues();

    /* 4. Every list. */
    nResources = api.NumberOfResources();
    nUnits = api.NumberOfUnits();
    nKoth = api.NumberOfKothRegionSquares();
    nCtf = api.NumberOfCTFSpawns();
    resources = (ResourceRecord*)FetchList(nResources, sizeof(ResourceRecord), FetchResourcesInto, &api);
    units = (UnitRecord*)FetchList(nUnits, sizeof(UnitRecord), FetchUnitsInto, &api);
    koth = (SquareRecord*)FetchList(nKoth, sizeof(SquareRecord), FetchKothInto, &api);
    ctf = (SquareRecord*)FetchList(nCtf, sizeof(SquareRecord), FetchCtfInto, &api);
    printf("lists: resources %d, units %d, kothRegion %d, ctfSpawns %d, roads %d, mines %d\n", (int)nResources,
           (int)nUnits, (int)nKoth, (int)nCtf, (int)api.NumberOfRoads(), (int)api.NumberOfMines());
    if (nUnits <= 0 || nUnits > kCities || nKoth != 9 || nCtf != 4 || api.NumberOfRoads() != 0 ||
        api.NumberOfMines() != 0) {
        ++failures;
    }

    for (i = 0; i < nUnits; ++i) {
        const UnitRecord* u = &units[i];
        printf("  city %2d at (%2d, %2d): type %d, owner %2d, size %3d, entry %5d%s%s\n", (int)i, (int)u->x,
               (int)u->y, (int)u->unitTypeId, (int)u->owner, (int)u->size, (int)u->entryId,
               u->isFirstCity ? ", first city" : "", u->marked ? ", marked" : "");
        if (u->unitTypeId != 20 && u->unitTypeId != 21) ++failures;
        if (u->owner == 3) ++failures; /* the excluded player gets nothing */
    }

    /* 5. Cities of the host's own, handed to the same players: the library
     *    writes owner, isFirstCity, size and entryId back, nothing else. */
    nOwn = PlaceOwnCities(grid, units, nUnits, own);
    api.AssignOwnersToCities(grid, kWidth, kHeight, /*wrapY*/ 0, /*wrapX*/ 1, nOwn, /*clusterCities*/ 0, own,
                             /*flagFirstCities*/ 1, kPlayers, players, &kProgress);
    FlushValues();
    printf("AssignOwnersToCities: %d cities of the host's own\n", (int)nOwn);
    if (nOwn <= 0) ++failures;
    for (i = 0; i < nOwn; ++i) {
        const CityRecord* c = &own[i];
        printf("  own city %d at (%2d, %2d): owner %2d, size %3d, entry %5d%s\n", (int)c->hostId, (int)c->x,
               (int)c->y, (int)c->owner, (int)c->size, (int)c->entryId, c->isFirstCity ? ", first city" : "");
        if (c->owner < TARNVALE_NO_OWNER || c->owner >= kPlayers - 1) ++failures; /* player 3 takes no part */
        if (c->hostId != 900 + i || c->unitTypeId != 21) ++failures;
    }

    /* 6. The map as text: terrain letters; cities as their owner's digit
     *    ('+' without owner), spawns '!', the region's centre '#'. */
    for (y = 0; y < kHeight; ++y) {
        for (x = 0; x < kWidth; ++x) rows[y][x] = (char)grid[x][y];
        rows[y][kWidth] = '\0';
    }
    for (i = 0; i < nResources; ++i) rows[resources[i].y][resources[i].x] = '$';
    for (i = 0; i < nCtf; ++i) rows[ctf[i].y][ctf[i].x] = '!';
    if (nKoth > 0) rows[koth[0].y][koth[0].x] = '#';
    for (i = 0; i < nUnits; ++i) {
        rows[units[i].y][units[i].x] = units[i].owner >= 0 ? (char)('0' + units[i].owner) : '+';
    }
    printf("map %dx%d (S s sea, C land, h M K high ground, N cold, D hot, f r P clumps and trails, E border;\n"
           "  $ resource, ! spawn, # region centre, digit a city's owner, + a city without owner):\n",
           kWidth, kHeight);
    for (y = 0; y < kHeight; ++y) printf("  %s\n", rows[y]);

    free(resources);
    free(units);
    free(koth);
    free(ctf);
    CloseLibrary(library);
    printf("%s\n", failures ? "host: FAILED" : "host: done");
    return failures ? 1 : 0;
}
