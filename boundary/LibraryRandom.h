// The one random source of the loaded library. Only the boundary reaches for
// it: it hands it to each make operation in the operation's context, and the
// stages draw from what their context holds. Native hosts (tests, the world
// tool, benchmarks) may use it to play the loaded library's part.
#pragma once

#include "vocabulary/RandomSource.h"

namespace tarnvale {

RandomSource& LibraryRandom();

}  // namespace tarnvale
