// The filling's step along an axis that wraps: the rule of WrappedCoordinate
// (vocabulary/MapLocation.h) in the form the filling's inner loops take a few
// times per square they try, for the small offsets of a block, its coast
// and the centre's moves. A test holds it to the rule for every size and
// offset it serves.
#pragma once

#include <cstdint>

#include "vocabulary/MapLocation.h"

namespace tarnvale {

// Below this many squares across, one offset of up to 4 can wrap an axis
// more than once.
constexpr int32_t kSmallWrapSize = 5;

// c + d brought onto an axis of `size` squares that wraps, for
// 0 <= c < size and |d| <= 4 (or d up to 6, a block's reach, on axes at
// least 9 squares across). In unsigned arithmetic, so that no sum can
// overflow; one size is enough from 5 squares across (from 7 for d up to 6),
// and the few smaller axes take the rule itself.
inline int32_t WrapStep(int32_t c, int32_t d, int32_t size) {
    uint32_t v = static_cast<uint32_t>(c) + static_cast<uint32_t>(d);
    if (v >= static_cast<uint32_t>(size)) {
        if (size < kSmallWrapSize) return WrappedCoordinate(int64_t{c} + d, size);
        v = d < 0 ? v + static_cast<uint32_t>(size) : v - static_cast<uint32_t>(size);
    }
    return static_cast<int32_t>(v);
}

}  // namespace tarnvale
