// The border: `E` along every edge that does not wrap, rows first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nativehost/MapHolder.h"
#include "terrain/Border.h"

namespace tarnvale {
namespace {

TEST(Border, EdgesThatDoNotWrap) {
    struct Case { bool wrapX, wrapY; std::vector<std::string> rows; };
    const Case cases[] = {
        {false, false, {"EEEEE", "ECCCE", "ECCCE", "EEEEE"}},
        {true, false, {"EEEEE", "CCCCC", "CCCCC", "EEEEE"}},
        {false, true, {"ECCCE", "ECCCE", "ECCCE", "ECCCE"}},
        {true, true, {"CCCCC", "CCCCC", "CCCCC", "CCCCC"}},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh land because MarkBorder writes into the map it views: with
        // only wrapX set, rows 0 and 3 turn to E while columns 0 and 4 stay land.
        MapHolder m(5, 4, code::kLand);
        MarkBorder(m.View(c.wrapX, c.wrapY));
        EXPECT_EQ(m.Rows(), c.rows) << c.wrapX << c.wrapY;
    }
    // The single square is its own left and right edge, so wrapY alone does not keep it from
    // becoming border.
    MapHolder one(1, 1, code::kSea);
    MarkBorder(one.View(false, true));
    EXPECT_EQ(one.Rows(), std::vector<std::string>{"E"});
}

}  // namespace
}  // namespace tarnvale
