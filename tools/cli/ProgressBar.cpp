/*
 * Draws a one-line progress bar on standard error by returning to the start of the line and
 * erasing it before each redraw. Show limits how often that happens, and Clear removes the line so
 * that other text can follow.
 */
#include "tools/cli/ProgressBar.h"

#include <unistd.h>

#include <cstdio>

#include "tools/cli/TerminalText.h"

namespace tarnvale::tool {

ProgressBar* BarToShow(ProgressBar& bar, bool quiet) {
    return !quiet && IsTerminal(STDERR_FILENO) ? &bar : nullptr;
}

std::string ProgressLine(const std::string& title, const std::string& stage, const std::string& step,
                         int32_t value, int permille, int width) {
    if (permille < 0) permille = 0;
    if (permille > 1000) permille = 1000;
    // Rounds down, so the bar is full only at 1000: with width 24, 999 fills 23 cells.
    const int filled = permille * width / 1000;
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "] ";
    line += title;
    if (!stage.empty()) line += ": " + stage;
    if (!step.empty()) line += " / " + step;
    line += " (" + std::to_string(value) + ")";
    // Counts the bar too: at width 24 it takes 27 characters, leaving 83 for the text.
    if (line.size() > 110) line = line.substr(0, 110);
    return line;
}

void ProgressBar::Show(const std::string& title, const std::string& stage, const std::string& step, int32_t value,
                       int permille, bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
    const std::string line = ProgressLine(title, stage, step, value, permille, 24);
    if (line == lastLine_ && drawn_) return;
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    lastLine_ = line;
    lastDraw_ = now;
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // Makes the next Show draw at once, even within 50 ms.
    drawn_ = false;
    lastLine_.clear();
}

}  // namespace tarnvale::tool
