// Colours of the players and of the special squares, shared by the picture
// and the coloured preview.
#pragma once

#include <cstdint>

#include "tools/world/GameRules.h"

namespace tarnvale::tool {

// One colour per player index; players beyond the table reuse it in order.
inline Rgb PlayerColour(int32_t owner) {
    static const Rgb kPlayers[] = {
        {230, 25, 75},    // 0 red
        {255, 225, 25},   // 1 yellow
        {0, 130, 200},    // 2 blue
        {245, 130, 48},   // 3 orange
        {145, 30, 180},   // 4 purple
        {70, 240, 240},   // 5 cyan
        {240, 50, 230},   // 6 magenta
        {210, 245, 60},   // 7 lime
        {250, 190, 212},  // 8 pink
        {0, 128, 128},    // 9 teal
        {220, 190, 255},  // 10 lavender
        {170, 110, 40},   // 11 brown
        {255, 250, 200},  // 12 beige
        {128, 0, 0},      // 13 maroon
        {170, 255, 195},  // 14 mint
        {0, 0, 128},      // 15 navy
    };
    constexpr int32_t n = static_cast<int32_t>(sizeof kPlayers / sizeof kPlayers[0]);
    return owner < 0 ? Rgb{190, 190, 190} : kPlayers[owner % n];
}

constexpr Rgb kNoOwnerColour{190, 190, 190};  // cities without an owner
constexpr Rgb kOutlineColour{16, 16, 16};     // around every city
constexpr Rgb kFirstCityRing{255, 255, 255};  // the ring of a first city
constexpr Rgb kMarkColour{16, 16, 16};        // the dot of a marked city
constexpr Rgb kSpawnColour{255, 0, 255};      // capture-the-flag spawn outline
constexpr Rgb kKothColour{255, 215, 0};       // king-of-the-hill region outline
constexpr Rgb kBackground{40, 40, 40};        // around the map and behind the legend
constexpr Rgb kTextColour{235, 235, 235};

// Black or white, whichever reads better on `c`.
inline Rgb TextOn(Rgb c) {
    const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    return luma > 140 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

}  // namespace tarnvale::tool
