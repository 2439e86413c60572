// Clumps of `f` on plain land.
//
// The amount grows with wetness and shrinks as the temperature moves away
// from 50. Each walk starts on a random square; as long as it stands on plain
// land `C` it writes `f` there and steps in a random one of the eight
// directions, wrapping where the map wraps. It ends on the first square that is
// not plain land, at an edge that does not wrap, or when the amount is used up.
// After 20000 walks that wrote nothing the pass gives up; a negative amount
// writes nothing, so it makes those 20000 walks and ends.
//
// Speed: most walks find no plain land on their first square and end there,
// having drawn just their two start words, so the pass is mostly a series of
// reads of random squares, each waiting for memory on a large map. The words
// the coming walks will start on are known ahead, whichever word the next
// walk starts on: before each start, the square on which a walk starting at
// each of the next words would begin is requested from memory (a hint that
// reads and writes nothing).
#include "terrain/Clumps.h"

#include <cmath>

#include "grid/MapLocation.h"
#include "grid/RandomSource.h"
#include "terrain/Stepping.h"

namespace tarnvale {

namespace {

constexpr int32_t kMaxFailures = 20000;  // walks writing nothing before the pass gives up
constexpr int kStartsAhead = 24;         // words ahead at which a walk's start square is requested
static_assert(kStartsAhead < RandomSource::kLookahead, "a stream looks ahead at most kLookahead words");

// Draws through a WordStream, counting the words drawn.
class CountedWords {
public:
    explicit CountedWords(WordStream& words) : words_(words) {}

    inline uint32_t Random(uint32_t n) {
        drawn_ += n != 0 ? 1u : 0u;
        return words_.Random(n);
    }
    inline uint32_t Random(const FixedRange& range) {
        drawn_ += range.n() != 0 ? 1u : 0u;
        return words_.Random(range);
    }
    inline void Reserve(int count) { words_.Reserve(count); }
    inline uint32_t Peek(int ahead) const { return words_.Peek(ahead); }
    uint64_t drawn() const { return drawn_; }

private:
    WordStream& words_;
    uint64_t drawn_ = 0;  // words drawn through this object
};

// Requests from memory the start squares of walks that would start at the
// words ahead: a walk starting at word i begins on (Random(width) of word i,
// Random(height) of word i + 1).
class StartRequests {
public:
    StartRequests(const MapView& map, const FixedRange& columns, const FixedRange& rows)
        : grid_(map.grid), columns_(columns), rows_(rows) {}

    // Before a walk draws its start: the starts at each of the next
    // kStartsAhead words not requested before.
    inline void Before(CountedWords& words) {
        const uint64_t drawn = words.drawn();
        words.Reserve(kStartsAhead + 1);
        if (next_ < drawn) next_ = drawn;
        for (; next_ < drawn + kStartsAhead; ++next_) {
            const int ahead = static_cast<int>(next_ - drawn);
            const uint32_t x = columns_.Reduce(words.Peek(ahead));
            const uint32_t y = rows_.Reduce(words.Peek(ahead + 1));
            __builtin_prefetch(grid_[x] + y);
        }
    }

private:
    TerrainGrid grid_;
    const FixedRange& columns_;  // Random(width)
    const FixedRange& rows_;     // Random(height)
    uint64_t next_ = 0;          // the first word (as CountedWords counts) whose start is not requested yet
};

}  // namespace

int32_t TemperatureDistance(int32_t temperature) {
    return temperature >= 50 ? temperature - 50 : 50 - temperature;
}

int32_t WetnessWeight(int32_t wetness) {
    const float root = static_cast<float>(std::sqrt(static_cast<double>(wetness)));
    return static_cast<int32_t>(static_cast<double>(root) * wetness / 20.0);
}

int32_t WetnessBonus(int32_t wetness) { return wetness > 50 ? (wetness - 50) / 5 : 0; }

int32_t ClumpAmount(int32_t temperature, int32_t wetness, int32_t landSquareCount) {
    const int32_t a = TemperatureDistance(temperature);
    const int32_t share = WetnessWeight(wetness) + 10 + WetnessBonus(wetness) - (2 * a) / 5;
    return static_cast<int32_t>(static_cast<int64_t>(share) * landSquareCount / 100);
}

void GrowClumps(const MapView& map, int32_t amount) {
    WordStream stream(LibraryRandom());  // no progress report in this pass
    CountedWords rng(stream);
    const int32_t width = map.width;
    const int32_t height = map.height;
    const FixedRange columns(static_cast<uint32_t>(width));
    const FixedRange rows(static_cast<uint32_t>(height));
    StartRequests starts(map, columns, rows);
    int32_t failures = 0;
    // Bound: a walk that writes nothing counts a failure (20000 at most); one
    // that writes uses up the amount, one unit per square, and writes only
    // over plain land, which it leaves as `f`.
    while (amount != 0 && failures < kMaxFailures) {
        starts.Before(rng);
        int32_t x = static_cast<int32_t>(rng.Random(columns));
        int32_t y = static_cast<int32_t>(rng.Random(rows));
        bool wrote = false;
        while (amount > 0) {
            TerrainCode& square = map.grid[x][y];
            if (square != code::kLand) break;
            square = code::kClump;
            --amount;
            wrote = true;
            const int32_t d = static_cast<int32_t>(rng.Random(kDirectionCount));
            if (!StepWalk(x, y, DirectionDx(d), DirectionDy(d), width, height, map.wrapX, map.wrapY)) break;
        }
        if (!wrote) ++failures;
    }
}

}  // namespace tarnvale
