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

// The host's map: `width` column pointers, each to `height` codes.
class HostMap {
public:
    HostMap(int32_t width, int32_t height, uint16_t fill)
        : width_(width), height_(height), cells_(static_cast<size_t>(width) * height, fill), columns_(width) {
        for (int32_t x = 0; x < width; ++x) columns_[x] = cells_.data() + static_cast<size_t>(x) * height;
    }
    uint16_t** grid() { return columns_.data(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    void ToRows(std::vector<uint16_t>& rows) const {
        rows.resize(cells_.size());
        for (int32_t x = 0; x < width_; ++x)
            for (int32_t y = 0; y < height_; ++y)
                rows[static_cast<size_t>(y) * width_ + x] = cells_[static_cast<size_t>(x) * height_ + y];
    }
    void FromRows(const std::vector<uint16_t>& rows) {
        for (int32_t x = 0; x < width_; ++x)
            for (int32_t y = 0; y < height_; ++y)
                cells_[static_cast<size_t>(x) * height_ + y] = rows[static_cast<size_t>(y) * width_ + x];
    }

private:
    int32_t width_, height_;
    std::vector<uint16_t> cells_;
    std::vector<uint16_t*> columns_;
};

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
