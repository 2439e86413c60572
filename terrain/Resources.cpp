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

// Draws the column or row of a resource: anywhere when the axis wraps, else
// in 1 .. size - 2 (the unsigned pattern of size - 2 is drawn from, as any
// signed count is), clamped into 0 .. size - 1. The range, fixed for the
// stage, is reduced with a precomputed reciprocal instead of a division.
class AxisPosition {
public:
    AxisPosition(int32_t size, bool wraps)
        : range_(static_cast<uint32_t>(wraps ? size : size - 2)), wraps_(wraps), size_(size) {}

    inline int32_t Draw(WordStream& rng) const {
        const uint32_t v = rng.Random(range_);
        if (wraps_) return static_cast<int32_t>(v);
        // v + 1 lies on the map but for an axis of one square, where the
        // pattern of -1 gives draws of any size: clamped onto its square.
        return size_ > 1 ? static_cast<int32_t>(v) + 1 : 0;
    }

private:
    FixedRange range_;
    bool wraps_;
    int32_t size_;
};

}  // namespace

int32_t ResourceCount(int32_t width, int32_t height, int32_t resourceLevel) {
    const double area = static_cast<double>(static_cast<int64_t>(width) * height);
    return static_cast<int32_t>((area / kSquaresPerResource) * (resourceLevel / 100.0));
}

void PlaceResources(RandomSource& random, const MapView& map, int32_t resourceLevel, bool drawEachValue,
                    std::vector<ResourceRecord>& resources) {
    const int32_t count = ResourceCount(map.width, map.height, resourceLevel);
    if (count <= 0) return;
    const AxisPosition column(map.width, map.wrapX);
    const AxisPosition row(map.height, map.wrapY);
    const size_t first = resources.size();
    resources.resize(first + static_cast<size_t>(count));
    ResourceRecord* r = resources.data() + first;
    WordStream rng(random);  // no progress report in this stage
    for (int32_t i = 0; i < count; ++i, ++r) {
        r->x = column.Draw(rng);
        r->y = row.Draw(rng);
        r->value = kBaseValue + (drawEachValue ? static_cast<int32_t>(rng.Random(kValueLevels)) : resourceLevel);
    }
}

}  // namespace tarnvale
