#include "tools/world/WorldReport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/world/LandMassReport.h"
#include "grid/MapLocation.h"

namespace tarnvale::tool {

namespace {

std::string Percent(int64_t part, int64_t whole) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return buffer;
}

std::string Pad(const std::string& s, size_t width, bool right) {
    if (s.size() >= width) return s;
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

}  // namespace

std::string Report(const World& w, const Rules& rules) {
    const LandAnalysis land = AnalyseLand(w, rules);
    const int64_t area = static_cast<int64_t>(w.width) * w.height;
    std::string out;
    out += "world " + std::to_string(w.width) + " x " + std::to_string(w.height) + ", ";
    out += w.wrapX && w.wrapY ? "wraps in x and y" : w.wrapX ? "wraps in x" : w.wrapY ? "wraps in y" : "does not wrap";
    if (w.seed) out += "; seed " + std::to_string(*w.seed);
    if (w.assign) out += "; owners assigned with seed " + std::to_string(w.assign->seed);
    out += "\n";

    out += "land: " + std::to_string(land.terrainLandSquares) + " of " + std::to_string(area) + " squares (" +
           Percent(land.terrainLandSquares, area) + ")\n";
    std::vector<int64_t> sizes;
    for (const LandMassInfo& m : land.masses) sizes.push_back(m.squares);
    std::sort(sizes.rbegin(), sizes.rend());
    out += "land masses: " + std::to_string(land.masses.size());
    if (!sizes.empty()) {
        out += ", squares largest first:";
        const size_t shown = std::min<size_t>(sizes.size(), 12);
        for (size_t i = 0; i < shown; ++i) out += " " + std::to_string(sizes[i]);
        if (shown < sizes.size()) out += " ... (" + std::to_string(sizes.size() - shown) + " more)";
    }
    out += "\n";

    int64_t owned = 0, marked = 0;
    for (const UnitRecord& u : w.units) {
        owned += u.owner >= 0 && static_cast<size_t>(u.owner) < w.players.size();
        marked += u.marked != 0;
    }
    out += "cities: " + std::to_string(w.units.size()) + ", " + std::to_string(owned) + " with an owner, " +
           std::to_string(marked) + " marked; resources: " + std::to_string(w.resources.size()) +
           "; spawn squares: " + std::to_string(w.ctfSpawns.size()) +
           "; king-of-the-hill region: " + std::to_string(w.kothRegion.size()) + " squares listed\n";
    if (w.players.empty()) return out + "players: none\n";

    // Per player: cities, total size, land masses, first city.
    struct Row {
        int64_t cities = 0, totalSize = 0;
        std::set<int32_t> masses;
        int32_t first = -1;  // unit index of the first city
    };
    std::vector<Row> rows(w.players.size());
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        if (u.owner < 0 || static_cast<size_t>(u.owner) >= rows.size()) continue;
        Row& r = rows[static_cast<size_t>(u.owner)];
        ++r.cities;
        r.totalSize += u.size;
        const int32_t m = land.MassAt(w, u.x, u.y);
        if (m >= 0) r.masses.insert(m);
        if (u.isFirstCity && r.first < 0) r.first = static_cast<int32_t>(i);
    }
    const auto location = [&](int32_t unit) {
        const UnitRecord& u = w.units[static_cast<size_t>(unit)];
        return MapLocation{static_cast<uint16_t>(u.x), static_cast<uint16_t>(u.y)};
    };

    out += "\nplayer  quota  cities  total size  land mass (squares)  first city  nearest rival first city\n";
    for (size_t p = 0; p < rows.size(); ++p) {
        const Row& r = rows[p];
        std::string line = Pad(std::to_string(p), 6, true) + "  " + Pad(std::to_string(w.players[p].cityQuota), 5, true);
        if (w.players[p].excluded) {
            out += line + "  excluded\n";
            continue;
        }
        line += "  " + Pad(std::to_string(r.cities), 6, true) + "  " + Pad(std::to_string(r.totalSize), 10, true);
        std::string mass = "-";
        const int32_t firstMass = r.first >= 0 ? land.MassAt(w, w.units[static_cast<size_t>(r.first)].x,
                                                             w.units[static_cast<size_t>(r.first)].y)
                                               : (r.masses.empty() ? -1 : *r.masses.begin());
        if (firstMass >= 0) {
            const LandMassInfo& m = land.masses[static_cast<size_t>(firstMass)];
            mass = std::to_string(m.number) + " (" + std::to_string(m.squares) + ")";
            if (r.masses.size() > 1) mass += " +" + std::to_string(r.masses.size() - 1) + " more";
        }
        line += "  " + Pad(mass, 19, false);
        std::string first = "-", rival = "-";
        if (r.first >= 0) {
            const UnitRecord& u = w.units[static_cast<size_t>(r.first)];
            first = "(" + std::to_string(u.x) + ", " + std::to_string(u.y) + ")";
            int32_t nearest = -1;
            for (size_t q = 0; q < rows.size(); ++q) {
                if (q == p || rows[q].first < 0 || w.players[q].excluded) continue;
                const int32_t d = Distance(location(r.first), location(rows[q].first), w.wrapX, w.wrapY, w.width,
                                           w.height);
                if (nearest < 0 || d < nearest) nearest = d;
            }
            if (nearest >= 0) rival = std::to_string(nearest);
        }
        line += "  " + Pad(first, 10, false) + "  " + rival;
        out += line + "\n";
    }

    // Whether every player taking part starts on a land mass of its own.
    std::set<int32_t> startMasses;
    size_t taking = 0;
    bool allPlaced = true;
    for (size_t p = 0; p < rows.size(); ++p) {
        if (w.players[p].excluded) continue;
        ++taking;
        const Row& r = rows[p];
        if (r.first < 0) {
            allPlaced = false;
            continue;
        }
        startMasses.insert(land.MassAt(w, w.units[static_cast<size_t>(r.first)].x, w.units[static_cast<size_t>(r.first)].y));
    }
    if (taking > 0 && allPlaced) {
        out += startMasses.size() == taking && !startMasses.count(-1)
                   ? "starts: every player on a land mass of its own\n"
                   : "starts: " + std::to_string(taking) + " players on " + std::to_string(startMasses.size()) +
                         " land masses; some share one\n";
    }
    return out;
}

}  // namespace tarnvale::tool
