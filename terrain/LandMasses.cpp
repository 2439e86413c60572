// Land masses: budget, count, apportioning and filling.
//
// The land share of the map becomes a budget of squares. The fragmentation
// decides how many land masses share it: few large ones at 0, very many small
// ones at 100. Every square of the budget goes to a land mass drawn uniformly.
//
// Each land mass is then grown from a random centre that wanders over the map.
// At every position of the centre a 5 x 5 block starting at the centre is
// tried square by square (row by row or column by column, by a coin flip);
// each block square becomes land with a chance that falls with fragmentation,
// and every new land square turns the sea of its 5 x 5 neighbourhood into
// coast (the outer ring only partly). Then the centre moves by up to four
// squares along each axis. A walk gives up after finding its centre on land 50
// times; a land mass gives up after 50 such walks. Everything here wraps both
// ways, whatever the map's own wrapping: a coordinate is taken modulo the
// map's size, so even maps 1 or 2 squares wide are never left.
//
// Speed: these two stages draw most of a map's random numbers, so their loops
// draw through a WordStream (between progress reports) and do little else.
// The filling works on two bits per square (land, and coast written) instead
// of the host's 16-bit codes, and writes the host's map once at its end. The
// coast of a new land square takes its draws without a branch per neighbour:
// the stream looks ahead at the 24 words the neighbours could draw, and each
// neighbour that is not land takes the next of them. A block first finds its
// squares that are not land yet and visits only those. The land-mass count,
// which is fixed while the budget is apportioned, is reduced with a
// precomputed reciprocal.
#include "terrain/LandMasses.h"

#include <cmath>

#include "grid/RandomSource.h"

namespace tarnvale {

namespace {

// Filling constants.
constexpr int32_t kBlockSide = 5;           // block squares from (cx, cy) to (cx + 4, cy + 4)
constexpr int32_t kCoastRadius = 2;         // a new land square's 5 x 5 neighbourhood becomes coast
constexpr int32_t kCoastSide = 2 * kCoastRadius + 1;
constexpr int kCoastDraws = kCoastSide * kCoastSide - 1;  // neighbours that may draw: 24
constexpr uint32_t kCentreStepSizes = 5;    // the centre moves 0..4 squares per axis
constexpr int32_t kHitsPerAttempt = 50;     // centre found on land this often ends a walk
constexpr int32_t kAttemptsPerMass = 50;    // walks before a land mass is left unfinished
constexpr int32_t kProgressSteps = 1000;    // about this many progress values per stage
constexpr int32_t kSmallMap = 5;            // below this many squares across, one step can wrap twice

// Brings v into 0 .. size - 1 by whole sizes (for the maps smaller than the
// 5 x 5 block, where v can lie more than one size off the map).
inline int32_t WrapInto(int64_t v, int32_t size) {
    while (v < 0) v += size;
    while (v >= size) v -= size;
    return static_cast<int32_t>(v);
}

// c + d brought into the map, for 0 <= c < size and |d| <= 4. In unsigned
// arithmetic, so that no sum can overflow; one size is enough from 5 squares
// across, and the few smaller maps go through WrapInto.
inline int32_t WrapStep(int32_t c, int32_t d, int32_t size) {
    uint32_t v = static_cast<uint32_t>(c) + static_cast<uint32_t>(d);
    if (v >= static_cast<uint32_t>(size)) {
        if (size < kSmallMap) return WrapInto(int64_t{c} + d, size);
        v = d < 0 ? v + static_cast<uint32_t>(size) : v - static_cast<uint32_t>(size);
    }
    return static_cast<int32_t>(v);
}

// Sign then size of one axis of the centre's step: -4 .. +4.
inline int32_t DrawCentreStep(WordStream& words) {
    const bool positive = (words.NextWord() & 1u) != 0;  // Random(2) != 0
    const int32_t size = static_cast<int32_t>(words.Random(kCentreStepSizes));
    return positive ? size : -size;
}

// Bit tables of five-square runs (a column of a block or of a coast, bit j
// for its j-th square).
struct FiveBitTables {
    uint8_t count[32];        // squares set
    uint8_t before[32][5];    // squares set before square j
    uint32_t spread[32];      // bit j moved to bit 5 j (a column made a row of a 5 x 5 mask)
    constexpr FiveBitTables() : count(), before(), spread() {
        for (int m = 0; m < 32; ++m) {
            int n = 0;
            for (int j = 0; j < 5; ++j) {
                before[m][j] = static_cast<uint8_t>(n);
                if ((m >> j) & 1) {
                    ++n;
                    spread[m] |= uint32_t{1} << (5 * j);
                }
            }
            count[m] = static_cast<uint8_t>(n);
        }
    }
};
constexpr FiveBitTables kFive{};

// The map while land masses are filled: which squares are land and which
// the filling has made coast, one bit each, column by column (square (x, y)
// is bit y % 8 of byte x * stride + y / 8), with a spare byte after every
// column so that any five rows can be read as two bytes. A sixteenth of the
// host's codes, so that the wandering centres and their first blocks find the
// map in the caches. Filled from the host's map at the start (land where it
// holds `C`) and written back once at the end: land as `C`, coast as `s`,
// every other square untouched.
class FillPlanes {
public:
    explicit FillPlanes(const MapView& map)
        : stride_(static_cast<size_t>(map.height) / 8 + 2),
          land_(stride_ * static_cast<size_t>(map.width), 0),
          coast_(stride_ * static_cast<size_t>(map.width), 0) {
        for (int32_t x = 0; x < map.width; ++x) {
            const TerrainCode* column = map.grid[x];
            uint8_t* bits = land_.data() + Column(x);
            for (int32_t y0 = 0; y0 < map.height; y0 += 8) {
                const int32_t rows = map.height - y0 < 8 ? map.height - y0 : 8;
                uint32_t byte = 0;
                for (int32_t j = 0; j < rows; ++j) byte |= (column[y0 + j] == code::kLand ? 1u : 0u) << j;
                bits[y0 >> 3] = static_cast<uint8_t>(byte);
            }
        }
    }

    bool Land(int32_t x, int32_t y) const { return (land_[Column(x) + (y >> 3)] >> (y & 7)) & 1u; }
    void SetLand(int32_t x, int32_t y) { land_[Column(x) + (y >> 3)] |= static_cast<uint8_t>(1u << (y & 7)); }
    void SetCoast(int32_t x, int32_t y) { coast_[Column(x) + (y >> 3)] |= static_cast<uint8_t>(1u << (y & 7)); }

    // The offset of column x in the planes.
    size_t Column(int32_t x) const { return static_cast<size_t>(x) * stride_; }

    // Land bits of rows y0 .. y0 + 4 of the column at offset `column` (bit j:
    // row y0 + j); those rows must lie on the map.
    uint32_t LandRows(size_t column, int32_t y0) const {
        const uint8_t* p = land_.data() + column + (y0 >> 3);
        return ((p[0] | static_cast<uint32_t>(p[1]) << 8) >> (y0 & 7)) & 0x1Fu;
    }
    // Marks rows y0 + j of the column at offset `column` as coast for the set
    // bits j of `rows`.
    void SetCoastRows(size_t column, int32_t y0, uint32_t rows) {
        uint8_t* p = coast_.data() + column + (y0 >> 3);
        const uint32_t shifted = rows << (y0 & 7);
        p[0] = static_cast<uint8_t>(p[0] | shifted);
        p[1] = static_cast<uint8_t>(p[1] | shifted >> 8);
    }

    void WriteBack(const MapView& map) const {
        for (int32_t x = 0; x < map.width; ++x) {
            TerrainCode* column = map.grid[x];
            const uint8_t* land = land_.data() + Column(x);
            const uint8_t* coast = coast_.data() + Column(x);
            for (int32_t y0 = 0; y0 < map.height; y0 += 8) {
                const uint32_t l = land[y0 >> 3];
                const uint32_t c = coast[y0 >> 3] & ~l;
                if ((l | c) == 0) continue;
                const int32_t rows = map.height - y0 < 8 ? map.height - y0 : 8;
                for (int32_t j = 0; j < rows; ++j) {
                    if ((l >> j) & 1u) column[y0 + j] = code::kLand;
                    else if ((c >> j) & 1u) column[y0 + j] = code::kCoast;
                }
            }
        }
    }

private:
    size_t stride_;              // bytes per column: height / 8 + 2
    std::vector<uint8_t> land_;  // bit set: the square is land
    std::vector<uint8_t> coast_; // bit set: the filling wrote coast there
};

// The working values of one land mass's growth.
struct Growth {
    FillPlanes& map;
    int32_t width;
    int32_t height;
    ChanceBelow place;       // a block square becomes land: Random(100) < 100 - fragmentation / 4
    ChanceBelow keepOuter;   // an outer-ring neighbour stays sea: Random(100) < fragmentation / 2 + 45
    int32_t remaining;       // squares of the budget still to place
    int32_t landSquares;     // squares written as land so far, all land masses
};

// The coast around the new land square (px, py): the 24 squares around it,
// column by column from px - 2, each column from row py - 2, wrapped both
// ways. A neighbour that is land draws nothing; any other draws
// r = Random(100) and becomes coast unless it lies on the outer ring and r is
// below the keeping bound. No draw depends on a branch: the stream looks
// ahead at the 24 words the neighbours could draw, and each neighbour that is
// not land reads the word at the count of such neighbours before it; that
// count is then taken from the stream. Land does not change during a coast,
// and marking a square as coast twice is marking it once, so even where the
// neighbourhood wraps onto itself every neighbour sees what the literal rule
// would show it.
inline void CoastAround(Growth& g, int32_t px, int32_t py, WordStream& words) {
    WordStream& w = words;
    w.Reserve(kCoastDraws);
    int32_t xs[kCoastSide];
    if (px >= kCoastRadius && px < g.width - kCoastRadius) {
        for (int i = 0; i < kCoastSide; ++i) xs[i] = px - kCoastRadius + i;
    } else {
        for (int i = 0; i < kCoastSide; ++i) xs[i] = WrapStep(px, i - kCoastRadius, g.width);
    }
    const bool direct = py >= kCoastRadius && py < g.height - kCoastRadius;  // rows py - 2 .. py + 2 on the map
    const int32_t y0 = py - kCoastRadius;
    int32_t ys[kCoastSide];
    if (!direct) {
        for (int j = 0; j < kCoastSide; ++j) ys[j] = WrapStep(py, j - kCoastRadius, g.height);
    }
    int base = 0;  // words taken by the columns before
#pragma GCC unroll 5
    for (int i = 0; i < kCoastSide; ++i) {
        const size_t column = g.map.Column(xs[i]);
        uint32_t land;
        if (direct) {
            land = g.map.LandRows(column, y0);
        } else {
            land = 0;
            for (int j = 0; j < kCoastSide; ++j) land |= (g.map.Land(xs[i], ys[j]) ? 1u : 0u) << j;
        }
        const uint32_t sea = ~land & 0x1Fu;
        uint32_t keep = 0;
        if (i == 0 || i == kCoastSide - 1) {
#pragma GCC unroll 5
            for (int j = 0; j < kCoastSide; ++j) {
                keep |= (g.keepOuter.Test(w.Peek(base + kFive.before[sea][j])) ? 1u : 0u) << j;
            }
        } else {
            keep = (g.keepOuter.Test(w.Peek(base)) ? 1u : 0u) |
                   (g.keepOuter.Test(w.Peek(base + kFive.before[sea][4])) ? 1u : 0u) << 4;
        }
        const uint32_t toCoast = sea & ~keep;
        if (direct) {
            g.map.SetCoastRows(column, y0, toCoast);
        } else {
            for (int j = 0; j < kCoastSide; ++j) {
                if ((toCoast >> j) & 1u) g.map.SetCoast(xs[i], ys[j]);
            }
        }
        base += kFive.count[sea];
    }
    w.Skip(base);
}

// Block square k (0 .. 24, in the order the block is tried) of the block at
// xs, ys: (xs[k / 5], ys[k % 5]) when scanned column by column, else
// (xs[k % 5], ys[k / 5]).
template <bool kByColumn>
inline void BlockSquare(int k, const int32_t* xs, const int32_t* ys, int32_t& px, int32_t& py) {
    const int outer = k / kBlockSide;
    const int inner = k - outer * kBlockSide;
    px = kByColumn ? xs[outer] : xs[inner];
    py = kByColumn ? ys[inner] : ys[outer];
}

// One block at the centre (cx, cy), literally: block square (a, b) is
// (cx + a, cy + b) when kByColumn, else (cx + b, cy + a), a outer and b
// inner; each draws while squares remain to be placed. For maps smaller than
// the block, where its squares can repeat.
template <bool kByColumn>
inline void PlaceBlockLiteral(Growth& g, const int32_t* xs, const int32_t* ys, WordStream& words) {
    for (int k = 0; k < kBlockSide * kBlockSide; ++k) {
        if (g.remaining == 0) return;  // the rest of the block draws nothing
        const bool place = g.place.Test(words.NextWord());  // Random(100) below the chance
        int32_t px, py;
        BlockSquare<kByColumn>(k, xs, ys, px, py);
        if (!place || g.map.Land(px, py)) continue;
        g.map.SetLand(px, py);
        ++g.landSquares;
        CoastAround(g, px, py, words);
        --g.remaining;
    }
}

// The same block on a map of at least 5 x 5 squares, where its 25 squares are
// distinct. A square that is land already only takes its draw, and no square
// of the block becomes land but by its own placement (coasts change no land),
// so the squares that can become land are known before the first draw: the
// loop visits only those and skips the words of the others.
template <bool kByColumn>
inline void PlaceBlock(Growth& g, int32_t cy, const int32_t* xs, const int32_t* ys, WordStream& words) {
    constexpr int kSquares = kBlockSide * kBlockSide;
    // open: bit k set when block square k is not land (k in the block's order).
    uint32_t open = 0;
    const bool direct = cy + kBlockSide <= g.height;  // rows cy .. cy + 4 on the map
    for (int i = 0; i < kBlockSide; ++i) {
        uint32_t land;  // bit j: square (xs[i], ys[j]) is land
        if (direct) {
            land = g.map.LandRows(g.map.Column(xs[i]), cy);
        } else {
            land = 0;
            for (int j = 0; j < kBlockSide; ++j) land |= (g.map.Land(xs[i], ys[j]) ? 1u : 0u) << j;
        }
        const uint32_t notLand = ~land & 0x1Fu;
        open |= kByColumn ? notLand << (kBlockSide * i) : kFive.spread[notLand] << i;
    }
    words.Reserve(kSquares);
    int next = 0;  // the block square whose word is the stream's next
    while (open != 0) {
        const int k = __builtin_ctz(open);
        open &= open - 1;
        words.Skip(k - next);  // land squares: their draws decide nothing
        next = k + 1;
        if (!g.place.Test(words.NextWord())) continue;
        int32_t px, py;
        BlockSquare<kByColumn>(k, xs, ys, px, py);
        g.map.SetLand(px, py);
        ++g.landSquares;
        CoastAround(g, px, py, words);
        if (--g.remaining == 0) return;  // the rest of the block draws nothing
        words.Reserve(kSquares - next);
    }
    words.Skip(kSquares - next);
}

// The block of the centre (cx, cy), scanned by column or by row.
inline void Block(Growth& g, int32_t cx, int32_t cy, bool byColumn, WordStream& words) {
    int32_t xs[kBlockSide];
    int32_t ys[kBlockSide];
    for (int i = 0; i < kBlockSide; ++i) {
        xs[i] = WrapStep(cx, i, g.width);
        ys[i] = WrapStep(cy, i, g.height);
    }
    if (g.width < kBlockSide || g.height < kBlockSide) {
        if (byColumn) PlaceBlockLiteral<true>(g, xs, ys, words);
        else PlaceBlockLiteral<false>(g, xs, ys, words);
    } else {
        if (byColumn) PlaceBlock<true>(g, cy, xs, ys, words);
        else PlaceBlock<false>(g, cy, xs, ys, words);
    }
}

}  // namespace

int32_t LandBudget(int32_t width, int32_t height, int32_t landPercent) {
    const int64_t area = static_cast<int64_t>(width) * height;
    return static_cast<int32_t>(area * landPercent / 100);
}

int32_t LandMassCount(int32_t width, int32_t height, int32_t fragmentation) {
    const double v = fragmentation;
    const double t = static_cast<double>(static_cast<int64_t>(width) * height);
    const double t4 = std::sqrt(std::sqrt(t));  // fourth root of the area
    const double t8 = std::sqrt(t4);            // eighth root of the area
    const double a = std::sqrt(11.0 - v / 10.0) + t8 - 1.0;
    const double b = (1.0 + t4) - t4 * std::sqrt(v) / 10.0;
    return static_cast<int32_t>((t / (a * b)) * (v / 100.0)) + 3;
}

int32_t ProgressInterval(int32_t landBudget) {
    const int32_t interval = landBudget / kProgressSteps;
    return interval == 0 ? 1 : interval;
}

void ApportionLand(int32_t landBudget, int32_t progressInterval, std::vector<int32_t>& massBudget,
                   const Progress& progress) {
    RandomSource& rng = LibraryRandom();
    const FixedRange count(static_cast<uint32_t>(massBudget.size()));
    int32_t* budget = massBudget.data();
    int32_t counter = 0;
    // A progress value before every progressInterval-th square, then that
    // many squares (or what is left) drawn in one stream.
    for (int32_t i = 0; i < landBudget;) {
        progress.Value(counter++);
        const int32_t run = landBudget - i < progressInterval ? landBudget - i : progressInterval;
        WordStream words(rng);
        for (int32_t k = 0; k < run; ++k) ++budget[words.Random(count)];
        i += run;
    }
}

int32_t FillLandMasses(const MapView& map, const std::vector<int32_t>& massBudget, int32_t fragmentation,
                       int32_t progressInterval, const Progress& progress) {
    RandomSource& rng = LibraryRandom();
    FillPlanes planes(map);
    Growth g{planes,
             map.width,
             map.height,
             ChanceBelow(100, 100 - fragmentation / 4),
             ChanceBelow(100, fragmentation / 2 + 45),
             0,
             0};
    const FixedRange widthRange(static_cast<uint32_t>(map.width));
    const FixedRange heightRange(static_cast<uint32_t>(map.height));

    int32_t counter = 0;
    const int32_t massCount = static_cast<int32_t>(massBudget.size());
    int32_t untilReport = 0;  // land masses before the next progress value
    for (int32_t k = 0; k < massCount; ++k) {
        g.remaining = massBudget[static_cast<size_t>(k)];
        int32_t cx = static_cast<int32_t>(rng.Random(widthRange));
        int32_t cy = static_cast<int32_t>(rng.Random(heightRange));
        if (untilReport == 0) {  // k is a multiple of progressInterval
            progress.Value(counter++);
            untilReport = progressInterval;
        }
        --untilReport;

        WordStream words(rng);
        for (int32_t attempts = 0; attempts < kAttemptsPerMass && g.remaining > 0; ++attempts) {
            int32_t hits = 0;
            // Bound: at each position the centre is either plain land (a hit;
            // 50 per walk, 50 walks per land mass) or, while squares are left
            // to place, the block's first square, which becomes land with a
            // chance of at least 75 % (the fragmentation is within 0..100).
            // Land is never taken back here, so placements are at most one
            // per square, and a walk cannot go on without either.
            while (hits < kHitsPerAttempt) {
                hits += g.map.Land(cx, cy) ? 1 : 0;
                const bool byColumn = (words.NextWord() & 1u) != 0;  // Random(2) != 0
                Block(g, cx, cy, byColumn, words);
                const int32_t stepX = DrawCentreStep(words);
                const int32_t stepY = DrawCentreStep(words);
                cx = WrapStep(cx, stepX, g.width);
                cy = WrapStep(cy, stepY, g.height);
                if (g.remaining == 0) break;
            }
        }
    }
    planes.WriteBack(map);
    return g.landSquares;
}

}  // namespace tarnvale
