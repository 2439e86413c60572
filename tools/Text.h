// The two text outputs: a preview of the map for the terminal and a short
// report for judging whether the starts are fair.
#pragma once

#include <string>

#include "Rules.h"
#include "World.h"

namespace tarnvale::tool {

// One character per square (the terrain code; a city as its owner's digit,
// '#' without an owner; '+' a spawn square, '*' the king-of-the-hill region).
// A map wider than `maxColumns` is shown by every k-th square, k the same on
// both axes; a city in a skipped block still shows. With `colour`, squares
// take their terrain colour and cities their owner's (24-bit ANSI colours).
std::string Preview(const World& world, const Rules& rules, bool colour, int maxColumns);

// Land share, land masses, and per player the cities, their total size, the
// land mass, the first city and the distance to the nearest rival first city.
std::string Report(const World& world, const Rules& rules);

}  // namespace tarnvale::tool
