// A world as the tool holds it and as its world file stores it: the map, the
// settings that made it, the players and every result list of the library.
//
// The world file is JSON (format "tarnvale world", version 1). Everything but
// the map and its size is optional when a file is made by hand; files that
// `generate` and `assign` write hold every field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/world/GameRules.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/ResourceRecord.h"

namespace tarnvale::tool {

constexpr int kWorldFormatVersion = 1;

// The tool's version (the build's project version), recorded in the world
// file as "program": "tarnvale VERSION".
const char* ProgramVersion();
// "tarnvale VERSION": the program the tool's world files name.
std::string ToolProgramName();

// One of the six terrain settings: a percentage, or a random draw.
struct Setting {
    bool random = false;  // the library draws the value
    int32_t value = 0;    // 0..100, used when not random
};

// The arguments of MakeMap apart from the map and its size.
struct MapSettings {
    Setting waterPercent{false, 55};   // % of the map left as sea; random draws the land share
    Setting fragmentation{false, 25};  // 0 few large land masses .. 100 many small ones
    Setting elevation{false, 40};      // share and size of raised land
    Setting temperature{false, 50};    // 0 cold .. 100 hot
    Setting wetness{false, 50};        // 0 dry .. 100 wet
    Setting resourceLevel{false, 40};  // number and value of resources
    bool makeResources = true;         // run the resource stage
};

// What the library drew or used for each setting; unknown when the run did
// not get that far (a setting is resolved at the start of its stage).
struct ResolvedSettings {
    std::optional<int32_t> landPercent;    // 0..100: % of the map asked for as land
    std::optional<int32_t> fragmentation;  // 0..100
    std::optional<int32_t> elevation;      // 0..100
    std::optional<int32_t> temperature;    // 0..100
    std::optional<int32_t> wetness;        // 0..100
    std::optional<int32_t> resourceLevel;  // 0..100; none when no resources were made
};

// The arguments of MakeUnitsAndMines apart from the map, size and players.
struct SettleSettings {
    int32_t cityCount = 80;        // cities to place (fewer when the map is too crowded)
    int32_t citySize = 50;         // base size of a city
    int32_t citySizeSpread = 20;   // % of the base a size may differ by
    int32_t entryChance = 50;      // % chance of an entry (101: always, 100: 99 in 100)
    bool clusterCities = false;    // nearest cities first / whole shares at once
    bool flagFirstCities = true;   // set isFirstCity on each player's first city
    bool markCities = false;       // run the marking step
    int32_t markCount = 0;         // cities to mark; 0 (or above the city count) draws it
    bool makeCtfSpawns = false;    // make capture-the-flag spawn squares
    int32_t ctfSpawnCount = 4;     // spawn squares to make
    bool makeKothRegion = false;   // make the king-of-the-hill region
    int32_t kothSquareCount = 8;   // the region lists this many squares plus one; -1: empty
};

// The arguments of AssignOwnersToCities that a world does not already hold.
struct AssignSettings {
    uint32_t seed = 0;              // the random source's seed for the assignment
    bool clusterCities = false;     // as in SettleSettings
    bool flagFirstCities = true;    // as in SettleSettings
    bool resetFirstCities = false;  // isFirstCity was cleared on every city first
};

// One record of the host's player array.
struct PlayerSpec {
    uint8_t excluded = 0;   // nonzero: takes no part (no land mass, no city)
    int32_t cityQuota = 0;  // cities the player receives
};

struct World {
    int32_t width = 0;   // columns, 4..4096 in worlds the tool makes
    int32_t height = 0;  // rows
    bool wrapX = false;  // column width - 1 neighbours column 0
    bool wrapY = false;  // row height - 1 neighbours row 0

    std::optional<uint32_t> seed;         // the random source's seed of `generate`
    std::optional<MapSettings> makeMap;   // present when made by `generate`
    ResolvedSettings resolved;
    std::optional<SettleSettings> settle; // present when made by `generate`
    std::optional<AssignSettings> assign; // present after `assign`
    std::vector<PlayerSpec> players;

    std::vector<uint16_t> codes;  // terrain codes, row by row: square (x, y) at y * width + x

    std::vector<ResourceRecord> resources;  // the resources list
    std::vector<UnitRecord> units;          // the units list: the cities
    std::vector<SquareRecord> ctfSpawns;    // capture-the-flag spawn squares
    std::vector<SquareRecord> kothRegion;   // the king-of-the-hill region, as listed
    std::optional<Rules> rules;             // the rules the world was made with

    uint16_t At(int32_t x, int32_t y) const { return codes[static_cast<size_t>(y) * width + x]; }
};

// The world file's text: byte for byte the same for the same world. A
// report object given is stored as the file's "report" (it is worked out
// again from the world when read, so reading ignores it).
// `program` names the program that writes the file ("program"); the tool's
// own name and version when not given.
std::string WorldToJsonText(const World& world, const nlohmann::ordered_json& report = nullptr,
                            const std::string& program = ToolProgramName());
// Reads a world file's text; `file` names it in messages.
World WorldFromJsonText(const std::string& text, const std::string& file);

}  // namespace tarnvale::tool
