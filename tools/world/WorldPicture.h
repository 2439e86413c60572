// Pictures of worlds: the map one colour per terrain code, the cities on top
// in their owner's colour, the special squares outlined, and a legend; the
// contact sheet of the stage pictures; and PNG encoding.
//
// Drawing at `scale` pixels per square, square (x, y) covers the pixels
// [x * scale, (x + 1) * scale) x [y * scale, (y + 1) * scale) of the map area,
// which starts at (kMargin, kMargin + caption height). A scale of -k draws
// each block of k x k squares as one pixel in the block's commonest terrain.
// A city is a box of its owner's colour with a dark outline, set in from the
// square's edges; a first city's box is framed in white out to the square's
// edges; a marked city has a dark dot in the middle. Spawn squares are
// outlined in magenta, the king-of-the-hill region's outer edge in gold.
// Below kMarkerScale pixels per square (and for blocks) cities and spawns are
// markers of a fixed size instead, centred on their square, so that they
// read however large the map, and the region's squares are gold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/world/RunWatch.h"
#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

constexpr int kMargin = 8;            // pixels around the map and the legend
constexpr int kMarkerScale = 5;       // fewer pixels to a square draw markers
constexpr int kLargestPlainMap = 1024;  // squares on the longer side drawn one pixel or more each by default

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, row by row

    Image() = default;
    Image(int w, int h, Rgb fill);
    void Set(int x, int y, Rgb c);
    Rgb Get(int x, int y) const;
    void Fill(int x, int y, int w, int h, Rgb c);
    void Text(int x, int y, const std::string& text, int size, Rgb c);
    void Paste(const Image& other, int x, int y);
};

// A good number of pixels per square for a map of this size: the picture's
// map area near 800 pixels wide, 1 to 16 per square.
int DefaultScale(int32_t width, int32_t height);
// The scale pictures take by default: DefaultScale, or for a map longer than
// kLargestPlainMap squares the blocks that fit it into that many pixels.
int DefaultPictureScale(int32_t width, int32_t height);
// The scale that fits the map's longer side into about `pixels` pixels.
int FitScale(int32_t width, int32_t height, int pixels);
// Pixels that `squares` squares take at `scale`.
int MapPixels(int32_t squares, int scale);

// The picture of `world`; a non-empty caption is written above the map.
Image DrawWorld(const World& world, const Rules& rules, int scale, const std::string& caption, bool legend);

// Pixel position of the top-left corner of square (x, y) in DrawWorld's
// picture (for tests and for callers that annotate).
int MapLeft();
int MapTop(const std::string& caption, int scale);

// The stage pictures side by side, each captioned with what it shows, and
// one legend. The sheet starts at the first frame with land or cities on it,
// and a frame identical to the one before it joins that one's caption
// instead of being drawn again. Only small frames are kept, so frames may be
// added while a run is going on.
class ContactSheet {
public:
    void Add(const std::string& label, const World& world, const Rules& rules);
    // A frame of its own, whatever it shows, captioned `caption`.
    void AddFrame(const std::string& caption, const World& world, const Rules& rules);
    bool empty() const { return frames_.empty(); }
    // The sheet, `columns` frames to a row, with the legend of `last` (the
    // finished world).
    Image Draw(const World& last, const Rules& rules, int columns = 4) const;

private:
    struct Frame {
        std::string caption;
        std::string first, last;  // the steps whose results the frame shows
        uint64_t digest;
        Image thumb;
    };
    std::vector<Frame> frames_;
    int32_t skipped_ = 0;  // steps before the first frame drawn
    int32_t steps_ = 0;
};

// A digest of everything a picture of `world` shows (the map, cities,
// spawns and region; resources are not drawn).
uint64_t WorldDigest(const World& world);

// PNG file bytes of `image` (8-bit RGB, no time or text chunks, so the same
// image always gives the same bytes). In PictureFile.cpp, the one user of
// the PNG library.
std::string EncodePng(const Image& image);

}  // namespace tarnvale::tool
