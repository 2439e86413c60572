// The king-of-the-hill region as its rule is written: every offset of every pass.
// The tests hold the library to these forms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vocabulary/MapLocation.h"

namespace tarnvale::literal {

using Squares = std::vector<std::pair<int32_t, int32_t>>;

// The region as written: every offset of every pass, off-map squares
// skipped, wrapped coordinates reduced modulo the size.
inline Squares LiteralRegion(int32_t w, int32_t h, bool wrapX, bool wrapY, int32_t cx, int32_t cy, int32_t count) {
    Squares out;
    auto axis = [](int64_t v, int32_t size, bool wrap, bool& skip) {
        if (!WrapCoordinate(v, size, wrap)) skip = true;
        return static_cast<int32_t>(v);
    };
    for (int64_t r = 0;; ++r) {
        for (int64_t i = -r; i <= r; ++i) {
            for (int64_t j = -r; j <= r; ++j) {
                bool skip = false;
                const int32_t x = axis(cx + i, w, wrapX, skip), y = axis(cy + j, h, wrapY, skip);
                if (skip) continue;
                out.emplace_back(x, y);
                if (static_cast<int64_t>(out.size()) == int64_t{count} + 1) return out;
            }
        }
    }
}

}  // namespace tarnvale::literal
