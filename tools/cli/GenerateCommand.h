// `tarnvale generate`, and the generate options that the commands making
// many worlds (search, sweep) take as well.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "tools/cli/CommonOptions.h"
#include "tools/world/WorldMaking.h"

namespace tarnvale::tool {

struct GenerateOptions {
    std::string seed;
    int32_t width = 80, height = 50;
    bool wrapX = true, wrapY = false;
    std::string waterPercent, fragmentation, elevation, temperature, wetness, resourceLevel;
    bool makeResources = true;
    SettleSettings settle;
    PlayerOptions players;
    OutputOptions out;
};

// Every generate option but the outputs: the seed (with `withSeed`), the map
// and its settings, the settlement, the players and --rules.
void AddGenerateOptions(CLI::App* cmd, GenerateOptions& g, bool withSeed = true);
// The request these options make (seed 0 when none was given). Throws
// InputError on a value out of range for this map.
GenerateRequest RequestFrom(const GenerateOptions& g);

}  // namespace tarnvale::tool
