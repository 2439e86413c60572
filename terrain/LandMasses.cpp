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
// The coast of a new land square is written without a branch per neighbour:
// the stream looks ahead at the 24 words the neighbours could draw, each
// neighbour that is not land takes the next of them, and the ones that are
// land are rewritten with their own code. The land-mass count, which is fixed
// while the budget is apportioned, is reduced with a precomputed reciprocal.
#include "terrain/LandMasses.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The coast of the new land square whose neighbours in column px - 2 + i
// (wrapped) are column[i][row(j)], j for the rows py - 2 .. py + 2: column by
// column, each column from the smallest row, skipping the square itself.
// A neighbour that is land keeps its code and draws nothing; any other draws
// r = Random(100) and becomes coast unless it lies on the outer ring and r is
// below the keeping bound (keepOuter). The neighbours' draws are the next
// words of the stream in this order, so each neighbour reads the word at the
// count of non-land neighbours before it; the count is then taken from the
// stream. Every neighbour is read and written in the literal order, so this
// form is right on any map, also where the neighbourhood wraps onto itself.
template <typename Row>
inline void WriteCoast(TerrainCode* const column[kCoastSide], Row row, WordStream& words,
                       const ChanceBelow& keepOuter) {
    words.Reserve(kCoastDraws);
    int taken = 0;
#pragma GCC unroll 5
    for (int i = 0; i < kCoastSide; ++i) {
#pragma GCC unroll 5
        for (int j = 0; j < kCoastSide; ++j) {
            if (i == kCoastRadius && j == kCoastRadius) continue;
            TerrainCode& near = column[i][row(j)];
            const uint32_t c = near;
            const uint32_t sea = c != code::kLand ? 1u : 0u;
            const bool outer = i == 0 || i == kCoastSide - 1 || j == 0 || j == kCoastSide - 1;
            uint32_t keep = 0;
            if (outer) keep = keepOuter.Test(words.Peek(taken)) ? 1u : 0u;
            // Bit arithmetic rather than a branch: whether a neighbour is sea
            // and what it draws are random, so a branch would miss often.
            const uint32_t toCoast = 0u - (sea & (keep ^ 1u));  // all ones: write the coast code
            near = static_cast<TerrainCode>(c ^ ((c ^ code::kCoast) & toCoast));
            taken += static_cast<int>(sea);
        }
    }
    words.Skip(taken);
}

#if defined(__SSE2__)
// The same coast four columns' worth at a time, where the five columns are
// distinct and rows py - 2 .. py + 5 lie on the map: each column's five codes
// are loaded as one vector (with three more rows that are written back
// unchanged), its squares that are not land become a 5-bit mask, and the
// word of each outer-ring neighbour is found from the count of masked
// squares before it. column[i] points at row py - 2 of its column.
inline void WriteCoastVector(TerrainCode* const column[kCoastSide], WordStream& words, const ChanceBelow& keepOuter) {
    words.Reserve(kCoastDraws);
    const __m128i land = _mm_set1_epi16(static_cast<short>(code::kLand));
    const __m128i coast = _mm_set1_epi16(static_cast<short>(code::kCoast));
    __m128i codes[kCoastSide];
    for (int i = 0; i < kCoastSide; ++i) codes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column[i]));
    // Land lanes as bytes: columns 0 and 1, 2 and 3, 4.
    const uint32_t land01 = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(codes[0], land), _mm_cmpeq_epi16(codes[1], land))));
    const uint32_t land23 = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(codes[2], land), _mm_cmpeq_epi16(codes[3], land))));
    const __m128i eq4 = _mm_cmpeq_epi16(codes[4], land);
    const uint32_t land4 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(eq4, eq4)));
    const uint32_t sea[kCoastSide] = {~land01 & 0x1F, ~(land01 >> 8) & 0x1F, ~land23 & 0x1F,
                                      ~(land23 >> 8) & 0x1F, ~land4 & 0x1F};
    int base = 0;  // words taken by the columns before
#pragma GCC unroll 5
    for (int i = 0; i < kCoastSide; ++i) {
        const uint32_t s = sea[i];
        uint32_t keep = 0;
        if (i == 0 || i == kCoastSide - 1) {
#pragma GCC unroll 5
            for (int j = 0; j < kCoastSide; ++j) {
                keep |= (keepOuter.Test(words.Peek(base + kFive.before[s][j])) ? 1u : 0u) << j;
            }
        } else {
            keep = (keepOuter.Test(words.Peek(base)) ? 1u : 0u) |
                   (keepOuter.Test(words.Peek(base + kFive.before[s][4])) ? 1u : 0u) << 4;
        }
        const uint32_t toCoast = s & ~keep;
        // Lane j of the mask all ones where bit j of toCoast is set (never
        // in lanes 5 .. 7, whose bits toCoast does not have).
        const __m128i bits = _mm_set_epi16(128, 64, 32, 16, 8, 4, 2, 1);
        const __m128i lanes =
            _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(toCoast)), bits), bits);
        const __m128i v = codes[i];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column[i]),
                         _mm_xor_si128(v, _mm_and_si128(_mm_xor_si128(v, coast), lanes)));
        base += kFive.count[s];
    }
    words.Skip(base);
}
#endif

// The coast around a new land square (px, py), wrapped both ways.
inline void CoastAround(TerrainGrid grid, int32_t px, int32_t py, int32_t width, int32_t height,
                        WordStream& words, const ChanceBelow& keepOuter) {
    TerrainCode* column[kCoastSide];
    if (px >= kCoastRadius && px < width - kCoastRadius) {
        for (int i = 0; i < kCoastSide; ++i) column[i] = grid[px - kCoastRadius + i];
    } else {
        for (int i = 0; i < kCoastSide; ++i) column[i] = grid[WrapStep(px, i - kCoastRadius, width)];
    }
    if (py >= kCoastRadius && py < height - kCoastRadius) {
        // Rows py - 2 .. py + 2 lie on the map: fixed offsets from py.
        for (TerrainCode*& c : column) c += py - kCoastRadius;
#if defined(__SSE2__)
        if (width >= kCoastSide && py + 2 * kCoastRadius + 1 < height) {
            WriteCoastVector(column, words, keepOuter);
            return;
        }
#endif
        WriteCoast(column, [](int j) { return j; }, words, keepOuter);
        return;
    }
    int32_t rows[kCoastSide];
    for (int j = 0; j < kCoastSide; ++j) rows[j] = WrapStep(py, j - kCoastRadius, height);
    WriteCoast(column, [&rows](int j) { return rows[j]; }, words, keepOuter);
}

// The working values of one land mass's growth.
struct Growth {
    TerrainGrid grid;
    int32_t width;
    int32_t height;
    ChanceBelow place;       // a block square becomes land: Random(100) < 100 - fragmentation / 4
    ChanceBelow keepOuter;   // an outer-ring neighbour stays sea: Random(100) < fragmentation / 2 + 45
    int32_t remaining;       // squares of the budget still to place
    int32_t landSquares;     // squares written as land so far, all land masses
};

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
        TerrainCode& square = g.grid[px][py];
        if (!place || square == code::kLand) continue;
        square = code::kLand;
        ++g.landSquares;
        CoastAround(g.grid, px, py, g.width, g.height, words, g.keepOuter);
        --g.remaining;
    }
}

// The same block on a map of at least 5 x 5 squares, where its 25 squares are
// distinct. A square that is land already only takes its draw, and no square
// of the block becomes land but by its own placement (coasts write only sea),
// so the squares that can become land are known before the first draw: the
// loop visits only those and skips the words of the others.
template <bool kByColumn>
inline void PlaceBlock(Growth& g, const int32_t* xs, const int32_t* ys, WordStream& words) {
    constexpr int kSquares = kBlockSide * kBlockSide;
    // open: bit k set when block square k is not land (k in the block's order).
    uint32_t open = 0;
    for (int i = 0; i < kBlockSide; ++i) {
        const TerrainCode* column = g.grid[xs[i]];
        uint32_t notLand = 0;  // bit j: square (xs[i], ys[j]) is not land
        for (int j = 0; j < kBlockSide; ++j) notLand |= (column[ys[j]] != code::kLand ? 1u : 0u) << j;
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
        g.grid[px][py] = code::kLand;
        ++g.landSquares;
        CoastAround(g.grid, px, py, g.width, g.height, words, g.keepOuter);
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
        if (byColumn) PlaceBlock<true>(g, xs, ys, words);
        else PlaceBlock<false>(g, xs, ys, words);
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
    Growth g{map.grid,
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
            while (hits < kHitsPerAttempt) {
                hits += g.grid[cx][cy] == code::kLand ? 1 : 0;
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
    return g.landSquares;
}

}  // namespace tarnvale
