// Resources.
//
// The level sets both how many resources there are (level per cent of one
// per 50 squares) and, unless every record draws its own, their value. Each
// record draws its column, then its row, then (when drawn) its value. Along an
// axis that does not wrap the position avoids the first and last column or
// row, where the border lies. On maps only 1 square across such an axis there
// is no inner column or row; the draw is still made and the position is then
// clamped onto the map.
#include "terrain/Resources.h"

#include <cstddef>

#include "vocabulary/RandomSource.h"

namespace tarnvale {

namespace {

constexpr int32_t kBaseValue = 150;        // value of a resource at level 0
constexpr uint32_t kValueLevels = 101;     // drawn values: levels 0..100
constexpr double kSquaresPerResource = 50; // one resource per 50 squares at level 100

// Column or row of a resource: anywhere when the axis wraps, else in
// 1 .. size - 2 (the unsigned pattern of size - 2 is drawn from, as any
// signed count is), clamped into 0 .. size - 1.
inline int32_t DrawPosition(RandomSource& rng, int32_t size, bool wraps) {
    if (wraps) return static_cast<int32_t>(rng.Random(static_cast<uint32_t>(size)));
    const int64_t v = static_cast<int64_t>(rng.Random(static_cast<uint32_t>(size - 2))) + 1;
    return v < size ? static_cast<int32_t>(v) : size - 1;
}

}  // namespace

int32_t ResourceCount(int32_t width, int32_t height, int32_t resourceLevel) {
    const double area = static_cast<double>(static_cast<int64_t>(width) * height);
    return static_cast<int32_t>((area / kSquaresPerResource) * (resourceLevel / 100.0));
}

void PlaceResources(RandomSource& rng, const MapView& map, int32_t resourceLevel, bool drawEachValue,
                    std::vector<ResourceRecord>& resources) {
    const int32_t count = ResourceCount(map.width, map.height, resourceLevel);
    if (count <= 0) return;
    resources.reserve(resources.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ResourceRecord r;
        r.x = DrawPosition(rng, map.width, map.wrapX);
        r.y = DrawPosition(rng, map.height, map.wrapY);
        r.value = kBaseValue + (drawEachValue ? static_cast<int32_t>(rng.Random(kValueLevels)) : resourceLevel);
        resources.push_back(r);
    }
}

}  // namespace tarnvale
