// Resources: records scattered over the map for the host.
#pragma once

#include <cstdint>
#include <vector>

#include "vocabulary/RandomSource.h"
#include "vocabulary/ResourceRecord.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// Number of resources: trunc((width x height / 50) x (level / 100)) in double
// precision, for a resource level in 0..100.
int32_t ResourceCount(int32_t width, int32_t height, int32_t resourceLevel);

// Appends ResourceCount records to `resources`. A record lies anywhere along
// an axis that wraps and off the first and last column or row along one that
// does not; its value is 150 + the level, or 150 + its own draw of 0..100 when
// `drawEachValue` is set. The terrain is neither read nor changed.
void PlaceResources(RandomSource& rng, const MapView& map, int32_t resourceLevel, bool drawEachValue,
                    std::vector<ResourceRecord>& resources);

}  // namespace tarnvale
