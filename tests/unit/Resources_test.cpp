// Resources: how many a map gets for each level.
#include <gtest/gtest.h>

#include "terrain/Resources.h"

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

}  // namespace
}  // namespace tarnvale
