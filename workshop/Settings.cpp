/*
 * Turns a JSON object of named settings into a generation request, and describes the same settings
 * as JSON with their limits and defaults. Both directions walk one table, so the limits reported
 * for whole numbers and lists are the limits enforced. ReadSettings first rejects unknown names,
 * then converts the values in table order, and finally makes the checks that need several settings
 * together. Bad input ends the read with an InputError that names the setting where one is to
 * blame, so a partly filled request is not returned. A new setting needs a table row, an entry in
 * the defaults of SettingTableJson and a branch in ReadSettings.
 */
#include "workshop/Settings.h"

#include <algorithm>
#include <cstdlib>

#include "tools/world/ToolError.h"

namespace tarnvale::workshop {

using tool::InputError;
using tool::Setting;

namespace {

// Used both to resolve the players and to report the defaults, so what SettingTableJson announces
// is what ResolvePlayers applies when nothing is given.
constexpr int kDefaultPlayers = 4;
constexpr int kDefaultQuota = 4;

// The switch has no default case, so a compiler that warns about unhandled enumerators points here
// when a kind is added; the return after it serves values outside the enumerators.
const char* KindName(SettingKind kind) {
    switch (kind) {
        case SettingKind::Seed: return "seed";
        case SettingKind::Whole: return "whole";
        case SettingKind::Percent: return "percent";
        case SettingKind::Flag: return "flag";
        case SettingKind::List: return "list";
    }
    return "";
}

// Null and empty text both count as not given, so a field left blank keeps its default instead of
// failing as a bad number. Zero and false are given values.
bool Given(const nlohmann::json& v) { return !v.is_null() && !(v.is_string() && v.get<std::string>().empty()); }

// Text is put in quotes and anything else is shown as JSON, so an error message tells the text '7'
// from the number 7.
std::string Shown(const nlohmann::json& v) { return v.is_string() ? "'" + v.get<std::string>() + "'" : v.dump(); }

// A whole number from a JSON number or its decimal text.
std::optional<int64_t> WholeOf(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    // A number written with a fraction part counts when it is whole: 3.0 gives 3, while 3.5 gives
    // nothing.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -1e15 && d < 1e15) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    // Booleans, arrays, objects and null are not numbers here; the caller turns the empty result
    // into its own message.
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    // Fifteen characters, sign included, stay far inside 64 bits, so strtoll below cannot
    // overflow. The widest limit in the table, the seed's, needs ten digits.
    if (s.empty() || s.size() > 15) return std::nullopt;
    size_t i = s[0] == '-' ? 1 : 0;
    // A minus sign alone has no digits and is refused.
    if (i == s.size()) return std::nullopt;
    // Checking each character first matters because strtoll by itself skips leading blanks,
    // accepts a plus sign and stops quietly at the first odd character: "12x" would read as 12.
    // Leading zeros pass, so "007" is 7.
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    return std::strtoll(s.c_str(), nullptr, 10);
}

// The limits are inclusive and come from the setting's row. Callers narrow the result without a
// further check, so a row's limits must fit the type its value is stored in.
int64_t WholeIn(const SettingSpec& def, const nlohmann::json& v) {
    const std::optional<int64_t> n = WholeOf(v);
    if (!n || *n < def.lo || *n > def.hi)
        throw InputError(std::string(def.name) + ": expected a whole number " + std::to_string(def.lo) + ".." +
                         std::to_string(def.hi) + ", found " + Shown(v));
    return *n;
}

// Accepts the JSON booleans, the numbers 1 and 0, and the texts of all four. Other spellings, such
// as "True" or "yes", are errors rather than false.
bool FlagOf(const SettingSpec& def, const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v == "true" || v == 1 || v == "1") return true;
    if (v == "false" || v == 0 || v == "0") return false;
    throw InputError(std::string(def.name) + ": expected true or false, found " + Shown(v));
}

// With "random" the number already in the setting is kept beside the flag; a plain number clears
// the flag. The limits 0 and 100 are fixed here and not taken from the row, so a change to a
// percent row's limits alters only what SettingTableJson reports.
Setting PercentOf(const SettingSpec& def, const nlohmann::json& v, Setting fallback) {
    if (v == "random") return Setting{true, fallback.value};
    const std::optional<int64_t> n = WholeOf(v);
    if (!n || *n < 0 || *n > 100)
        throw InputError(std::string(def.name) + ": expected a number 0..100 or 'random', found " + Shown(v));
    return Setting{false, static_cast<int32_t>(*n)};
}

// Takes an array, text separated by commas, or a single number. An empty array gives an empty
// list, which ResolvePlayers treats like a list that was not given.
std::vector<int> ListOf(const SettingSpec& def, const nlohmann::json& v) {
    std::vector<nlohmann::json> items;
    if (v.is_array()) {
        items.assign(v.begin(), v.end());
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t from = 0;
        // The loop runs while from <= size, so the piece after a last comma is still taken: "3,"
        // yields "3" and "", and the empty piece fails below. With no comma left, the piece ends
        // at the text's end, from becomes size + 1 and the loop stops.
        while (from <= s.size()) {
            const size_t comma = std::min(s.find(',', from), s.size());
            items.emplace_back(s.substr(from, comma - from));
            from = comma + 1;
        }
    } else if (v.is_number()) {
        // A bare number is a list of one, so quotas given as 5 means one player with quota 5.
        items.push_back(v);
    } else {
        throw InputError(std::string(def.name) + ": expected a list of numbers such as 3,2,0,3, found " + Shown(v));
    }
    std::vector<int> out;
    // The row's limits apply to each entry, not to the length. Pieces of text go through WholeOf
    // too, so a blank around a number, as in "3, 2", is refused.
    for (const nlohmann::json& item : items) {
        const std::optional<int64_t> n = WholeOf(item);
        if (!n || *n < def.lo || *n > def.hi)
            throw InputError(std::string(def.name) + ": expected numbers " + std::to_string(def.lo) + ".." +
                             std::to_string(def.hi) + " separated by commas, found " + Shown(v));
        out.push_back(static_cast<int>(*n));
    }
    return out;
}

// The players from the four player settings, by the command line's rules: the
// count is --players, else the length of --quotas, else 4; each quota is its
// --quotas entry, else --city-quota, else 4.
std::vector<tool::PlayerSpec> ResolvePlayers(int players, int cityQuota, const std::vector<int>& quotas,
                                             const std::vector<int>& exclude) {
    // A negative players means the setting was not given; an explicit 0 is a real count, and then
    // a list of quotas is a contradiction like any other length that differs.
    if (players >= 0 && !quotas.empty() && static_cast<int>(quotas.size()) != players)
        throw InputError("quotas: gives " + std::to_string(quotas.size()) + " quotas, but players is " +
                         std::to_string(players));
    // The table limits players to 64 but not the length of a list. With players given, the check
    // above has already forced equal lengths, so this one matters when the list alone sets the
    // count.
    if (quotas.size() > 64)
        throw InputError("quotas: gives " + std::to_string(quotas.size()) + " quotas, more than the 64 players");
    // With quotas 3,2,0,3 and no players the count is 4 and a city quota is ignored. With players
    // 2, city quota 5 and no quotas, both players get 5.
    const int count = players >= 0 ? players : !quotas.empty() ? static_cast<int>(quotas.size()) : kDefaultPlayers;
    std::vector<tool::PlayerSpec> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)].cityQuota = !quotas.empty() ? quotas[static_cast<size_t>(i)]
                                                : cityQuota >= 0 ? cityQuota
                                                                 : kDefaultQuota;
    // Indexes count from 0, so with 4 players 3 is the last one accepted. The row's lower limit
    // has already ruled out negative indexes, and a repeated index just sets the same mark again.
    for (int e : exclude) {
        if (e >= count)
            throw InputError("exclude: player " + std::to_string(e) + " does not exist (players are 0.." +
                             std::to_string(count - 1) + ")");
        out[static_cast<size_t>(e)].excluded = 1;
    }
    return out;
}

// A random setting is written as the word that PercentOf reads, so a reported default can be sent
// back unchanged.
nlohmann::json SettingText(const Setting& s) { return s.random ? nlohmann::json("random") : nlohmann::json(s.value); }

}  // namespace

const std::vector<SettingSpec>& SettingTable() {
    using K = SettingKind;
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Row order is the order of the reported list and the order in which values are read.
    // Flag rows carry 0 and 1 for the report alone, since FlagOf does not look at them.
    static const std::vector<SettingSpec> table = {
        {"seed", K::Seed, 0, 4294967295LL, "world", "seed of the random source: the same seed and settings make the same world"},
        {"width", K::Whole, 4, 4096, "world", "map columns"},
        {"height", K::Whole, 4, 4096, "world", "map rows"},
        {"wrap-x", K::Flag, 0, 1, "world", "the last column neighbours the first"},
        {"wrap-y", K::Flag, 0, 1, "world", "the last row neighbours the first"},
        {"water-percent", K::Percent, 0, 100, "map", "share of the map left as sea, %; random draws the land share"},
        {"fragmentation", K::Percent, 0, 100, "map", "0 few large land masses .. 100 many small ragged ones"},
        {"elevation", K::Percent, 0, 100, "map", "share of the land that is raised and the size of each raised area"},
        {"temperature", K::Percent, 0, 100, "map", "0 cold .. 100 hot: the hot band at the middle row grows"},
        {"wetness", K::Percent, 0, 100, "map", "0 dry .. 100 wet: wider cold bands, a narrower hot band"},
        {"resource-level", K::Percent, 0, 100, "map", "number and value of resources; random also draws each value"},
        {"make-resources", K::Flag, 0, 1, "map", "run the resource stage"},
        {"city-count", K::Whole, 0, 10000, "cities", "cities to place; fewer when the map is too crowded"},
        {"city-size", K::Whole, 0, 100000, "cities", "base size of a city; a player's first city gets size 100"},
        {"city-size-spread", K::Whole, 0, 100, "cities", "how far a size may differ from the base, % of the base"},
        {"entry-chance", K::Whole, 0, 101, "cities", "chance in % of an entry; 100 gives 99 in 100, 101 always"},
        {"cluster-cities", K::Flag, 0, 1, "cities", "a player's cities are the nearest ones around a centre city"},
        {"flag-first-cities", K::Flag, 0, 1, "cities", "set isFirstCity on each player's first city"},
        {"mark-cities", K::Flag, 0, 1, "cities", "mark random cities"},
        {"mark-count", K::Whole, 0, 10000, "cities", "cities to mark; 0, or more than there are cities, draws it"},
        {"players", K::Whole, 0, 64, "players", "number of players"},
        {"city-quota", K::Whole, 0, 10000, "players", "cities each player receives"},
        {"quotas", K::List, 0, 10000, "players", "each player's quota in player order; also gives the number of players"},
        {"exclude", K::List, 0, 63, "players", "players taking no part (no land mass, no city), by index from 0"},
        {"make-ctf-spawns", K::Flag, 0, 1, "special", "make capture-the-flag spawn squares"},
        {"ctf-spawn-count", K::Whole, 0, 10000, "special", "spawn squares to make, each on a square without a city"},
        {"make-koth-region", K::Flag, 0, 1, "special", "make the king-of-the-hill region around a random centre"},
        {"koth-square-count", K::Whole, -1, 4096LL * 4096 - 1, "special",
         "the region lists this many squares plus one; -1 empty; at most the shorter side squared minus 1"},
        {"radius", K::Whole, 0, 100, "report", "squares around a first city whose resources and land the report counts"},
    };
    return table;
}

nlohmann::ordered_json SettingTableJson() {
    // A default-constructed request supplies most defaults, so they are not repeated here and
    // follow the request type when it changes.
    const tool::GenerateRequest q;
    const tool::MapSettings& m = q.map;
    const tool::SettleSettings& s = q.settle;
    // Null marks settings with no fixed default. For quotas and exclude it is also a value that
    // ReadSettings takes as not given.
    const nlohmann::json defaults = {
        {"seed", nullptr},
        {"width", q.width},
        {"height", q.height},
        {"wrap-x", q.wrapX},
        {"wrap-y", q.wrapY},
        {"water-percent", SettingText(m.waterPercent)},
        {"fragmentation", SettingText(m.fragmentation)},
        {"elevation", SettingText(m.elevation)},
        {"temperature", SettingText(m.temperature)},
        {"wetness", SettingText(m.wetness)},
        {"resource-level", SettingText(m.resourceLevel)},
        {"make-resources", m.makeResources},
        {"city-count", s.cityCount},
        {"city-size", s.citySize},
        {"city-size-spread", s.citySizeSpread},
        {"entry-chance", s.entryChance},
        {"cluster-cities", s.clusterCities},
        {"flag-first-cities", s.flagFirstCities},
        {"mark-cities", s.markCities},
        {"mark-count", s.markCount},
        {"players", kDefaultPlayers},
        {"city-quota", kDefaultQuota},
        {"quotas", nullptr},
        {"exclude", nullptr},
        {"make-ctf-spawns", s.makeCtfSpawns},
        {"ctf-spawn-count", s.ctfSpawnCount},
        {"make-koth-region", s.makeKothRegion},
        {"koth-square-count", s.kothSquareCount},
        {"radius", tool::kDefaultRadius},
    };
    // The ordered type keeps the keys of each entry in the order written below; plain
    // nlohmann::json would sort them by name.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const SettingSpec& def : SettingTable()) {
        // The lookup by at throws when a row has no entry in defaults, so a forgotten default
        // fails on the first call.
        out.push_back({{"name", def.name},
                       {"kind", KindName(def.kind)},
                       {"min", def.lo},
                       {"max", def.hi},
                       {"default", defaults.at(def.name)},
                       {"group", def.group},
                       {"help", def.help}});
    }
    return out;
}

PageRequest ReadSettings(const nlohmann::json& settings) {
    if (!settings.is_object()) throw InputError("the settings are not an object");
    // Runs before any value is read, so a misspelt name is reported even when its value is null or
    // another value is bad too. Names must match exactly, including case.
    for (const auto& item : settings.items()) {
        const auto& table = SettingTable();
        if (std::none_of(table.begin(), table.end(), [&](const SettingSpec& s) { return item.key() == s.name; }))
            throw InputError("unknown setting '" + item.key() + "'");
    }

    PageRequest out;
    // These are references into out, so the assignments below fill the returned value directly.
    tool::GenerateRequest& q = out.request;
    tool::MapSettings& m = q.map;
    tool::SettleSettings& s = q.settle;
    // -1 stands for not given; it cannot collide with input because both rows start at 0.
    int players = -1, cityQuota = -1;
    std::vector<int> quotas, exclude;
    // Walking the table rather than the input makes the result independent of key order: of
    // several bad values, the one earliest in the table is reported.
    for (const SettingSpec& def : SettingTable()) {
        const auto found = settings.find(def.name);
        // A skipped setting keeps the value the request was constructed with.
        if (found == settings.end() || !Given(*found)) continue;
        const nlohmann::json& v = *found;
        const std::string name = def.name;
        // The conversions are lambdas so that just the branch that matches runs one; run up front,
        // the whole number check would reject a flag or a list.
        const auto whole = [&] { return static_cast<int32_t>(WholeIn(def, v)); };
        const auto flag = [&] { return FlagOf(def, v); };
        if (name == "seed") out.seed = static_cast<uint32_t>(WholeIn(def, v));
        else if (name == "width") q.width = whole();
        else if (name == "height") q.height = whole();
        else if (name == "wrap-x") q.wrapX = flag();
        else if (name == "wrap-y") q.wrapY = flag();
        else if (name == "water-percent") m.waterPercent = PercentOf(def, v, m.waterPercent);
        else if (name == "fragmentation") m.fragmentation = PercentOf(def, v, m.fragmentation);
        else if (name == "elevation") m.elevation = PercentOf(def, v, m.elevation);
        else if (name == "temperature") m.temperature = PercentOf(def, v, m.temperature);
        else if (name == "wetness") m.wetness = PercentOf(def, v, m.wetness);
        else if (name == "resource-level") m.resourceLevel = PercentOf(def, v, m.resourceLevel);
        else if (name == "make-resources") m.makeResources = flag();
        else if (name == "city-count") s.cityCount = whole();
        else if (name == "city-size") s.citySize = whole();
        else if (name == "city-size-spread") s.citySizeSpread = whole();
        else if (name == "entry-chance") s.entryChance = whole();
        else if (name == "cluster-cities") s.clusterCities = flag();
        else if (name == "flag-first-cities") s.flagFirstCities = flag();
        else if (name == "mark-cities") s.markCities = flag();
        else if (name == "mark-count") s.markCount = whole();
        else if (name == "players") players = whole();
        else if (name == "city-quota") cityQuota = whole();
        else if (name == "quotas") quotas = ListOf(def, v);
        else if (name == "exclude") exclude = ListOf(def, v);
        else if (name == "make-ctf-spawns") s.makeCtfSpawns = flag();
        else if (name == "ctf-spawn-count") s.ctfSpawnCount = whole();
        else if (name == "make-koth-region") s.makeKothRegion = flag();
        else if (name == "koth-square-count") s.kothSquareCount = whole();
        else if (name == "radius") out.radius = whole();
    }
    // The limit depends on width and height, so it can be tested only once all settings are read,
    // and it applies to a default count as well. A 100 x 60 map has a shorter side of 60 and
    // allows up to 3599. The row's own limit, 4096 * 4096 - 1, is this rule for the largest map.
    const int64_t shorter = std::min(q.width, q.height);
    if (s.kothSquareCount > shorter * shorter - 1)
        throw InputError("koth-square-count: " + std::to_string(s.kothSquareCount) + " is out of range -1.." +
                         std::to_string(shorter * shorter - 1) + " for a " + std::to_string(q.width) + " x " +
                         std::to_string(q.height) + " map");
    // Comes after the loop because the four player settings decide the count and the quotas
    // together, whichever of them were given.
    q.players = ResolvePlayers(players, cityQuota, quotas, exclude);
    return out;
}

}  // namespace tarnvale::workshop
