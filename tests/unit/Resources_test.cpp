// Resources: how many a map gets for each level, and where they lie on axes
// of one, two and three squares and on long ones, wrapping or not, against
// the rule as written on a twin generator.
#include <gtest/gtest.h>

#include <vector>

#include "boundary/LibraryRandom.h"
#include "nativehost/MapHolder.h"
#include "terrain/Resources.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale {
namespace {

TEST(Resources, ResourceCount) {
    struct Row { int32_t width, height, level, count; };
    const Row rows[] = {
        {100, 100, 50, 100},
        {100, 100, 100, 200},
        {100, 50, 29, 28},  // 100 x 0.29 is just below 29 in double precision
        {100, 100, 0, 0},
        {24, 16, 50, 3},    // 7.68 x 0.5
        {7, 7, 100, 0},     // under one resource
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ResourceCount(r.width, r.height, r.level), r.count) << r.width << "x" << r.height;
    }
}

// The column or row as the rule reads: anywhere on an axis that wraps, else
// a draw below size - 2 (as an unsigned count; a range of 0 draws nothing)
// plus one, clamped onto the axis.
int32_t LiteralPosition(RandomSource& rng, int32_t size, bool wraps) {
    if (wraps) return static_cast<int32_t>(rng.Random(static_cast<uint32_t>(size)));
    const int64_t v = static_cast<int64_t>(rng.Random(static_cast<uint32_t>(size - 2))) + 1;
    return v < size ? static_cast<int32_t>(v) : size - 1;
}

TEST(Resources, PositionsOnEveryKindOfAxis) {
    struct Shape { int32_t width, height; };
    const Shape shapes[] = {{1, 5000}, {2, 5000}, {3, 5000}, {5000, 1}, {5000, 2}, {5000, 3}, {120, 90}};
    for (const Shape& shape : shapes) {
        for (int wrap = 0; wrap < 4; ++wrap) {
            for (const bool drawEachValue : {false, true}) {
                const bool wrapX = (wrap & 1) != 0, wrapY = (wrap & 2) != 0;
                SCOPED_TRACE(::testing::Message() << shape.width << "x" << shape.height << " wrap " << wrapX
                                                  << wrapY << " each value " << drawEachValue);
                MapHolder m(shape.width, shape.height, code::kLand);
                const uint32_t seed = 500u + static_cast<uint32_t>(wrap);
                LibraryRandom().SeedAtFirstDraw(seed);
                std::vector<ResourceRecord> got{{1, 2, 3}};  // appended after what the list holds
                PlaceResources(LibraryRandom(), m.View(wrapX, wrapY), 70, drawEachValue, got);

                RandomSource twin;
                twin.SeedAtFirstDraw(seed);
                const int32_t count = ResourceCount(shape.width, shape.height, 70);
                ASSERT_GT(count, 0);
                ASSERT_EQ(got.size(), static_cast<size_t>(count) + 1);
                EXPECT_EQ(got[0].value, 1);
                for (int32_t i = 0; i < count; ++i) {
                    const ResourceRecord& r = got[static_cast<size_t>(i) + 1];
                    const int32_t x = LiteralPosition(twin, shape.width, wrapX);
                    const int32_t y = LiteralPosition(twin, shape.height, wrapY);
                    const int32_t value = 150 + (drawEachValue ? static_cast<int32_t>(twin.Random(101)) : 70);
                    ASSERT_EQ(r.x, x) << i;
                    ASSERT_EQ(r.y, y) << i;
                    ASSERT_EQ(r.value, value) << i;
                }
                EXPECT_EQ(LibraryRandom().NextWord(), twin.NextWord());
            }
        }
    }
}

}  // namespace
}  // namespace tarnvale
