// The sea stage writes whole columns with wide stores: on columns that start
// at every 2-byte offset within 16 bytes and hold from 1 to 40 squares, a map
// asked for no land (wrapping both ways, so no border) is `S` on every square
// and not one code beyond a column's last square is touched.
#include <gtest/gtest.h>

#include <vector>

#include "vocabulary/RandomSource.h"
#include "terrain/MakeMap.h"

namespace tarnvale {
namespace {

TEST(TerrainSea, EverySquareOfEveryColumnAndNothingBeyond) {
    constexpr uint16_t kGuard = 0x3F3F;  // what the columns hold before, and the space between them
    constexpr int32_t kGap = 9;          // guard codes checked after each column
    constexpr int32_t kWidth = 9;        // column x starts at code x modulo 8: every 2-byte offset, and one more
    for (int32_t height = 1; height <= 40; ++height) {
        const int32_t stride = (height + kGap + 7) / 8 * 8 + 1;  // codes from one column's start to the next
        std::vector<uint16_t> cells(static_cast<size_t>(kWidth) * stride, kGuard);
        std::vector<uint16_t*> columns;
        for (int32_t x = 0; x < kWidth; ++x) columns.push_back(cells.data() + x * stride);
        MakeMapArgs args;
        args.width = kWidth;
        args.height = height;
        args.wrapX = 1;
        args.wrapY = 1;
        args.waterPercent = 100;
        std::vector<ResourceRecord> resources;
        LibraryRandom().SeedAtFirstDraw(1);
        MakeMapOperation(NativeContext(LibraryRandom(), nullptr), columns.data(), args, resources);
        for (int32_t x = 0; x < kWidth; ++x) {
            for (int32_t y = 0; y < height + kGap; ++y) {
                ASSERT_EQ(columns[x][y], y < height ? 'S' : kGuard) << "height " << height << " x " << x << " y " << y;
            }
        }
    }
}

}  // namespace
}  // namespace tarnvale
