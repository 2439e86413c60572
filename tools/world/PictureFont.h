// A small bitmap font for the captions and legends of pictures: 5 x 7 pixel
// letters (and a row below for the tails of g, j, p, q, y), digits and common punctuation; any other character is drawn as a
// replacement mark, one per character.
#pragma once

#include <cstdint>
#include <string>

namespace tarnvale::tool {

constexpr int kGlyphWidth = 5;    // pixels at size 1
constexpr int kGlyphHeight = 8;   // pixels at size 1, the last row for tails below the line
constexpr int kGlyphAdvance = 6;  // glyph plus one pixel of space

// Rows of the glyph for `c`, top first; bit 4 is the leftmost pixel. A
// character the font lacks gets the replacement mark, a box with a question
// mark in it.
const uint8_t* GlyphRows(char32_t c);

// Width in pixels of `text` (UTF-8) drawn at `size` (each pixel a size x size
// block): one glyph per character.
int TextWidth(const std::string& text, int size);

}  // namespace tarnvale::tool
