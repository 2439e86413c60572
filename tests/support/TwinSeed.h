// Seeds chosen for what their first draws do: a twin generator seeded like
// the library's shows the draws a test needs before the stage makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "boundary/LibraryRandom.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::testing {

// The first seed from 1 whose first draws, as `accept` reads them from a twin
// generator, show the case a test needs. The library's generator is then set
// to draw the same sequence.
inline uint32_t SeedWhere(const std::function<bool(RandomSource&)>& accept) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        RandomSource twin;
        twin.Seed(seed);
        if (accept(twin)) {
            LibraryRandom().SeedAtFirstDraw(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed shows the case";
    return 0;
}

}  // namespace tarnvale::testing
