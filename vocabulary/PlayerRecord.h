#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvale {

// The host's per-player record, 16 bytes; the library reads two fields.
struct PlayerRecord {
    uint8_t excluded;     // 0: nonzero = takes no part (no land mass, no city)
    uint8_t unread1[3];   // 1: not read
    int32_t cityQuota;    // 4: number of cities the player receives
    uint8_t unread2[8];   // 8: not read
};
static_assert(sizeof(PlayerRecord) == 16, "PlayerRecord is 16 bytes");
static_assert(offsetof(PlayerRecord, cityQuota) == 4, "PlayerRecord offsets");

}  // namespace tarnvale
