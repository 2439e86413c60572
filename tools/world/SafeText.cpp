/*
 * Walks UTF-8 text one decoded character at a time, either to escape what a terminal could act on
 * or to list its code points. Both public functions rest on one decoder that answers length 0 for
 * a malformed sequence, and both then step over a single byte, so the walk keeps moving and picks
 * up again at the next good character.
 */
#include "tools/world/SafeText.h"

#include <cstdio>

namespace tarnvale::tool {

namespace {

// The code point starting at text[i] and its length in bytes, or length 0
// when the bytes there are not valid UTF-8 (overlong forms, surrogates and
// values beyond U+10FFFF included).
char32_t Decode(const std::string& text, size_t i, size_t& length) {
    // char may be signed, so bytes are read as unsigned; otherwise 0xC3 would be negative and pass
    // the ASCII test below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    length = 0;
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    size_t n;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) n = 2, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) n = 3, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) n = 4, cp = b0 & 0x07;
    else return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // For the bytes C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by n: C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it is
    // refused as overlong.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    length = n;
    return cp;
}

bool MustEscape(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) ||  // controls
           cp == 0x061C || cp == 0x200E || cp == 0x200F ||           // bidirectional marks
           (cp >= 0x202A && cp <= 0x202E) ||                          // embeddings and overrides
           (cp >= 0x2066 && cp <= 0x2069);                            // isolates
}

}  // namespace

std::string TerminalSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char buffer[16];
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        const char32_t cp = Decode(text, i, length);
        if (length == 0) {
            // Only the first byte is escaped: E2 28 gives \xe2 and then a plain parenthesis.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += buffer;
            ++i;
            continue;
        }
        if (MustEscape(cp)) {
            if (cp < 0x80) std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(cp));
            else std::snprintf(buffer, sizeof buffer, "\\u{%04x}", static_cast<unsigned>(cp));
            out += buffer;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        const char32_t cp = Decode(text, i, length);
        out.push_back(length == 0 ? char32_t{0xFFFD} : cp);
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace tarnvale::tool
