// The map maker: runs the terrain stages in order on the host's map.
//
//  1. start: title and first reports
//  2. sea: every square `S`
//  3. land budget (land share resolved)          LandMasses
//  4. land-mass count (fragmentation resolved)   LandMasses
//  5. apportioning the budget to the land masses LandMasses
//  6. filling: growing the land masses           LandMasses
//  7. raised land (elevation resolved)           Elevation
//  8. cold and hot bands (temperature, then wetness resolved), clumps,
//     trails, border                             ClimateBands, Clumps, Trails, Border
//  9. resources, when asked (level resolved)     Resources
//
// Each setting is resolved at the start of the stage that first needs it, so
// the random draws of the settings that are drawn fall between the stages'
// own draws in that order. A setting is either the host's value, clamped into
// 0..100, or a draw (0..99, the resource level 0..100). A map of no squares,
// or of more than a signed 32-bit count, is left untouched.
#include "terrain/MakeMap.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vocabulary/MapLocation.h"
#include "vocabulary/RandomSource.h"
#include "terrain/Border.h"
#include "terrain/ClimateBands.h"
#include "terrain/Clumps.h"
#include "terrain/Elevation.h"
#include "terrain/LandMassGrowth.h"
#include "terrain/MakeMapSteps.h"
#include "terrain/Resources.h"
#include "terrain/Trails.h"

namespace tarnvale {

namespace {

constexpr uint32_t kPercentDraws = 100;  // a drawn setting: 0..99
constexpr uint32_t kLevelDraws = 101;    // a drawn resource level: 0..100

int32_t ClampSetting(int32_t value) { return std::min(std::max(value, 0), 100); }

// The host's value clamped into 0..100, or a draw when the flag is set.
ResolvedSetting ResolveSetting(RandomSource& rng, uint32_t randomFlag, int32_t value, uint32_t draws = kPercentDraws) {
    ResolvedSetting s;
    s.resolved = true;
    s.drawn = FlagSet(randomFlag);
    s.value = s.drawn ? static_cast<int32_t>(rng.Random(draws)) : ClampSetting(value);
    return s;
}

// The land share: a drawn share is the land itself, the host's is the water.
ResolvedSetting ResolveLandShare(RandomSource& rng, uint32_t randomFlag, int32_t waterPercent) {
    ResolvedSetting s = ResolveSetting(rng, randomFlag, waterPercent);
    if (!s.drawn) s.value = 100 - s.value;
    return s;
}

// Every square `S`, column by column. Nothing reads these codes before the
// filling's first pass over the map, by which time a large map has left the
// caches anyway, so on a large map the 16-byte aligned middle of each column
// is written with streaming stores: they do not read each line from memory
// before writing it. A smaller map is written through the caches, where the
// filling finds it.
void FillWithSea(const MapView& map) {
#if defined(__SSE2__)
    const bool stream = map.WrittenPastCaches();
    const __m128i sea = _mm_set1_epi32(static_cast<int>(code::kSea * 0x00010001u));
#endif
    for (int32_t x = 0; x < map.width; ++x) {
        TerrainCode* codes = map.grid[x];
        int32_t y = 0;
#if defined(__SSE2__)
        if (stream) {
            for (; y < map.height && (reinterpret_cast<uintptr_t>(codes + y) & 15u) != 0; ++y) codes[y] = code::kSea;
            for (; map.height - y >= 8; y += 8) _mm_stream_si128(reinterpret_cast<__m128i*>(codes + y), sea);
        }
#endif
        std::fill(codes + y, codes + map.height, code::kSea);
    }
#if defined(__SSE2__)
    if (stream) _mm_sfence();  // the streamed codes are in place before the map is read
#endif
}

}  // namespace

ResolvedSettings MakeMapOperation(const OperationContext& context, TerrainGrid grid, const MakeMapArgs& args,
                                  std::vector<ResourceRecord>& resources) {
    namespace report = makemap_report;
    ResolvedSettings used;
    if (!UsableMapSize(args.width, args.height)) return used;
    const MapView map{grid, args.width, args.height, FlagSet(args.wrapX), FlagSet(args.wrapY)};
    const Progress& progress = context.progress();
    const ProcessorForms& forms = context.forms();
    RandomSource& rng = context.random();

    // 1. Start.
    progress.Title(report::kTitle);
    progress.Stage(report::kLandStage);
    progress.Value(0);
    progress.Step(report::kTerrainTypes.text);

    // 2. Sea.
    FillWithSea(map);

    // 3. Land budget.
    used.landPercent = ResolveLandShare(rng, args.randomLand, args.waterPercent);
    const int32_t landBudget = LandBudget(map.width, map.height, used.landPercent.value);

    // 4. Land-mass count.
    used.fragmentation = ResolveSetting(rng, args.randomFragmentation, args.fragmentation);
    const int32_t fragmentation = used.fragmentation.value;
    std::vector<int32_t> massBudget(static_cast<size_t>(LandMassCount(map.width, map.height, fragmentation)), 0);

    // 5. Apportioning.
    progress.Value(0);
    progress.Stage(report::kTerrainStage);
    progress.Step(report::kLandMasses.text);
    const int32_t progressInterval = ProgressInterval(landBudget);
    ApportionLand(rng, forms, landBudget, progressInterval, massBudget, progress);

    // 6. Filling.
    progress.Value(0);
    progress.Stage(report::kTerrainStage);
    progress.Step(report::kFilling.text);
    const int32_t landSquareCount =
        FillLandMasses(rng, forms, map, massBudget, fragmentation, progressInterval, progress, StartingMap::kAllSea);

    // 7. Elevation.
    used.elevation = ResolveSetting(rng, args.randomElevation, args.elevation);
    const int32_t elevation = used.elevation.value;
    const RaisedAmounts raised = RaisedLandAmounts(elevation, landSquareCount);
    progress.Value(0);
    progress.Step(report::kElevation.text);
    RaiseLand(rng, map, raised, StampRadiiFor(elevation), progress);

    // 8. Climate, clumps, trails, border.
    progress.Value(0);
    progress.Step(report::kClimate.text);
    used.temperature = ResolveSetting(rng, args.randomTemperature, args.temperature);
    used.wetness = ResolveSetting(rng, args.randomWetness, args.wetness);
    const int32_t temperature = used.temperature.value;
    const int32_t wetness = used.wetness.value;
    LayClimateBands(rng, forms, map, ClimateValuesFor(temperature, wetness, map.height));
    GrowClumps(rng, map, ClumpAmount(temperature, wetness, landSquareCount));
    LayTrails(rng, map, TrailAmount(landSquareCount, TrailShare(temperature, wetness, elevation)),
              SecondCodeChance(temperature, wetness));
    MarkBorder(map);

    // 9. Resources.
    if (FlagSet(args.makeResources)) {
        progress.Value(0);
        progress.Step(report::kResources.text);
        used.resourceLevel = ResolveSetting(rng, args.randomResources, args.resourceLevel, kLevelDraws);
        PlaceResources(rng, map, used.resourceLevel.value, used.resourceLevel.drawn, resources);
    }
    // 10. The working tables go with this scope; no final report.
    return used;
}

}  // namespace tarnvale
