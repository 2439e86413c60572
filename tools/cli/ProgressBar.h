// The progress bar on standard error: one line, redrawn in place, showing the
// operation's title, stage and step and a bar of the share done. Only on a
// terminal, never with --quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/world/RunWatch.h"

namespace tarnvale::tool {

class ProgressBar : public ProgressView {
public:
    void Show(const std::string& title, const std::string& stage, const std::string& step, int32_t value,
              int permille, bool force) override;
    void Clear() override;

private:
    std::string lastLine_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

// The text of the bar line for these labels and a share of 0..1000.
std::string ProgressLine(const std::string& title, const std::string& stage, const std::string& step,
                         int32_t value, int permille, int width);

// `bar` when the run is to show it (standard error is a terminal and the run
// is not quiet), else null.
ProgressBar* BarToShow(ProgressBar& bar, bool quiet);

}  // namespace tarnvale::tool
