// The terrain operation: turns the host's map into a finished world map.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/OperationContext.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/ResourceRecord.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// The arguments of MakeMap as the host passes them (one 32-bit slot each;
// a flag is set when its low byte is nonzero).
struct MakeMapArgs {
    int32_t width = 0;                 // columns, >= 1 (4 or more expected)
    int32_t height = 0;                // rows, >= 1 (4 or more expected)
    uint32_t wrapY = 0;                // flag: the last row neighbours the first
    uint32_t wrapX = 0;                // flag: the last column neighbours the first
    uint32_t randomLand = 0;           // flag: draw the land share instead
    int32_t waterPercent = 0;          // %, 0..100: share of the map left as sea
    uint32_t randomTemperature = 0;    // flag: draw the temperature
    int32_t temperature = 0;           // 0..100: 0 cold, 100 hot
    uint32_t randomFragmentation = 0;  // flag: draw the fragmentation
    int32_t fragmentation = 0;         // 0..100: few large land masses .. many small ones
    uint32_t randomWetness = 0;        // flag: draw the wetness
    int32_t wetness = 0;               // 0..100: 0 dry, 100 wet
    uint32_t randomElevation = 0;      // flag: draw the elevation
    int32_t elevation = 0;             // 0..100: share and size of raised land
    uint32_t randomResources = 0;      // flag: draw the level and every value
    int32_t resourceLevel = 0;         // 0..100: number and value of resources
    uint32_t reserved = 0;             // never read
    uint32_t makeResources = 0;        // flag: run the resource stage
};

// A setting as the map maker used it.
struct ResolvedSetting {
    bool resolved = false;  // the run came to the stage that needs it
    bool drawn = false;     // the value was drawn, not the host's
    int32_t value = 0;      // the value used: 0..100 (a drawn setting 0..99, a drawn resource level 0..100)
};

// The six settings a run resolved. The land share is the land's own share
// of the map: 100 minus the host's water share, or the drawn share.
struct ResolvedSettings {
    ResolvedSetting landPercent;
    ResolvedSetting fragmentation;
    ResolvedSetting elevation;
    ResolvedSetting temperature;
    ResolvedSetting wetness;
    ResolvedSetting resourceLevel;  // resolved only when resources are made
};

// Runs every stage on `grid`, drawing from and reporting to what `context`
// holds, appends the resources to `resources` and answers the settings it
// used. A map whose width or height is below 1, or
// whose area does not fit a signed 32-bit integer, is left alone: no report,
// no draw, nothing resolved.
ResolvedSettings MakeMapOperation(const OperationContext& context, TerrainGrid grid, const MakeMapArgs& args,
                                  std::vector<ResourceRecord>& resources);

}  // namespace tarnvale
