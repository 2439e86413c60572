// Plays the host's part on the portable core: builds the databases from the
// rules, holds the map the way a host does (column pointers), calls the
// world builder's operations with the host's arguments and collects the
// result lists into a World.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/world/RunWatch.h"
#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

struct GenerateRequest {
    uint32_t seed = 0;     // the random source's first draw seeds with this
    int32_t width = 80;    // columns, 4..4096
    int32_t height = 50;   // rows, 4..4096
    bool wrapX = true;     // column width - 1 neighbours column 0
    bool wrapY = false;    // row height - 1 neighbours row 0
    MapSettings map;
    SettleSettings settle;
    std::vector<PlayerSpec> players;
};

// Throws InputError when SetDatabases would reject the rules (the 25 answer).
void CheckRules(const Rules& rules);

// MakeMap, then MakeUnitsAndMines, on a fresh world builder. Throws
// InputError when SetDatabases rejects the rules (the 25 answer).
World Generate(const GenerateRequest& request, const Rules& rules, RunObserver& observer);

// AssignOwnersToCities on the world's cities (its units list taken as the
// host's city records); writes owner, isFirstCity, size and entryId back.
void Assign(World& world, const AssignSettings& settings, const std::vector<PlayerSpec>& players,
            const Rules& rules, RunObserver& observer);

}  // namespace tarnvale::tool
