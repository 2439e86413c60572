# The portable core, one static library per layer. Each layer links only the
# layers below it, and a source file includes only headers of its own layer
# or of layers below (the LayerCheck test enforces it):
#
#   5  boundary/host/  the shipped library (boundary/host/CMakeLists.txt)
#   4  boundary/       tarnvale_boundary:   WorldBuild, result lists, database references
#   3  settlement/     tarnvale_settlement: the two settlement drivers, city placement, special squares
#   2  terrain/        tarnvale_terrain:    the map-making driver and its stages
#   2  ownership/      tarnvale_ownership:  land-mass definition, refinement, owner positioning
#   1  grid/           tarnvale_grid:       foundations the stages share
#   0  vocabulary/     tarnvale_vocabulary: records, map and geometry, the core's view of the
#                                           databases, progress, the random source
#
# Above the core, nativehost/ (tarnvale_nativehost) holds what native hosts
# (tests, benchmarks, fuzz targets, the world tool) use in place of a game's
# host objects, and their operation context; the core never includes it and
# the shipped library does not contain it.
#
# Includes are relative to the repository root ("vocabulary/RandomSource.h");
# include/ holds the public C header, whose progress table the core uses.

function(tarnvale_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;LINKS")
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  if(LAYER_LINKS)
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  endif()
endfunction()

set(TARNVALE_LAYER_ROOT ${PROJECT_SOURCE_DIR})

tarnvale_layer(tarnvale_vocabulary SOURCES
  ${TARNVALE_LAYER_ROOT}/vocabulary/CoreDatabases.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/MapLocation.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/Processor.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/ProcessorForms.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/RandomSource.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/RandomSourceAvx2.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/RandomSourceAvx2Refill.cpp
  ${TARNVALE_LAYER_ROOT}/vocabulary/RandomSourceSse2.cpp)

# Header-only so far: an interface library that carries the layer's place.
add_library(tarnvale_grid INTERFACE)
target_link_libraries(tarnvale_grid INTERFACE tarnvale_vocabulary)

tarnvale_layer(tarnvale_terrain LINKS tarnvale_grid SOURCES
  ${TARNVALE_LAYER_ROOT}/terrain/Border.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/ClimateBands.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/ClimateBandsBits.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/ClimateBandsDeposit.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/Clumps.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/Elevation.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/LandMassGrowth.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/LandMassGrowthBits.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/LandMassGrowthBitsAvx2.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/LandMassGrowthDeposit.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/MakeMap.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/Resources.cpp
  ${TARNVALE_LAYER_ROOT}/terrain/Trails.cpp)

tarnvale_layer(tarnvale_ownership LINKS tarnvale_grid SOURCES
  ${TARNVALE_LAYER_ROOT}/ownership/DefineLandMasses.cpp
  ${TARNVALE_LAYER_ROOT}/ownership/DefineLandMassesByRuns.cpp
  ${TARNVALE_LAYER_ROOT}/ownership/DefineLandMassesLandBitsAvx2.cpp
  ${TARNVALE_LAYER_ROOT}/ownership/OwnerEngine.cpp
  ${TARNVALE_LAYER_ROOT}/ownership/PositionUnits.cpp
  ${TARNVALE_LAYER_ROOT}/ownership/RefineLandMasses.cpp)

tarnvale_layer(tarnvale_settlement LINKS tarnvale_ownership SOURCES
  ${TARNVALE_LAYER_ROOT}/settlement/AssignOwnersToCities.cpp
  ${TARNVALE_LAYER_ROOT}/settlement/CityPlacement.cpp
  ${TARNVALE_LAYER_ROOT}/settlement/MakeUnitsAndMines.cpp
  ${TARNVALE_LAYER_ROOT}/settlement/SpecialSquares.cpp)

tarnvale_layer(tarnvale_boundary LINKS tarnvale_terrain tarnvale_settlement SOURCES
  ${TARNVALE_LAYER_ROOT}/boundary/DatabaseReferences.cpp
  ${TARNVALE_LAYER_ROOT}/boundary/LibraryRandom.cpp
  ${TARNVALE_LAYER_ROOT}/boundary/WorldBuild.cpp)

tarnvale_layer(tarnvale_nativehost LINKS tarnvale_grid SOURCES
  ${TARNVALE_LAYER_ROOT}/nativehost/DrawnWords.cpp
  ${TARNVALE_LAYER_ROOT}/nativehost/NativeDatabases.cpp)

# Everything a native host of the core links: the boundary and all below it,
# and the native stand-ins for host objects.
add_library(tarnvale_core INTERFACE)
target_link_libraries(tarnvale_core INTERFACE tarnvale_boundary tarnvale_nativehost)

# The layers of the shipped library (boundary/host hides their symbols).
set(TARNVALE_LAYER_TARGETS tarnvale_vocabulary tarnvale_terrain tarnvale_ownership tarnvale_settlement
                           tarnvale_boundary)

# No include goes up a layer, and no two source files share a name.
if(TARNVALE_BUILD_TESTS)
  add_test(NAME LayerCheck.NoIncludeGoesUp
           COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
endif()
include(cmake/FastForms.cmake)
