#include "tools/world/LandMassReport.h"

#include <deque>

namespace tarnvale::tool {

LandAnalysis AnalyseLand(const World& w, const Rules& rules) {
    const size_t area = static_cast<size_t>(w.width) * w.height;
    // Per square: 1 land, 0 not land.
    std::vector<uint8_t> land(area, 0);
    LandAnalysis a;
    for (size_t i = 0; i < area; ++i) {
        land[i] = rules.IsLand(w.codes[i]) ? 1 : 0;
        a.terrainLandSquares += land[i];
    }
    for (const UnitRecord& u : w.units) {
        const int32_t category = rules.Category(w.At(u.x, u.y));
        if (category == 0 || category == 1) land[static_cast<size_t>(u.y) * w.width + u.x] = 1;
    }

    a.massIndex.assign(area, -1);
    std::deque<size_t> queue;
    for (size_t start = 0; start < area; ++start) {
        if (!land[start] || a.massIndex[start] >= 0) continue;
        const int32_t index = static_cast<int32_t>(a.masses.size());
        a.masses.push_back(LandMassInfo{index + 2, 0});
        a.massIndex[start] = index;
        queue.push_back(start);
        while (!queue.empty()) {
            const size_t at = queue.front();
            queue.pop_front();
            ++a.masses.back().squares;
            const int32_t x = static_cast<int32_t>(at % static_cast<size_t>(w.width));
            const int32_t y = static_cast<int32_t>(at / static_cast<size_t>(w.width));
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= w.width) {
                        if (!w.wrapX) continue;
                        nx = (nx + w.width) % w.width;
                    }
                    if (ny < 0 || ny >= w.height) {
                        if (!w.wrapY) continue;
                        ny = (ny + w.height) % w.height;
                    }
                    const size_t n = static_cast<size_t>(ny) * w.width + nx;
                    if (land[n] && a.massIndex[n] < 0) {
                        a.massIndex[n] = index;
                        queue.push_back(n);
                    }
                }
            }
        }
        a.landSquares += a.masses.back().squares;
    }
    return a;
}

}  // namespace tarnvale::tool
