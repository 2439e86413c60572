/*
 * Measures how evenly a world treats its players and renders the result as terminal text or as
 * JSON. ComputeReport fills one ReportFigures in stages: cities per owner, then each first city's
 * land mass and surroundings, then comparisons between players, then warnings and score. Each
 * stage reads what the earlier loops stored, so their order matters. ReportText and ReportJson
 * take the score as stored and go back to the world for its size, seed and list counts, so they
 * must be given the world the figures were computed from.
 */
#include "tools/world/WorldReport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "vocabulary/MapLocation.h"
#include "tools/world/LandMassReport.h"

namespace tarnvale::tool {

using nlohmann::ordered_json;

namespace {

std::string Percent(int64_t part, int64_t whole) {
    char buffer[32];
    // An empty whole gives 0.0 % instead of a division by zero. The printed digit is rounded to
    // nearest, so 2 of 3 reads 66.7 %.
    std::snprintf(buffer, sizeof buffer, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return buffer;
}

// "1 city", "2 cities": the count and the word that goes with it.
std::string Count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Takes size and wrapping from the world, so callers pass squares alone. On a wrapping axis of 10,
// columns 1 and 9 are 2 apart, not 8.
int32_t Distance(const World& w, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return tarnvale::Distance(MapLocation{static_cast<uint16_t>(ax), static_cast<uint16_t>(ay)},
                              MapLocation{static_cast<uint16_t>(bx), static_cast<uint16_t>(by)}, w.wrapX, w.wrapY,
                              w.width, w.height);
}

// Which positions 0..size-1 of one axis lie within `radius` of `centre`,
// the shorter way round when the axis wraps; each position once.
std::vector<uint8_t> AxisWithin(int32_t centre, int32_t radius, int32_t size, bool wrap) {
    std::vector<uint8_t> in(static_cast<size_t>(size), 0);
    // The 64-bit counter keeps negating the radius and stepping past it from overflowing. With
    // size 5, centre 0 and radius 1, a wrapping axis marks 4, 0 and 1; one that does not wrap
    // marks 0 and 1.
    for (int64_t d = -int64_t{radius}; d <= radius; ++d) {
        int64_t at = centre + d;
        // WrapCoordinate rewrites `at` to a position on the axis or returns false. Setting a flag
        // rather than counting means a radius longer than the axis still marks a position once.
        if (WrapCoordinate(at, size, wrap)) in[static_cast<size_t>(at)] = 1;
    }
    return in;
}

// min / max of `values` in tenths of a percent, rounded down; 1000 when the
// largest is 0 or there are no values.
int32_t EvennessTenths(const std::vector<double>& values) {
    if (values.empty()) return 1000;
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    // Values that are all 0 count as perfectly even, and the test also keeps 0 from being the
    // divisor.
    if (hi <= 0) return 1000;
    // The cast cuts the fraction off: 2 and 3 give 666, not 667. A single 0 beside a positive
    // value makes the result 0.
    return static_cast<int32_t>(lo * 1000.0 / hi);
}

}  // namespace

double TenthsValue(int32_t tenths) { return static_cast<double>(tenths) / 10.0; }

std::string TenthsText(int32_t tenths) {
    // Integer arithmetic alone, so the digits never depend on floating-point formatting: 1000
    // gives "100.0" and 873 gives "87.3".
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

ReportFigures ComputeReport(const World& w, const Rules& rules, int32_t radius) {
    const LandAnalysis land = AnalyseLand(w, rules);
    ReportFigures f;
    f.radius = radius;
    f.squares = static_cast<int64_t>(w.width) * w.height;
    f.landSquares = land.terrainLandSquares;
    for (const LandMassInfo& m : land.masses) f.landMassSquares.push_back(m.squares);
    // Sorting through reverse iterators puts the largest first. Only this copy is reordered;
    // `land.masses` must keep its order because MassAt results index it below.
    std::sort(f.landMassSquares.rbegin(), f.landMassSquares.rend());

    f.cities = static_cast<int64_t>(w.units.size());
    f.players.resize(w.players.size());
    for (size_t p = 0; p < w.players.size(); ++p) {
        f.players[p].excluded = w.players[p].excluded != 0;
        f.players[p].quota = w.players[p].cityQuota;
    }
    // The distinct land masses each player has cities on, as indices into `land.masses`. Being a
    // set, it holds a mass once however many cities stand there.
    std::vector<std::set<int32_t>> massesOf(w.players.size());
    // Index in `w.units` of each player's first city, -1 while none has been found.
    std::vector<int32_t> firstOf(w.players.size(), -1);
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        f.marked += u.marked != 0;
        // Counted before the owner test, so cities without an owner are included here and in
        // `marked`.
        if (!rules.IsLand(w.At(u.x, u.y))) ++f.citiesOnSea;
        // An owner index outside the player list is treated like no owner, which also keeps the
        // per-player arrays from being indexed out of range.
        if (u.owner < 0 || static_cast<size_t>(u.owner) >= w.players.size()) {
            ++f.citiesWithoutOwner;
            continue;
        }
        ++f.citiesWithOwner;
        PlayerFigures& r = f.players[static_cast<size_t>(u.owner)];
        ++r.cities;
        r.totalSize += u.size;
        const int32_t m = land.MassAt(w, u.x, u.y);
        if (m >= 0) massesOf[static_cast<size_t>(u.owner)].insert(m);
        // If several of a player's cities carry the flag, the earliest in unit order is used and
        // the later ones are ignored.
        if (u.isFirstCity && firstOf[static_cast<size_t>(u.owner)] < 0)
            firstOf[static_cast<size_t>(u.owner)] = static_cast<int32_t>(i);
    }

    // Land masses, first cities and what lies around them.
    std::vector<int32_t> startMass(w.players.size(), -1);
    for (size_t p = 0; p < f.players.size(); ++p) {
        PlayerFigures& r = f.players[p];
        // Fallback for a player without a first city: the lowest mass index among the player's
        // cities.
        int32_t mass = massesOf[p].empty() ? -1 : *massesOf[p].begin();
        if (firstOf[p] >= 0) {
            const UnitRecord& u = w.units[static_cast<size_t>(firstOf[p])];
            r.hasFirstCity = true;
            r.firstX = u.x;
            r.firstY = u.y;
            // Replaces the fallback even when the answer is negative. A first city on no land mass
            // therefore leaves `landMass` at -1, although other cities may stand on land.
            mass = land.MassAt(w, u.x, u.y);
            startMass[p] = mass;
        }
        if (mass >= 0) {
            // `mass` is a position in the list; the report shows the mass's own `number` instead.
            r.landMass = land.masses[static_cast<size_t>(mass)].number;
            r.landMassSquares = land.masses[static_cast<size_t>(mass)].squares;
            // The reported mass is not counted among the others. Cities on masses 2, 5 and 7 with
            // the first city on 5 give 2.
            r.otherLandMasses = static_cast<int32_t>(massesOf[p].size()) - (massesOf[p].count(mass) ? 1 : 0);
        }
        if (!r.hasFirstCity) continue;
        // A square is near when both its column and its row are marked, which is the same as lying
        // within `radius` king moves. Away from edges, radius 5 covers 11 x 11 = 121 squares, the
        // first city's own included.
        const std::vector<uint8_t> cols = AxisWithin(r.firstX, radius, w.width, w.wrapX);
        const std::vector<uint8_t> rows = AxisWithin(r.firstY, radius, w.height, w.wrapY);
        for (const ResourceRecord& res : w.resources) {
            // The range tests must come before the lookups, since `cols` and `rows` hold just the
            // squares on the map. Several resources on one square each count.
            if (res.x >= 0 && res.x < w.width && res.y >= 0 && res.y < w.height && cols[static_cast<size_t>(res.x)] &&
                rows[static_cast<size_t>(res.y)])
                ++r.resourcesNear;
        }
        for (int32_t y = 0; y < w.height; ++y) {
            if (!rows[static_cast<size_t>(y)]) continue;
            for (int32_t x = 0; x < w.width; ++x)
                if (cols[static_cast<size_t>(x)] && rules.IsLand(w.At(x, y))) ++r.landNear;
        }
    }
    // A separate loop, because it needs the first city and start mass of every player, including
    // those with higher indices. Quota is not tested here: a player with quota 0 and a first city
    // still counts as a rival.
    for (size_t p = 0; p < f.players.size(); ++p) {
        PlayerFigures& r = f.players[p];
        if (r.excluded || !r.hasFirstCity) continue;
        for (size_t q = 0; q < f.players.size(); ++q) {
            if (q == p || f.players[q].excluded || !f.players[q].hasFirstCity) continue;
            const int32_t d = Distance(w, r.firstX, r.firstY, f.players[q].firstX, f.players[q].firstY);
            // -1 stands for no rival seen yet, so the first distance is taken whatever its size.
            if (r.nearestRival < 0 || d < r.nearestRival) r.nearestRival = d;
        }
        for (size_t q = 0; q < f.players.size(); ++q) {
            // The player's own entry matches too, so 1 means alone on the mass. When the first
            // city stands on no mass, nothing matches and the count stays 0.
            if (!f.players[q].excluded && startMass[q] >= 0 && startMass[q] == startMass[p]) ++r.playersOnLandMass;
        }
    }

    // Warnings.
    for (size_t p = 0; p < f.players.size(); ++p) {
        const PlayerFigures& r = f.players[p];
        // Players who are excluded or due no cities are left out here and in the score.
        if (r.excluded || r.quota <= 0) continue;
        const std::string who = "player " + std::to_string(p);
        if (r.cities == 0) f.warnings.push_back(who + " gets no city");
        else if (!r.hasFirstCity) f.warnings.push_back(who + " has no first city");
        // Independent of the pair of tests above, so one player can get two warnings: with cities
        // but no first city, both "has no first city" and "has no land mass of its own".
        if (r.hasFirstCity && startMass[p] < 0) f.warnings.push_back(who + "'s first city stands on no land mass");
        else if (r.playersOnLandMass > 1)
            f.warnings.push_back(who + " shares its land mass with " +
                                 Count(r.playersOnLandMass - 1, "other player", "other players"));
        else if (!r.hasFirstCity && r.cities > 0) f.warnings.push_back(who + " has no land mass of its own");
    }
    if (f.citiesOnSea > 0)
        f.warnings.push_back(Count(f.citiesOnSea, "city stands", "cities stand") + " on sea");

    // The fairness score.
    std::vector<double> cities, size, landShare, room, resources, nearLand;
    for (const PlayerFigures& r : f.players) {
        if (r.excluded || r.quota <= 0) continue;
        // Dividing by quota makes players with different quotas comparable: 3 cities of 4 count as
        // 0.75. The quota test above rules out a zero divisor.
        cities.push_back(static_cast<double>(r.cities) / r.quota);
        size.push_back(static_cast<double>(r.totalSize) / r.quota);
        // A mass of 120 squares on which three players start gives each of them 40.
        landShare.push_back(r.hasFirstCity && r.playersOnLandMass > 0
                                ? static_cast<double>(r.landMassSquares) / static_cast<double>(r.playersOnLandMass)
                                : 0.0);
        // The -1 for no rival becomes 0, so it cannot enter the comparison as a negative distance.
        room.push_back(r.nearestRival > 0 ? r.nearestRival : 0);
        resources.push_back(static_cast<double>(r.resourcesNear));
        nearLand.push_back(static_cast<double>(r.landNear));
    }
    // With one player there is no rival to be near.
    if (room.size() < 2) room.clear();
    // The names serve as labels in the text and as keys in the JSON, and both keep this order.
    f.parts = {{"cities", EvennessTenths(cities)},      {"size", EvennessTenths(size)},
               {"land", EvennessTenths(landShare)},     {"room", EvennessTenths(room)},
               {"resources", EvennessTenths(resources)}, {"nearLand", EvennessTenths(nearLand)}};
    int64_t sum = 0;
    for (const FairnessPart& part : f.parts) sum += part.tenths;
    // Integer division rounds down: parts of 1000, 1000, 750, 666, 1000 and 500 sum to 4916 and
    // give 819, shown as 81.9.
    f.fairnessTenths = static_cast<int32_t>(sum / static_cast<int64_t>(f.parts.size()));
    return f;
}

bool EveryPlayerOnOwnLandMass(const ReportFigures& f) {
    bool any = false;
    for (const PlayerFigures& pf : f.players) {
        if (pf.excluded || pf.quota <= 0) continue;
        // A count of 0, from a first city on no land mass, fails here just as sharing does.
        if (!pf.hasFirstCity || pf.playersOnLandMass != 1) return false;
        any = true;
    }
    // False when no player qualifies, so a world without such players is not reported as having
    // separate starts.
    return any;
}

namespace {

// A table whose columns are as wide as their widest cell: numbers to the
// right, text to the left.
std::string Table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right) {
    // `right` fixes the number of columns. A row may have fewer cells but not more, because the
    // second loop indexes `width` and `right` by the row's own length.
    std::vector<size_t> width(right.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string fill(width[c] - row[c].size(), ' ');
            if (c > 0) line += "  ";
            // A left-aligned last cell gets no padding, which would only trail at the end of the
            // line.
            line += right[c] ? fill + row[c] : row[c] + (c + 1 < row.size() ? fill : "");
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string ReportText(const World& w, const ReportFigures& f) {
    std::string out;
    out += "world " + std::to_string(w.width) + " x " + std::to_string(w.height) + ", ";
    out += w.wrapX && w.wrapY ? "wraps in x and y" : w.wrapX ? "wraps in x" : w.wrapY ? "wraps in y" : "does not wrap";
    // Tests whether a seed is present, not its value, so seed 0 is printed too.
    if (w.seed) out += "; seed " + std::to_string(*w.seed);
    if (w.assign) out += "; owners assigned with seed " + std::to_string(w.assign->seed);
    out += "\n";

    out += "land: " + std::to_string(f.landSquares) + " of " + std::to_string(f.squares) + " squares (" +
           Percent(f.landSquares, f.squares) + ")\n";
    out += "land masses: " + std::to_string(f.landMassSquares.size());
    if (!f.landMassSquares.empty()) {
        out += ", squares largest first:";
        // Lists at most 12 masses; with 15, the line ends in "... (3 more)".
        const size_t shown = std::min<size_t>(f.landMassSquares.size(), 12);
        for (size_t i = 0; i < shown; ++i) out += " " + std::to_string(f.landMassSquares[i]);
        if (shown < f.landMassSquares.size()) out += " ... (" + std::to_string(f.landMassSquares.size() - shown) + " more)";
    }
    out += "\n";
    out += "cities: " + std::to_string(f.cities) + ", " + std::to_string(f.citiesWithOwner) + " with an owner, " +
           std::to_string(f.marked) + " marked; resources: " + std::to_string(w.resources.size()) +
           "; spawn squares: " + std::to_string(w.ctfSpawns.size()) +
           "; king-of-the-hill region: " + Count(static_cast<int64_t>(w.kothRegion.size()), "square", "squares") +
           " listed\n";
    if (w.players.empty()) out += "players: none\n";

    if (!w.players.empty()) {
        const std::string r = std::to_string(f.radius);
        std::vector<std::vector<std::string>> rows = {{"player", "quota", "cities", "total size",
                                                       "land mass (squares)", "first city", "nearest rival",
                                                       "resources within " + r, "land within " + r}};
        for (size_t p = 0; p < f.players.size(); ++p) {
            const PlayerFigures& pf = f.players[p];
            std::vector<std::string> row = {std::to_string(p), std::to_string(pf.quota)};
            // An excluded player's row stops after three cells, with the word standing in the
            // cities column.
            if (pf.excluded) {
                row.push_back("excluded");
                rows.push_back(row);
                continue;
            }
            row.push_back(std::to_string(pf.cities));
            row.push_back(std::to_string(pf.totalSize));
            std::string mass = "-";
            // Reads like "3 (120) +2 more": mass number, its squares, then the count of further
            // masses.
            if (pf.landMass >= 0) {
                mass = std::to_string(pf.landMass) + " (" + std::to_string(pf.landMassSquares) + ")";
                if (pf.otherLandMasses > 0) mass += " +" + std::to_string(pf.otherLandMasses) + " more";
            }
            row.push_back(mass);
            row.push_back(pf.hasFirstCity ? "(" + std::to_string(pf.firstX) + ", " + std::to_string(pf.firstY) + ")"
                                          : "-");
            row.push_back(pf.nearestRival >= 0 ? std::to_string(pf.nearestRival) : "-");
            row.push_back(pf.hasFirstCity ? std::to_string(pf.resourcesNear) : "-");
            row.push_back(pf.hasFirstCity ? std::to_string(pf.landNear) : "-");
            rows.push_back(row);
        }
        // One flag per heading, in the same order; a new column needs an entry in both lists.
        out += "\n" + Table(rows, {true, true, true, true, false, false, true, true, true});
    }

    std::string parts;
    for (const FairnessPart& part : f.parts) parts += std::string(parts.empty() ? "" : ", ") + part.name + " " + TenthsText(part.tenths);
    if (EveryPlayerOnOwnLandMass(f)) out += "starts: every player on a land mass of its own\n";
    out += "\nfairness: " + TenthsText(f.fairnessTenths) + " of 100 (" + parts + ")\n";
    for (const std::string& warning : f.warnings) out += "warning: " + warning + "\n";
    return out;
}

ordered_json ReportJson(const World& w, const ReportFigures& f) {
    // The ordered type writes keys in the order they are inserted, so the statements below set the
    // layout of the output.
    ordered_json j;
    if (w.seed) j["seed"] = *w.seed;
    j["fairness"] = TenthsValue(f.fairnessTenths);
    ordered_json parts = ordered_json::object();
    for (const FairnessPart& part : f.parts) parts[part.name] = TenthsValue(part.tenths);
    j["fairnessParts"] = parts;
    j["radius"] = f.radius;
    // `landShare` is a fraction cut to thousandths by integer division: 2 of 3 squares gives
    // 0.666, whereas the text shows 66.7 %.
    j["world"] = ordered_json{{"width", w.width},
                              {"height", w.height},
                              {"squares", f.squares},
                              {"landSquares", f.landSquares},
                              {"landShare", f.squares > 0 ? static_cast<double>(static_cast<int64_t>(
                                                                 f.landSquares * 1000 / f.squares)) / 1000.0
                                                          : 0.0},
                              {"landMasses", static_cast<int64_t>(f.landMassSquares.size())},
                              {"landMassSquares", f.landMassSquares},
                              {"cities", f.cities},
                              {"citiesPlaced", f.citiesWithOwner},
                              {"citiesWithoutOwner", f.citiesWithoutOwner},
                              {"citiesOnSea", f.citiesOnSea},
                              {"resources", static_cast<int64_t>(w.resources.size())}};
    ordered_json players = ordered_json::array();
    for (size_t p = 0; p < f.players.size(); ++p) {
        const PlayerFigures& pf = f.players[p];
        // Excluded players get the full set of keys, unlike their shortened row in the text.
        ordered_json e{{"player", static_cast<int64_t>(p)}, {"excluded", pf.excluded}, {"quota", pf.quota},
                       {"cities", pf.cities}, {"totalSize", pf.totalSize}};
        // Absent values become null rather than -1. The plain counts below stay 0 where the text
        // prints a dash.
        e["landMass"] = pf.landMass >= 0 ? ordered_json(pf.landMass) : ordered_json(nullptr);
        e["landMassSquares"] = pf.landMassSquares;
        e["playersOnLandMass"] = pf.playersOnLandMass;
        e["firstCity"] = pf.hasFirstCity ? ordered_json{{"x", pf.firstX}, {"y", pf.firstY}} : ordered_json(nullptr);
        e["nearestRival"] = pf.nearestRival >= 0 ? ordered_json(pf.nearestRival) : ordered_json(nullptr);
        e["resourcesNear"] = pf.resourcesNear;
        e["landNear"] = pf.landNear;
        players.push_back(e);
    }
    j["players"] = players;
    j["warnings"] = f.warnings;
    return j;
}

}  // namespace tarnvale::tool
