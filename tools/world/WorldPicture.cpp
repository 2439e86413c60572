/*
 * Draws worlds into plain RGB images held in memory. DrawWorld works out the sizes first, then
 * creates the image and lets DrawMap and DrawLegend paint into it; ContactSheet paints small
 * frames with the same DrawMap while a run goes on and later pastes them onto one sheet. Pixels
 * are written through Image::Set, which drops those outside the image, so the drawing code may
 * overrun an edge. Later shapes cover earlier ones, so the order of the drawing calls decides what
 * stays visible. A positive scale is pixels per square and a negative one squares per pixel.
 */
#include "tools/world/WorldPicture.h"

#include <algorithm>
#include <set>

#include "tools/world/PictureFont.h"
#include "tools/world/Palette.h"
#include "tools/world/SafeText.h"

namespace tarnvale::tool {

// The cast to size_t comes first, so the byte count is not computed in int: 30000 x 30000 pixels
// need 2,700,000,000 bytes, more than a 32-bit int holds.
Image::Image(int w, int h, Rgb fill) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
    Fill(0, 0, w, h, fill);
}

void Image::Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Three bytes per pixel, rows one after another: in an image 10 wide, pixel (2, 1) starts at
    // byte (1 * 10 + 2) * 3 = 36.
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Unlike Set this has no range check, so x and y must lie inside the image. Paste keeps to that by
// looping over the source's own size.
Rgb Image::Get(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Cuts the rectangle to the image before looping, so a huge or partly hidden one costs no more
// than its visible pixels. One that lies outside, or has no width or height, draws nothing.
void Image::Fill(int x, int y, int w, int h, Rgb c) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) Set(xx, yy, c);
}

// Each code point takes the same advance, and there is no line breaking: text that is too long
// runs off the edge and is clipped.
void Image::Text(int x, int y, const std::string& text, int size, Rgb c) {
    const std::vector<char32_t> characters = CodePoints(text);
    for (size_t i = 0; i < characters.size(); ++i) {
        const uint8_t* rows = GlyphRows(characters[i]);
        const int gx = x + static_cast<int>(i) * kGlyphAdvance * size;
        // Bit 4 of a row is the leftmost column: 0x10 fills column 0 and 0x08 column 1. Each set
        // bit becomes a block of size x size pixels.
        for (int r = 0; r < kGlyphHeight; ++r)
            for (int b = 0; b < kGlyphWidth; ++b)
                if (rows[r] & (0x10 >> b)) Fill(gx + b * size, y + r * size, size, size, c);
    }
}

void Image::Paste(const Image& other, int x, int y) {
    for (int yy = 0; yy < other.height; ++yy)
        for (int xx = 0; xx < other.width; ++xx) Set(x + xx, y + yy, other.Get(xx, yy));
}

// Weighting the height by 8/5 fits the map into about 800 x 500 pixels. An 80 x 50 map gives
// max(80, 80) = 80 and so 10 pixels per square; a 40 x 25 map would give 20 and is held to 16.
// Above 800 squares the division yields 0 and the clamp makes it 1.
int DefaultScale(int32_t width, int32_t height) {
    const int32_t longer = std::max(width, height * 8 / 5);
    return std::clamp<int32_t>(800 / std::max<int32_t>(longer, 1), 1, 16);
}

// Blocks are rounded up, so a partial block at the edge still gets its pixel: 1025 squares at
// scale -4 take (1025 + 3) / 4 = 257 pixels. DrawMap's block loops count the same way. The scale
// must not be 0, because that case would divide by it.
int MapPixels(int32_t squares, int scale) {
    return scale > 0 ? squares * scale : static_cast<int>((squares + (-scale) - 1) / (-scale));
}

// Returns pixels per square when the longer side fits, and otherwise the negated block size,
// rounded up so that the result does not exceed `pixels`. For 320 pixels, 80 x 50 squares give 320
// / 80 = 4, while 1000 squares give -4. The result is never 0, as MapPixels requires.
int FitScale(int32_t width, int32_t height, int pixels) {
    const int32_t longer = std::max(width, height);
    if (longer <= pixels) return std::max(1, pixels / std::max<int32_t>(1, std::max(width, height * 8 / 5)));
    return -static_cast<int>((longer + pixels - 1) / pixels);
}

// The switch is abrupt: a map 1024 squares wide is drawn at 1 pixel per square, one of 1025 at
// scale -2 and so 513 pixels wide.
int DefaultPictureScale(int32_t width, int32_t height) {
    return std::max(width, height) <= kLargestPlainMap ? DefaultScale(width, height) : FitScale(width, height, kLargestPlainMap);
}

namespace {

int TextSize(int canvasWidth) { return canvasWidth >= 480 ? 2 : 1; }
int CaptionHeight(const std::string& caption, int size) {
    return caption.empty() ? 0 : kGlyphHeight * size + kMargin;
}

struct LegendEntry {
    enum Kind { kSwatch, kCity, kFirstCity, kMarkedCity, kSpawn, kKoth } kind;
    Rgb colour;
    std::string text;
};

// Lists what occurs in this world: terrain in the order of the rules, then codes without a rule,
// then the players, then the kinds of city and special squares found. Players are listed even when
// they own no city.
std::vector<LegendEntry> LegendEntries(const World& w, const Rules& rules) {
    std::vector<LegendEntry> entries;
    const std::set<uint16_t> present(w.codes.begin(), w.codes.end());
    std::set<uint16_t> listed;
    for (const TerrainRule& t : rules.terrain) {
        // A code that stands twice in the rules is listed once, with the colour and name of its
        // first rule.
        if (!present.count(t.code) || listed.count(t.code)) continue;
        listed.insert(t.code);
        entries.push_back({LegendEntry::kSwatch, t.colour, CodeName(t.code) + " " + t.name});
    }
    // The magenta is the colour DrawMap falls back to for a code without a rule, so the two must
    // be changed together.
    for (uint16_t c : present) {
        if (!listed.count(c)) entries.push_back({LegendEntry::kSwatch, Rgb{255, 0, 255}, CodeName(c) + " unknown code"});
    }
    for (size_t p = 0; p < w.players.size(); ++p) {
        entries.push_back({LegendEntry::kCity, PlayerColour(static_cast<int32_t>(p)),
                           "player " + std::to_string(p) + (w.players[p].excluded ? " (excluded)" : "")});
    }
    bool unowned = false, first = false, marked = false;
    for (const UnitRecord& u : w.units) {
        unowned |= u.owner < 0;
        first |= u.isFirstCity != 0;
        marked |= u.marked != 0;
    }
    if (unowned) entries.push_back({LegendEntry::kCity, kNoOwnerColour, "city without owner"});
    if (first) entries.push_back({LegendEntry::kFirstCity, PlayerColour(0), "first city"});
    if (marked) entries.push_back({LegendEntry::kMarkedCity, PlayerColour(0), "marked city"});
    if (!w.ctfSpawns.empty()) entries.push_back({LegendEntry::kSpawn, kSpawnColour, "spawn square"});
    if (!w.kothRegion.empty()) entries.push_back({LegendEntry::kKoth, kKothColour, "king-of-the-hill region"});
    return entries;
}

void DrawCity(Image& img, int left, int top, int s, const UnitRecord& u) {
    const Rgb colour = u.owner < 0 ? kNoOwnerColour : PlayerColour(u.owner);
    // Below 3 pixels there is no room for a box inside a dark outline. At exactly 3 the box is the
    // one middle pixel.
    if (s < 3) {
        img.Fill(left, top, s, s, colour);
        return;
    }
    // A city's box is set in from the square's edges; a first city's box
    // fills its square and is framed in white just outside it (cities never
    // stand on neighbouring squares, so the frame covers no other city).
    int inset = std::max(1, s / 6);
    if (u.isFirstCity) {
        // The frame reaches r + 1 pixels past the square. With kMargin at 8, r is at most 5, so a
        // first city on the map's edge stays within DrawWorld's margin. At 16 pixels per square r
        // is 2 and the dark backing is 22 pixels wide, with the ring painted over all but its
        // outermost pixel.
        const int r = std::clamp(s / 8, 1, kMargin - 3);
        img.Fill(left - r - 1, top - r - 1, s + 2 * r + 2, s + 2 * r + 2, kOutlineColour);
        img.Fill(left - r, top - r, s + 2 * r, s + 2 * r, kFirstCityRing);
        inset = 1;
    }
    // The outline is a box one pixel larger on each side, painted first and then covered. At s =
    // 12 an ordinary city has inset 2 and an 8-pixel box; a first city has inset 1 and a 10-pixel
    // box.
    const int bx = left + inset, by = top + inset, bs = std::max(1, s - 2 * inset);
    img.Fill(bx - 1, by - 1, bs + 2, bs + 2, kOutlineColour);
    img.Fill(bx, by, bs, bs, colour);
    if (u.marked && s >= 4) {
        const int d = std::max(1, bs / 3);
        img.Fill(bx + (bs - d) / 2, by + (bs - d) / 2, d, d, kMarkColour);
    }
}

// The sides are painted inside the square, s / 5 pixels thick, so a neighbouring square is left
// untouched. The flags choose the north, east, south and west sides.
void Outline(Image& img, int left, int top, int s, Rgb c, bool n, bool e, bool so, bool wv) {
    const int t = std::max(1, s / 5);
    if (n) img.Fill(left, top, s, t, c);
    if (so) img.Fill(left, top + s - t, s, t, c);
    if (wv) img.Fill(left, top, t, s, c);
    if (e) img.Fill(left + s - t, top, t, s, c);
}

// The commonest code of the block of squares [x0, x1) x [y0, y1); of codes
// equally common, the lowest.
uint16_t CommonestCode(const World& w, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    std::vector<std::pair<uint16_t, int32_t>> counts;  // few codes to a block: a short list beats a map
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const uint16_t c = w.At(x, y);
            auto it = std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
            if (it == counts.end()) counts.emplace_back(c, 1);
            else ++it->second;
        }
    }
    // Needs a block of at least one square. DrawMap ensures this by starting blocks inside the map
    // and cutting their far ends to it. If codes 5 and 7 both occur three times, 5 wins whichever
    // was met first, so the result does not depend on scan order.
    std::pair<uint16_t, int32_t> best = counts.front();
    for (const auto& e : counts)
        if (e.second > best.second || (e.second == best.second && e.first < best.first)) best = e;
    return best.first;
}

// A city as a marker of fixed size centred on pixel (cx, cy), for maps drawn
// with fewer pixels to a square than a city box needs.
void DrawCityMarker(Image& img, int cx, int cy, const UnitRecord& u) {
    const Rgb colour = u.owner < 0 ? kNoOwnerColour : PlayerColour(u.owner);
    // The sizes 9, 7, 5, 3 and 1 are odd and nested, so each layer is centred on the same pixel
    // and leaves a one-pixel rim of the layer beneath it.
    if (u.isFirstCity) {
        img.Fill(cx - 4, cy - 4, 9, 9, kOutlineColour);
        img.Fill(cx - 3, cy - 3, 7, 7, kFirstCityRing);
    }
    img.Fill(cx - 2, cy - 2, 5, 5, kOutlineColour);
    img.Fill(cx - 1, cy - 1, 3, 3, colour);
    if (u.marked) img.Set(cx, cy, kMarkColour);
}

// Draws the map, the region, the cities and the spawns at (ox, oy).
void DrawMap(Image& img, const World& w, const Rules& rules, int s, int ox, int oy) {
    const auto colourOf = [&](uint16_t code) {
        const TerrainRule* t = rules.FindTerrain(code);
        return t ? t->colour : Rgb{255, 0, 255};
    };
    if (s < 0) {
        // Each pixel a block of k x k squares in the block's commonest terrain.
        const int32_t k = -s;
        // With k = 4 and a width of 10, blocks start at columns 0, 4 and 8, and the last one is
        // cut to columns 8 and 9.
        for (int32_t by = 0; by * k < w.height; ++by)
            for (int32_t bx = 0; bx * k < w.width; ++bx)
                img.Set(ox + bx, oy + by,
                        colourOf(CommonestCode(w, bx * k, std::min(w.width, (bx + 1) * k), by * k,
                                               std::min(w.height, (by + 1) * k))));
    } else {
        for (int32_t y = 0; y < w.height; ++y)
            for (int32_t x = 0; x < w.width; ++x) img.Fill(ox + x * s, oy + y * s, s, s, colourOf(w.At(x, y)));
    }
    if (s < kMarkerScale) {
        // Fewer pixels to a square than a city box needs: the region's
        // squares in gold, cities and spawns as markers of a fixed size.
        const auto centre = [&](int32_t v) { return s < 0 ? v / -s : v * s + s / 2; };
        // At scale -4 square 10 falls in pixel 10 / 4 = 2; at scale 3 it starts at pixel 30 and
        // its centre is 31. A region square is thus one pixel in block mode and s x s otherwise.
        const int cell = s < 0 ? 1 : s;
        for (const SquareRecord& q : w.kothRegion)
            img.Fill(ox + (s < 0 ? q.x / -s : q.x * s), oy + (s < 0 ? q.y / -s : q.y * s), cell, cell, kKothColour);
        for (const SquareRecord& q : w.ctfSpawns) {
            const int cx = ox + centre(q.x), cy = oy + centre(q.y);
            img.Fill(cx - 2, cy - 2, 5, 5, kSpawnColour);
            img.Fill(cx - 1, cy - 1, 3, 3, kOutlineColour);
        }
        // Two passes, because markers are larger than their squares and can overlap: first cities
        // come last and stay on top. In this mode cities also cover spawn markers.
        for (const UnitRecord& u : w.units)
            if (!u.isFirstCity) DrawCityMarker(img, ox + centre(u.x), oy + centre(u.y), u);
        for (const UnitRecord& u : w.units)
            if (u.isFirstCity) DrawCityMarker(img, ox + centre(u.x), oy + centre(u.y), u);
        return;
    }
    // The region's outer edge: the sides of its squares that do not face
    // another square of the region.
    std::set<std::pair<int32_t, int32_t>> region;
    // The set drops repeated squares and makes the neighbour test below a simple lookup.
    for (const SquareRecord& q : w.kothRegion) region.insert({q.x, q.y});
    // On a wrapping axis -1 becomes the last column or row, for example (-1 + 80) % 80 = 79, so a
    // region that crosses the seam gets no line there. Without wrapping, a position off the map is
    // not in the set and the edge is drawn.
    const auto in = [&](int32_t x, int32_t y) {
        if (w.wrapX) x = (x + w.width) % w.width;
        if (w.wrapY) y = (y + w.height) % w.height;
        return region.count({x, y}) != 0;
    };
    for (const auto& [x, y] : region)
        Outline(img, ox + x * s, oy + y * s, s, kKothColour, !in(x, y - 1), !in(x + 1, y), !in(x, y + 1),
                !in(x - 1, y));
    // Cities in list order; a first city is drawn again last so that it
    // stays visible where two cities share a square.
    for (const UnitRecord& u : w.units) DrawCity(img, ox + u.x * s, oy + u.y * s, s, u);
    for (const UnitRecord& u : w.units)
        if (u.isFirstCity) DrawCity(img, ox + u.x * s, oy + u.y * s, s, u);
    // Drawn last, so a spawn's outline stays visible over a city on the same square.
    for (const SquareRecord& q : w.ctfSpawns) Outline(img, ox + q.x * s, oy + q.y * s, s, kSpawnColour, true, true, true, true);
}

// Height in pixels of the legend for `entries` laid out in `width` pixels.
struct LegendLayout {
    int columns = 1, rows = 0, columnWidth = 0, rowHeight = 0, size = 1;
    int Height() const { return rows * rowHeight; }
};

// Fits as many columns as the width allows, at least one, each wide enough for the box, the
// longest text and a gap. Rows round up: 7 entries in 3 columns take 3 rows. No entries means 0
// rows and a height of 0.
LegendLayout LayoutLegend(const std::vector<LegendEntry>& entries, int width, int size) {
    LegendLayout l;
    l.size = size;
    l.rowHeight = (kGlyphHeight + 5) * size;
    int longest = 0;
    for (const LegendEntry& e : entries) longest = std::max(longest, TextWidth(e.text, size));
    l.columnWidth = l.rowHeight + 4 * size + longest + 12 * size;
    l.columns = std::max(1, width / std::max(1, l.columnWidth));
    l.rows = static_cast<int>((entries.size() + static_cast<size_t>(l.columns) - 1) / static_cast<size_t>(l.columns));
    return l;
}

void DrawLegend(Image& img, const std::vector<LegendEntry>& entries, const LegendLayout& l, int ox, int oy) {
    const int box = kGlyphHeight * l.size + 2 * l.size;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries run down a column before starting the next: with 3 rows, entry 4 lands in column
        // 1, row 1. The layout must therefore come from the same entries.
        const int col = static_cast<int>(i) / std::max(1, l.rows);
        const int row = static_cast<int>(i) % std::max(1, l.rows);
        const int x = ox + col * l.columnWidth, y = oy + row * l.rowHeight;
        const LegendEntry& e = entries[i];
        UnitRecord sample{};
        sample.owner = e.colour == kNoOwnerColour ? -1 : 0;
        switch (e.kind) {
            case LegendEntry::kSwatch:
                img.Fill(x, y, box, box, kOutlineColour);
                img.Fill(x + 1, y + 1, box - 2, box - 2, e.colour);
                break;
            // An entry carries a colour, not a player number, so the sample is drawn as player 0
            // or ownerless and its box is then painted over in the entry's colour. The inset
            // repeats DrawCity's formula so that the outline survives.
            case LegendEntry::kCity: {
                img.Fill(x, y, box, box, Rgb{124, 178, 74});
                DrawCity(img, x, y, box, sample);
                const int inset = std::max(1, box / 6);
                img.Fill(x + inset, y + inset, box - 2 * inset, box - 2 * inset, e.colour);
                break;
            }
            // No ground is painted first, since a first city's frame covers the whole box and a
            // little beyond it.
            case LegendEntry::kFirstCity:
                sample.isFirstCity = 1;
                DrawCity(img, x, y, box, sample);
                break;
            case LegendEntry::kMarkedCity:
                img.Fill(x, y, box, box, Rgb{124, 178, 74});
                sample.marked = 1;
                DrawCity(img, x, y, box, sample);
                break;
            case LegendEntry::kSpawn:
            case LegendEntry::kKoth:
                img.Fill(x, y, box, box, Rgb{124, 178, 74});
                Outline(img, x, y, box, e.colour, true, true, true, true);
                break;
        }
        img.Text(x + box + 4 * l.size, y + l.size, e.text, l.size, kTextColour);
    }
}

}  // namespace

int MapLeft() { return kMargin; }
int MapTop(const std::string& caption, int scale) {
    (void)scale;
    // The 2 is the text size DrawWorld uses for the caption, and the two must agree or the caption
    // would run into the map or leave a gap.
    return kMargin + CaptionHeight(caption, 2);
}

Image DrawWorld(const World& w, const Rules& rules, int s, const std::string& caption, bool legend) {
    const int mapWidth = MapPixels(w.width, s), mapHeight = MapPixels(w.height, s);
    const std::vector<LegendEntry> entries = legend ? LegendEntries(w, rules) : std::vector<LegendEntry>{};
    int width = std::max(mapWidth + 2 * kMargin, legend ? 320 : 0);
    // The text size is chosen before a long caption widens the picture, so the caption does not
    // enlarge the legend's letters.
    const int size = TextSize(width);
    if (!caption.empty()) width = std::max(width, TextWidth(caption, 2) + 2 * kMargin);
    const LegendLayout layout = LayoutLegend(entries, width - 2 * kMargin, size);
    const int top = MapTop(caption, s);
    // For an 80 x 50 map at scale 10 without a caption, top is 8 and the legend starts at 8 + 500
    // + 8 = 516. Without legend entries that is also the picture's height.
    const int legendTop = top + mapHeight + kMargin;
    const int height = legendTop + (entries.empty() ? 0 : layout.Height() + kMargin);
    Image img(width, height, kBackground);
    if (!caption.empty()) img.Text(kMargin, kMargin, caption, 2, kTextColour);
    DrawMap(img, w, rules, s, MapLeft(), top);
    if (!entries.empty()) DrawLegend(img, entries, layout, kMargin, legendTop);
    return img;
}

// A 64-bit FNV-1a hash, fed with the low byte of each value first. List order counts, so the same
// cities in another order give another digest. City size and entryId are left out because the
// drawing code does not use them.
uint64_t WorldDigest(const World& w) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&](uint64_t v, int bytes = 8) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint64_t>(w.width));
    mix(static_cast<uint64_t>(w.height));
    for (uint16_t c : w.codes) mix(c, 2);
    for (const UnitRecord& u : w.units) {
        mix(static_cast<uint64_t>(static_cast<uint32_t>(u.x)) << 32 | static_cast<uint32_t>(u.y));
        // The cast to uint32_t keeps an owner of -1 from spreading ones over the top bits.
        mix(static_cast<uint64_t>(static_cast<uint32_t>(u.owner)) << 16 | u.isFirstCity << 8 | u.marked);
    }
    // Bit 63 marks a spawn and bit 62 a region square, so the same position in one list or the
    // other hashes differently.
    for (const SquareRecord& q : w.ctfSpawns) mix(static_cast<uint64_t>(q.x) << 32 | q.y | 1ull << 63);
    for (const SquareRecord& q : w.kothRegion) mix(static_cast<uint64_t>(q.x) << 32 | q.y | 1ull << 62);
    return h;
}

void ContactSheet::Add(const std::string& label, const World& w, const Rules& rules) {
    ++steps_;
    // Blank worlds are skipped only until there is a first frame. Any city is enough to start the
    // sheet; otherwise the codes are searched for land.
    if (frames_.empty()) {
        bool shows = !w.units.empty();
        for (size_t i = 0; i < w.codes.size() && !shows; ++i) shows = rules.IsLand(w.codes[i]);
        if (!shows) {
            ++skipped_;
            return;
        }
    }
    const uint64_t digest = WorldDigest(w);
    // Compared with the latest frame only, so a world that returns to an earlier look gets a frame
    // of its own. Steps "a" and "b" with the same picture end up captioned "after a to b".
    if (!frames_.empty() && frames_.back().digest == digest) {
        Frame& f = frames_.back();
        f.last = label;
        f.caption = "after " + f.first + " to " + f.last;
        return;
    }
    AddFrame("after " + label, w, rules);
    frames_.back().first = label;
}

// Keeps the drawn thumbnail and not the world. An 80 x 50 map is drawn at 4 pixels per square, 320
// x 200, which is below kMarkerScale and so uses markers. There is no margin, so markers at the
// edge are clipped.
void ContactSheet::AddFrame(const std::string& caption, const World& w, const Rules& rules) {
    const int s = FitScale(w.width, w.height, 320);
    Frame f{caption, "", "", WorldDigest(w), Image(MapPixels(w.width, s), MapPixels(w.height, s), kBackground)};
    DrawMap(f.thumb, w, rules, s, 0, 0);
    frames_.push_back(std::move(f));
}

Image ContactSheet::Draw(const World& last, const Rules& rules, int perRow) const {
    if (frames_.empty()) return Image(1, 1, kBackground);
    // Cells as wide as the widest frame; a longer caption is cut to fit.
    int cellW = 160, cellH = 0;
    for (const Frame& f : frames_) {
        cellW = std::max(cellW, f.thumb.width);
        cellH = std::max(cellH, f.thumb.height + kGlyphHeight + 4);
    }
    const auto fitted = [&](std::string caption) {
        const std::vector<char32_t> all = CodePoints(caption);
        const size_t fits = static_cast<size_t>((cellW + 1) / kGlyphAdvance);
        if (all.size() <= fits) return caption;
        // Leaves room for the three dots: if 20 characters fit, 17 are kept. Characters beyond
        // ASCII become '?', since a single char cannot hold them.
        std::string cut;
        for (size_t i = 0; i + 3 < fits; ++i) cut += all[i] < 0x80 ? static_cast<char>(all[i]) : '?';
        return cut + "...";
    };
    // No more columns than frames, and at least one even if perRow is 0 or less. Five frames at 4
    // to a row make 4 columns and 2 rows.
    const int columns = std::clamp<int>(static_cast<int>(frames_.size()), 1, std::max(1, perRow));
    const int rows = (static_cast<int>(frames_.size()) + columns - 1) / columns;
    const int width = kMargin + columns * (cellW + kMargin);
    const std::vector<LegendEntry> entries = LegendEntries(last, rules);
    const LegendLayout layout = LayoutLegend(entries, width - 2 * kMargin, 1);
    const int legendTop = kMargin + rows * (cellH + kMargin);
    Image sheet(width, legendTop + layout.Height() + kMargin, kBackground);
    for (size_t i = 0; i < frames_.size(); ++i) {
        // Frames run along the rows, unlike the legend's entries: with 4 columns, frame 5 stands
        // in column 1, row 1.
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = kMargin + col * (cellW + kMargin), y = kMargin + row * (cellH + kMargin);
        sheet.Text(x, y, fitted(frames_[i].caption), 1, kTextColour);
        sheet.Paste(frames_[i].thumb, x, y + kGlyphHeight + 4);
    }
    DrawLegend(sheet, entries, layout, kMargin, legendTop);
    return sheet;
}

}  // namespace tarnvale::tool
