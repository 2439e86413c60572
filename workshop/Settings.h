// The settings of the workshop's page: the options of `tarnvale generate`,
// under their long names without the dashes, with their kinds, ranges and
// defaults. The one table drives both the page's controls (sent to the page
// as JSON) and the reading of a page's settings into a generate request.
//
// A page's settings are a JSON object of name -> value. Numbers may be given
// as numbers or as their decimal text (the page's address holds text); a
// percentage setting also takes "random"; a flag takes true/false (or
// "true"/"false", 1/0); the two lists take an array of numbers or "3,2,0,3".
// A setting that is missing, null or "" takes its default, as an option not
// given on the command line does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/world/WorldMaking.h"
#include "tools/world/WorldReport.h"

namespace tarnvale::workshop {

enum class SettingKind { Seed, Whole, Percent, Flag, List };

struct SettingSpec {
    const char* name;    // long option name without the dashes
    SettingKind kind;
    int64_t lo, hi;      // range of a number (of each element of a list)
    const char* group;   // heading the page puts the control under
    const char* help;    // one line for the control's tooltip
};

// Every setting, in the order the page shows them.
const std::vector<SettingSpec>& SettingTable();

// The table with each setting's default, as the page builds its controls
// from it: [{"name", "kind", "min", "max", "default", "group", "help"}].
nlohmann::ordered_json SettingTableJson();

struct PageRequest {
    std::optional<uint32_t> seed;  // none: the page draws one
    tool::GenerateRequest request;
    int32_t radius = tool::kDefaultRadius;  // of the report's figures around each first city
};

// Reads a page's settings; throws tool::InputError naming the setting on an
// unknown name or a value out of its range, with the command line's rules
// for the players (players, city-quota, quotas, exclude).
PageRequest ReadSettings(const nlohmann::json& settings);

}  // namespace tarnvale::workshop
