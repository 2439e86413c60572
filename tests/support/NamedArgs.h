// The arguments of the two make operations by name, for the tests' tables:
//
//   MapArgs(64, 64).WrapX().Water(60).Temperature(50).MakeResources()
//   UnitsFor(40, 30).Cities(30, 60, 25, 50).FlagFirstCities().CtfSpawns(3)
//
// Every field left unnamed keeps its default (0, or off). A flag named
// without a value is set to 1; the tests that need other slot values (a flag
// whose low byte is 0, say) set the field itself.
#pragma once

#include <cstdint>

#include "settlement/MakeUnitsAndMines.h"
#include "terrain/MakeMap.h"

namespace tarnvale::testing {

class MapArgs {
public:
    MapArgs(int32_t width, int32_t height) {
        a_.width = width;
        a_.height = height;
    }
    MapArgs& WrapX(bool on = true) { a_.wrapX = on; return *this; }
    MapArgs& WrapY(bool on = true) { a_.wrapY = on; return *this; }
    MapArgs& Water(int32_t percent) { a_.waterPercent = percent; return *this; }
    MapArgs& Temperature(int32_t value) { a_.temperature = value; return *this; }
    MapArgs& Fragmentation(int32_t value) { a_.fragmentation = value; return *this; }
    MapArgs& Wetness(int32_t value) { a_.wetness = value; return *this; }
    MapArgs& Elevation(int32_t value) { a_.elevation = value; return *this; }
    MapArgs& ResourceLevel(int32_t value) { a_.resourceLevel = value; return *this; }
    MapArgs& MakeResources(bool on = true) { a_.makeResources = on; return *this; }
    MapArgs& DrawnLand() { a_.randomLand = 1; return *this; }
    MapArgs& DrawnTemperature() { a_.randomTemperature = 1; return *this; }
    MapArgs& DrawnFragmentation() { a_.randomFragmentation = 1; return *this; }
    MapArgs& DrawnWetness() { a_.randomWetness = 1; return *this; }
    MapArgs& DrawnElevation() { a_.randomElevation = 1; return *this; }
    MapArgs& DrawnResources() { a_.randomResources = 1; return *this; }
    // Every setting drawn.
    MapArgs& AllDrawn() {
        return DrawnLand().DrawnTemperature().DrawnFragmentation().DrawnWetness().DrawnElevation().DrawnResources();
    }
    operator MakeMapArgs() const { return a_; }  // NOLINT: a builder reads best converted in place

private:
    MakeMapArgs a_;
};

class UnitsFor {
public:
    UnitsFor(int32_t width, int32_t height) {
        a_.width = width;
        a_.height = height;
    }
    UnitsFor& WrapX(bool on = true) { a_.wrapX = on; return *this; }
    UnitsFor& WrapY(bool on = true) { a_.wrapY = on; return *this; }
    // cityCount cities of base size citySize, sizes spread by spreadPercent,
    // an entry with a chance of entryChance per cent.
    UnitsFor& Cities(int32_t cityCount, int32_t citySize, int32_t spreadPercent, int32_t entryChance) {
        a_.cityCount = cityCount;
        a_.citySize = citySize;
        a_.citySizeSpread = spreadPercent;
        a_.entryChance = entryChance;
        return *this;
    }
    UnitsFor& Players(int32_t playerCount) { a_.playerCount = playerCount; return *this; }
    UnitsFor& ClusterCities(bool on = true) { a_.clusterCities = on; return *this; }
    UnitsFor& FlagFirstCities(bool on = true) { a_.flagFirstCities = on; return *this; }
    // The marking step, with this many cities to mark (0: drawn).
    UnitsFor& MarkCities(int32_t markCount) {
        a_.markCities = 1;
        a_.markCount = markCount;
        return *this;
    }
    UnitsFor& CtfSpawns(int32_t spawnCount) {
        a_.makeCtfSpawns = 1;
        a_.ctfSpawnCount = spawnCount;
        return *this;
    }
    UnitsFor& KothRegion(int32_t squareCount) {
        a_.makeKothRegion = 1;
        a_.kothSquareCount = squareCount;
        return *this;
    }
    operator UnitsArgs() const { return a_; }  // NOLINT: as MapArgs

private:
    UnitsArgs a_;
};

}  // namespace tarnvale::testing
