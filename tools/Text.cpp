/*
 * Turns a World into two strings and leaves the printing to the caller; neither function changes
 * the world. Preview marks cities and special squares in per-square arrays, then picks one symbol
 * for each block, with a city ranking above a spawn or region square and both above terrain, and
 * ends with a legend. Report runs AnalyseLand once and uses that result for the land lines, the
 * player table and the closing line on starts. Coordinates of units and listed squares serve
 * directly as array indexes, so they must lie inside the world.
 */
#include "Text.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "LandMasses.h"
#include "Palette.h"
#include "vocabulary/MapLocation.h"

namespace tarnvale::tool {

namespace {

// With channels up to 255 the longest result is 19 + 19 + 4 + 4 = 46 characters, which fits the
// buffer with its terminator. The styles stay switched on, so the caller must append the reset
// sequence.
std::string Ansi(Rgb bg, Rgb fg, bool bold, bool underline) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\033[48;2;%d;%d;%dm\033[38;2;%d;%d;%dm%s%s", bg.r, bg.g, bg.b, fg.r, fg.g,
                  fg.b, bold ? "\033[1m" : "", underline ? "\033[4m" : "");
    return buffer;
}

Rgb Mix(Rgb a, Rgb b, int percentOfB) {
    // Integer blend that rounds down: 35 percent of the way from 200 to 0 gives (200 * 65 + 0 *
    // 35) / 100 = 130. The percentage must stay within 0 to 100 for the result to fit a byte.
    auto m = [&](int x, int y) { return static_cast<uint8_t>((x * (100 - percentOfB) + y * percentOfB) / 100); };
    return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb TerrainColour(const Rules& rules, uint16_t code) {
    const TerrainRule* t = rules.FindTerrain(code);
    // A code without a rule is drawn in magenta instead of failing.
    return t ? t->colour : Rgb{255, 0, 255};
}

// What a preview cell shows.
struct Cell {
    char ch = '?';
    Rgb bg, fg;
    bool bold = false, underline = false;
};

std::string Percent(int64_t part, int64_t whole) {
    char buffer[32];
    // The test on whole avoids a division by zero and prints 0.0 instead. 1 of 3 gives "33.3 %".
    std::snprintf(buffer, sizeof buffer, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return buffer;
}

// Never cuts: text already at or over the width comes back whole and pushes later columns along.
// With right set, the fill goes in front, so "7" at width 6 becomes five spaces and a 7.
std::string Pad(const std::string& s, size_t width, bool right) {
    if (s.size() >= width) return s;
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

}  // namespace

std::string Preview(const World& w, const Rules& rules, bool colour, int maxColumns) {
    if (maxColumns < 1) maxColumns = 1;
    // Rounds up so the row fits: width 200 with 80 columns gives (200 + 79) / 80 = 3, hence 67
    // characters a row. The minimum of 1 keeps the loops below advancing even for a width of 0.
    const int32_t k = std::max<int32_t>(1, (w.width + maxColumns - 1) / maxColumns);
    const size_t area = static_cast<size_t>(w.width) * w.height;
    // Per square: the city shown there (-1 none), spawn and region flags.
    std::vector<int32_t> city(area, -1);
    std::vector<uint8_t> special(area, 0);  // 1 spawn, 2 region
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        int32_t& at = city[static_cast<size_t>(u.y) * w.width + u.x];
        // Where several units share a square, the earliest in the list holds it, unless a later
        // one is a first city and the holder is not.
        if (at < 0 || (u.isFirstCity && !w.units[static_cast<size_t>(at)].isFirstCity)) at = static_cast<int32_t>(i);
    }
    // The region is written before the spawns, so a square in both lists ends up as a spawn.
    for (const SquareRecord& s : w.kothRegion) special[static_cast<size_t>(s.y) * w.width + s.x] = 2;
    for (const SquareRecord& s : w.ctfSpawns) special[static_cast<size_t>(s.y) * w.width + s.x] = 1;

    std::string out;
    for (int32_t by = 0; by < w.height; by += k) {
        for (int32_t bx = 0; bx < w.width; bx += k) {
            int32_t shownCity = -1;
            uint8_t shownSpecial = 0;
            // The minimum clips blocks at the map edge: with width 200 and k = 3, the last block
            // starts at 198 and covers only two columns.
            for (int32_t y = by; y < std::min(by + k, w.height); ++y) {
                for (int32_t x = bx; x < std::min(bx + k, w.width); ++x) {
                    const size_t i = static_cast<size_t>(y) * w.width + x;
                    const int32_t c = city[i];
                    // The same preference as within one square: the first city met in row order
                    // stays unless a first city meets an ordinary one.
                    if (c >= 0 && (shownCity < 0 || (w.units[static_cast<size_t>(c)].isFirstCity &&
                                                     !w.units[static_cast<size_t>(shownCity)].isFirstCity)))
                        shownCity = c;
                    // The lower non-zero flag wins, so a block with both kinds shows the spawn.
                    if (special[i] && (shownSpecial == 0 || special[i] < shownSpecial)) shownSpecial = special[i];
                }
            }
            Cell cell;
            if (shownCity >= 0) {
                const UnitRecord& u = w.units[static_cast<size_t>(shownCity)];
                // Only the last digit fits in one character, so player 13 shows as 3, like player
                // 3. The colour is looked up with the full index.
                cell.ch = u.owner < 0 ? '#' : static_cast<char>('0' + u.owner % 10);
                cell.bg = u.owner < 0 ? kNoOwnerColour : PlayerColour(u.owner);
                cell.fg = TextOn(cell.bg);
                cell.bold = true;
                cell.underline = u.isFirstCity != 0;
            } else if (shownSpecial) {
                cell.ch = shownSpecial == 1 ? '+' : '*';
                cell.bg = shownSpecial == 1 ? kSpawnColour : kKothColour;
                cell.fg = TextOn(cell.bg);
            } else {
                const uint16_t code = w.At(bx, by);
                // Only visible ASCII is printed as itself. A space, a control code or a larger
                // code becomes '?', which keeps each cell one column wide.
                cell.ch = (code > 0x20 && code < 0x7F) ? static_cast<char>(code) : '?';
                cell.bg = TerrainColour(rules, code);
                cell.fg = Mix(cell.bg, TextOn(cell.bg), 35);
            }
            if (colour) out += Ansi(cell.bg, cell.fg, cell.bold, cell.underline);
            out += cell.ch;
            // Resetting after each cell keeps its colours and styles from running into the newline
            // or the legend.
            if (colour) out += "\033[0m";
        }
        out += "\n";
    }

    // Legend: the terrain codes that occur, in rule order, then the symbols.
    std::set<uint16_t> present(w.codes.begin(), w.codes.end());
    std::string legend;
    std::set<uint16_t> listed;
    for (const TerrainRule& t : rules.terrain) {
        // When two rules carry the same code, only the first is listed.
        if (!present.count(t.code) || listed.count(t.code)) continue;
        listed.insert(t.code);
        std::string item = colour ? Ansi(t.colour, TextOn(t.colour), false, false) + CodeName(t.code) + "\033[0m"
                                  : CodeName(t.code);
        legend += (legend.empty() ? "" : "  ") + item + " " + t.name;
    }
    // Codes on the map that no rule covers follow in ascending order, since the set is sorted.
    for (uint16_t c : present) {
        if (!listed.count(c)) legend += (legend.empty() ? "" : "  ") + CodeName(c) + " (no terrain type)";
    }
    out += legend + "\n";
    out += "0-9 city of that player (index mod 10";
    // Underlining exists only in the coloured output, so the plain legend leaves it out.
    out += colour ? ", underlined: first city" : "";
    out += "), # city without owner";
    if (!w.ctfSpawns.empty()) out += ", + spawn square";
    if (!w.kothRegion.empty()) out += ", * king-of-the-hill region";
    out += "\n";
    if (k > 1) {
        out += "(one character for each block of " + std::to_string(k) + " x " + std::to_string(k) +
               " squares: its city if it holds one, else its top-left square)\n";
    }
    return out;
}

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
    // Sorting through reverse iterators puts the largest first.
    std::sort(sizes.rbegin(), sizes.rend());
    out += "land masses: " + std::to_string(land.masses.size());
    if (!sizes.empty()) {
        out += ", squares largest first:";
        const size_t shown = std::min<size_t>(sizes.size(), 12);
        // At most 12 sizes are printed; 15 masses give 12 sizes and "(3 more)".
        for (size_t i = 0; i < shown; ++i) out += " " + std::to_string(sizes[i]);
        if (shown < sizes.size()) out += " ... (" + std::to_string(sizes.size() - shown) + " more)";
    }
    out += "\n";

    int64_t owned = 0, marked = 0;
    for (const UnitRecord& u : w.units) {
        // Each comparison adds 0 or 1. An owner index beyond the player list counts as no owner,
        // matching the units skipped when the rows are filled.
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
        // If a player has several first cities, the one earliest in the unit list is used
        // throughout the report.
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
        // Without a first city, the mass with the lowest index among the player's cities stands
        // in; -1 means there is none.
        const int32_t firstMass = r.first >= 0 ? land.MassAt(w, w.units[static_cast<size_t>(r.first)].x,
                                                             w.units[static_cast<size_t>(r.first)].y)
                                               : (r.masses.empty() ? -1 : *r.masses.begin());
        if (firstMass >= 0) {
            const LandMassInfo& m = land.masses[static_cast<size_t>(firstMass)];
            mass = std::to_string(m.number) + " (" + std::to_string(m.squares) + ")";
            // The set already contains the mass just shown, hence the minus 1.
            if (r.masses.size() > 1) mass += " +" + std::to_string(r.masses.size() - 1) + " more";
        }
        line += "  " + Pad(mass, 19, false);
        std::string first = "-", rival = "-";
        if (r.first >= 0) {
            const UnitRecord& u = w.units[static_cast<size_t>(r.first)];
            first = "(" + std::to_string(u.x) + ", " + std::to_string(u.y) + ")";
            // -1 marks that no rival has been found, because 0 is a possible distance. The column
            // then keeps its "-".
            int32_t nearest = -1;
            for (size_t q = 0; q < rows.size(); ++q) {
                // Excluded players and those without a first city are no rivals here.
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
            // A single participant without a first city suppresses the closing line altogether.
            allPlaced = false;
            continue;
        }
        startMasses.insert(land.MassAt(w, w.units[static_cast<size_t>(r.first)].x, w.units[static_cast<size_t>(r.first)].y));
    }
    if (taking > 0 && allPlaced) {
        // The set drops duplicates, so equal counts mean that no two players share a mass: starts
        // on masses 0, 1, 1 and 2 give 3 masses for 4 players. A -1, a start on no land mass, also
        // rules out the first wording.
        out += startMasses.size() == taking && !startMasses.count(-1)
                   ? "starts: every player on a land mass of its own\n"
                   : "starts: " + std::to_string(taking) + " players on " + std::to_string(startMasses.size()) +
                         " land masses; some share one\n";
    }
    return out;
}

}  // namespace tarnvale::tool
