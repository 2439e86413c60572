// Text from files the tool did not write (terrain and unit names, paths)
// made safe to show: on a terminal no byte of it may act as a control, and a
// picture draws each character once.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::tool {

// `text` with every control character (C0, DEL, C1), every bidirectional
// override, embedding, isolate and mark, and every byte that is not part of
// valid UTF-8 written as an escape: \x1b, \u{202e}. Printable characters,
// ASCII or not, stay as they are.
std::string TerminalSafe(const std::string& text);

// The characters of `text` as code points; each byte that is not part of
// valid UTF-8 becomes U+FFFD.
std::vector<char32_t> CodePoints(const std::string& text);

}  // namespace tarnvale::tool
