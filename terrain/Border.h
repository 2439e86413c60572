// The border: `E` along every edge of the map that does not wrap.
#pragma once

#include "vocabulary/TerrainGrid.h"

namespace tarnvale {

// Without y wrapping the first and last rows become `E`; then, without x
// wrapping, the first and last columns. Whatever the squares held is replaced.
void MarkBorder(const MapView& map);

}  // namespace tarnvale
