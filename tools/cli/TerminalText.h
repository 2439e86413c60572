// The map as text for the terminal.
#pragma once

#include <string>

#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

// One character per square (the terrain code; a city as its owner's digit,
// '#' without an owner; '+' a spawn square, '*' the king-of-the-hill region).
// A map wider than `maxColumns` is shown by every k-th square, k the same on
// both axes; a city in a skipped block still shows. With `colour`, squares
// take their terrain colour and cities their owner's (24-bit ANSI colours).
std::string Preview(const World& world, const Rules& rules, bool colour, int maxColumns);

// Whether `fd` is a terminal that takes escape sequences (TERM is not "dumb").
bool IsTerminal(int fd);
// Whether NO_COLOR asks for no colour (set and not empty).
bool NoColour();

}  // namespace tarnvale::tool
