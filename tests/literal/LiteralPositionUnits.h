// The pass-by-pass hand-out as its rules are written.
// The tests hold the library to these forms.
#pragma once

#include <algorithm>
#include <vector>

#include "vocabulary/CityRecords.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/RandomSource.h"

namespace tarnvale::literal {

// The pass-by-pass rules as written: every player in every pass, presets in
// a sorted array erased by position.
inline void LiteralPassByPass(RandomSource& twin, int32_t n, const std::vector<PlayerRecord>& players,
                       std::vector<UnitRecord>& r, bool flag) {
    std::vector<int32_t> presets;
    for (int32_t i = 0; i < n; ++i) if (r[i].isFirstCity) presets.push_back(i);
    const bool presetsExist = !presets.empty();
    flag = flag || presetsExist;
    int32_t given = 0;
    bool gave = true;
    for (int32_t pass = 0; gave && !players.empty(); ++pass) {
        gave = false;
        for (size_t p = 0; p < players.size(); ++p) {
            if (players[p].excluded || players[p].cityQuota <= pass) continue;
            int32_t pick;
            do {
                if (!presets.empty()) {
                    const uint32_t k = twin.Random(static_cast<uint32_t>(presets.size()));
                    pick = presets[k];
                    presets.erase(presets.begin() + k);
                } else {
                    pick = static_cast<int32_t>(twin.Random(static_cast<uint32_t>(n)));
                }
            } while (r[pick].owner != kNoOwner);
            r[pick].owner = static_cast<int32_t>(p);
            if (pass == 0) {
                if (flag) r[pick].isFirstCity = 1;
                if (!presetsExist) r[pick].size = 100;
                r[pick].entryId = kNoEntry;
            }
            gave = true;
            if (++given == n) return;
        }
    }
}

}  // namespace tarnvale::literal
