/*
 * Draws a world as text for a terminal and tells whether a terminal takes such output and colour.
 * The preview first notes for each square which city and which special mark it holds, then shrinks
 * the map to the allowed width by turning square blocks into one character each. Within a block a
 * city wins over a spawn or region mark, and a mark wins over terrain. A legend of the codes that
 * occur follows the map. Colour is the caller's choice: the drawing does not ask the environment
 * itself.
 */
#include "tools/cli/TerminalText.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <set>

#include "tools/world/Palette.h"
#include "tools/world/SafeText.h"

namespace tarnvale::tool {

namespace {

// Sets 24-bit background and foreground colours. The longest result has 46 characters, so the
// buffer always holds it. The caller must add the reset.
std::string Ansi(Rgb bg, Rgb fg, bool bold, bool underline) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\033[48;2;%d;%d;%dm\033[38;2;%d;%d;%dm%s%s", bg.r, bg.g, bg.b, fg.r, fg.g,
                  fg.b, bold ? "\033[1m" : "", underline ? "\033[4m" : "");
    return buffer;
}

// Linear mix, rounded down: 35 percent from 200 towards 0 gives 200 * 65 / 100 = 130. The
// percentage must lie in 0..100 for the result to fit a byte.
Rgb Mix(Rgb a, Rgb b, int percentOfB) {
    auto m = [&](int x, int y) { return static_cast<uint8_t>((x * (100 - percentOfB) + y * percentOfB) / 100); };
    return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb TerrainColour(const Rules& rules, uint16_t code) {
    const TerrainRule* t = rules.FindTerrain(code);
    // A code without a terrain rule shows as bright magenta instead of failing.
    return t ? t->colour : Rgb{255, 0, 255};
}

// What a preview cell shows.
struct Cell {
    char ch = '?';
    Rgb bg, fg;
    bool bold = false, underline = false;
};

}  // namespace

std::string Preview(const World& w, const Rules& rules, bool colour, int maxColumns) {
    if (maxColumns < 1) maxColumns = 1;
    // Rounded up, so the result never exceeds the limit: a width of 200 with 80 columns gives
    // blocks of 3 and 67 characters a line.
    const int32_t k = std::max<int32_t>(1, (w.width + maxColumns - 1) / maxColumns);
    const size_t area = static_cast<size_t>(w.width) * w.height;
    // Per square: the city shown there (-1 none), spawn and region flags.
    std::vector<int32_t> city(area, -1);
    std::vector<uint8_t> special(area, 0);  // 1 spawn, 2 region
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        int32_t& at = city[static_cast<size_t>(u.y) * w.width + u.x];
        // The first unit on a square keeps it, unless a later one is a first city and the holder
        // is not. Positions must lie inside the map, as they index the array directly.
        if (at < 0 || (u.isFirstCity && !w.units[static_cast<size_t>(at)].isFirstCity)) at = static_cast<int32_t>(i);
    }
    for (const SquareRecord& s : w.kothRegion) special[static_cast<size_t>(s.y) * w.width + s.x] = 2;
    // Written after the region, so a square that is both counts as a spawn. The block loop keeps
    // the same order by preferring the lower number.
    for (const SquareRecord& s : w.ctfSpawns) special[static_cast<size_t>(s.y) * w.width + s.x] = 1;

    std::string out;
    for (int32_t by = 0; by < w.height; by += k) {
        for (int32_t bx = 0; bx < w.width; bx += k) {
            int32_t shownCity = -1;
            uint8_t shownSpecial = 0;
            // Blocks at the right and bottom edges are cut off at the border of the map.
            for (int32_t y = by; y < std::min(by + k, w.height); ++y) {
                for (int32_t x = bx; x < std::min(bx + k, w.width); ++x) {
                    const size_t i = static_cast<size_t>(y) * w.width + x;
                    const int32_t c = city[i];
                    if (c >= 0 && (shownCity < 0 || (w.units[static_cast<size_t>(c)].isFirstCity &&
                                                     !w.units[static_cast<size_t>(shownCity)].isFirstCity)))
                        shownCity = c;
                    if (special[i] && (shownSpecial == 0 || special[i] < shownSpecial)) shownSpecial = special[i];
                }
            }
            Cell cell;
            if (shownCity >= 0) {
                const UnitRecord& u = w.units[static_cast<size_t>(shownCity)];
                // Only the last digit of the index fits: player 12 shows as 2.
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
                // Codes outside visible ASCII would upset the line, so they show as a question
                // mark.
                cell.ch = (code > 0x20 && code < 0x7F) ? static_cast<char>(code) : '?';
                cell.bg = TerrainColour(rules, code);
                // Terrain characters are only 35 percent of the way to full contrast, so that
                // cities and marks stand out.
                cell.fg = Mix(cell.bg, TextOn(cell.bg), 35);
            }
            if (colour) out += Ansi(cell.bg, cell.fg, cell.bold, cell.underline);
            out += cell.ch;
            // Reset after every cell, so that no background colour runs on past the end of the
            // line.
            if (colour) out += "\033[0m";
        }
        out += "\n";
    }

    // Legend: the terrain codes that occur, in rule order, then the symbols.
    std::set<uint16_t> present(w.codes.begin(), w.codes.end());
    std::string legend;
    std::set<uint16_t> listed;
    for (const TerrainRule& t : rules.terrain) {
        // Several rules may share a code; only the first of them is named.
        if (!present.count(t.code) || listed.count(t.code)) continue;
        listed.insert(t.code);
        std::string item = colour ? Ansi(t.colour, TextOn(t.colour), false, false) + CodeName(t.code) + "\033[0m"
                                  : CodeName(t.code);
        legend += (legend.empty() ? "" : "  ") + item + " " + TerminalSafe(t.name);
    }
    // Codes on the map that no rule covers are listed too, after the known ones.
    for (uint16_t c : present) {
        if (!listed.count(c)) legend += (legend.empty() ? "" : "  ") + CodeName(c) + " (no terrain type)";
    }
    out += legend + "\n";
    out += "0-9 city of that player (index mod 10";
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

bool IsTerminal(int fd) {
    if (!::isatty(fd)) return false;
    // A missing TERM does not count against the terminal; only the value "dumb" does.
    const char* term = std::getenv("TERM");
    return !(term && std::string(term) == "dumb");
}

bool NoColour() {
    const char* value = std::getenv("NO_COLOR");
    // What the variable says does not matter: even "0" turns colour off, while an empty value
    // counts as unset.
    return value && *value;
}

}  // namespace tarnvale::tool
