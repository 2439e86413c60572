// The apportioning and the filling of land masses as their rules are written: one draw
// at a time, one square at a time, every coordinate wrapped by the one rule.
// The tests hold the library to these forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nativehost/MapHolder.h"
#include "terrain/LandMassGrowth.h"
#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::literal {

// The rules as written, on a twin generator.
struct Literal {
    RandomSource& rng;
    // Apportion and Fill both append here and neither clears it. Each counts its own reports from
    // 0, so running both leaves two rising sequences, one after the other.
    std::vector<int32_t> values;  // progress values, in order
    std::vector<std::vector<std::string>> seen;  // the map at each filling report

    // Hands out the budget one unit at a time, each to a mass picked by one draw, on top of what
    // masses already holds. masses must not be empty and interval must not be 0. With budget 10
    // and interval 4, reports come at i = 0, 4 and 8 with values 0, 1 and 2.
    void Apportion(int32_t budget, int32_t interval, std::vector<int32_t>& masses) {
        int32_t counter = 0;
        for (int32_t i = 0; i < budget; ++i) {
            if (i % interval == 0) values.push_back(counter++);
            masses[rng.Random(static_cast<uint32_t>(masses.size()))] += 1;
        }
    }

    // Grows each mass from a drawn centre by stamping 5 by 5 blocks and wandering, and returns how
    // many squares became 'C'. A mass ends when its share is placed or after 50 attempts of 50
    // passes centred on 'C', so the result can be below the sum of masses.
    int32_t Fill(MapHolder& map, const std::vector<int32_t>& masses, int32_t v, int32_t interval) {
        const int32_t w = map.width(), h = map.height();
        TerrainGrid grid = map.grid();
        int32_t land = 0;
        int32_t counter = 0;
        for (size_t k = 0; k < masses.size(); ++k) {
            int32_t remaining = masses[k];
            int32_t cx = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(w)));
            int32_t cy = static_cast<int32_t>(rng.Random(static_cast<uint32_t>(h)));
            if (static_cast<int32_t>(k) % interval == 0) {
                values.push_back(counter++);
                seen.push_back(map.Rows());
            }
            for (int32_t attempts = 0;; ++attempts) {
                if (attempts == 50) break;
                int32_t hits = 0;
                if (remaining == 0) break;
                for (;;) {
                    if (hits == 50) break;
                    if (grid[cx][cy] == 'C') ++hits;
                    const uint32_t flip = rng.Random(2);
                    for (int32_t a = 0; a < 5; ++a) {
                        for (int32_t b = 0; b < 5; ++b) {
                            if (remaining == 0) continue;
                            // The draw comes before the look at the square, so a square that is
                            // already 'C' uses one too. With v = 40 the bound is 100 - 10 = 90,
                            // and rolls 0 to 89 go on.
                            if (static_cast<int32_t>(rng.Random(100)) >= 100 - v / 4) continue;
                            // The block runs from the centre to 4 squares beyond it on both axes;
                            // flip changes only the order in which its squares are tried.
                            const int32_t px = WrappedCoordinate(int64_t{cx} + (flip ? a : b), w);
                            const int32_t py = WrappedCoordinate(int64_t{cy} + (flip ? b : a), h);
                            if (grid[px][py] == 'C') continue;
                            grid[px][py] = 'C';
                            ++land;
                            for (int32_t dx = -2; dx <= 2; ++dx) {
                                for (int32_t dy = -2; dy <= 2; ++dy) {
                                    if (dx == 0 && dy == 0) continue;
                                    uint16_t& near = grid[WrappedCoordinate(int64_t{px} + dx, w)][WrappedCoordinate(int64_t{py} + dy, h)];
                                    if (near == 'C') continue;
                                    // Drawn for the inner ring too, though its squares turn to 's'
                                    // whatever the roll. With v = 40 an outer square is left alone
                                    // on rolls below 65.
                                    const int32_t r = static_cast<int32_t>(rng.Random(100));
                                    const bool outer = dx == -2 || dx == 2 || dy == -2 || dy == 2;
                                    if (outer && r < v / 2 + 45) continue;
                                    near = 's';
                                }
                            }
                            --remaining;
                        }
                    }
                    // Sign then size, x before y: these four draws are made even when the share
                    // has just run out, because the test that ends the loop comes after them.
                    for (int32_t* c : {&cx, &cy}) {
                        const int32_t sign = rng.Random(2) != 0 ? 1 : -1;
                        const int32_t size = static_cast<int32_t>(rng.Random(5));
                        *c += sign * size;
                    }
                    cx = WrappedCoordinate(cx, w);
                    cy = WrappedCoordinate(cy, h);
                    if (remaining == 0) break;
                }
                if (remaining == 0) break;
            }
        }
        return land;
    }
};

}  // namespace tarnvale::literal
