/*
 * Defines one random source at namespace scope and returns it by reference.
 */
#include "boundary/LibraryRandom.h"

namespace tarnvale {

namespace {
RandomSource gLibraryRandom;
}  // namespace

RandomSource& LibraryRandom() { return gLibraryRandom; }

}  // namespace tarnvale
