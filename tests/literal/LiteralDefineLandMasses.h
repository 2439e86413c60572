// The land-mass definition as its rules are written: ordered square sets, a flood fill
// square by square, and a search over all land masses for each city.
// The tests hold the library to these forms.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "ownership/LandMass.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/CoreDatabases.h"
#include "vocabulary/MapLocation.h"
#include "vocabulary/TerrainGrid.h"

namespace tarnvale::literal {

// The literal rules, with ordered square sets and a search over all land
// masses for each city.
struct LiteralMass {
    std::map<uint32_t, uint8_t> squares;
    std::vector<CitySite> cities;
};

inline std::vector<uint16_t> LiteralDefine(const MapView& map, const TerrainTable& terrain, const std::vector<CitySite>& sites,
                                    std::map<int32_t, LiteralMass>& masses) {
    const int32_t w = map.width, h = map.height;
    std::vector<uint16_t> e(static_cast<size_t>(w) * h, 0);
    auto cat = [&](int32_t x, int32_t y) { return terrain.Category(map.grid[x][y]); };
    auto notLand = [](int32_t c) { return c == 0 || c == 1 || c == 5; };
    for (const CitySite& s : sites) {
        if (cat(s.x, s.y) == 0 || cat(s.x, s.y) == 1) e[static_cast<size_t>(s.y) * w + s.x] = 1;
    }
    uint32_t next = 2;
    for (int32_t i = 0; i < w * h; ++i) {
        const int32_t x = i % w, y = i / w;
        if (e[i] == 0xFFFF || e[i] >= 2) continue;
        if (next == 0xFFFE) { e[i] = 0xFFFE; continue; }
        if (e[i] == 0 && notLand(cat(x, y))) { e[i] = 0xFFFF; continue; }
        LiteralMass& m = masses[static_cast<int32_t>(next)];
        const uint16_t number = static_cast<uint16_t>(next++);
        e[i] = number;
        m.squares[PackLocation(MapLocation{static_cast<uint16_t>(x), static_cast<uint16_t>(y)})] = 1;
        std::deque<MapLocation> q{MapLocation{static_cast<uint16_t>(x), static_cast<uint16_t>(y)}};
        while (!q.empty()) {
            const MapLocation at = q.front();
            q.pop_front();
            for (int d = 0; d < 8; ++d) {
                MapLocation n = at;
                if (!StepLocation(n, DirectionDx(d), DirectionDy(d), w, h, map.wrapX, map.wrapY)) continue;
                uint16_t& v = e[static_cast<size_t>(n.y) * w + n.x];
                if (v >= 2) continue;
                if (v == 0 && notLand(cat(n.x, n.y))) { v = 0xFFFF; continue; }
                v = number;
                q.push_back(n);
                m.squares[PackLocation(n)] = 1;
            }
        }
    }
    for (const CitySite& s : sites) {
        const uint32_t key = PackLocation(MapLocation{static_cast<uint16_t>(s.x), static_cast<uint16_t>(s.y)});
        for (auto& [number, m] : masses) {
            if (m.squares.count(key)) { m.cities.push_back(s); break; }
        }
    }
    return e;
}

}  // namespace tarnvale::literal
