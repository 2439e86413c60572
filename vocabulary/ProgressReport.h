// The host's progress table and the one way the stages report through it.
#pragma once

#include <cstdint>

// The host's progress table (ProgressReporter: four cdecl callbacks) is part
// of the library's public C interface.
#include "tarnvale/tarnvale.h"

namespace tarnvale {

// Forwards reports to the host's table, or does nothing when there is none.
// A null table changes nothing but the calls: same draws, same results. A
// null entry in a table is skipped the same way, so a host may leave out the
// callbacks it does not want. The table is read through the pointer at every
// report.
class Progress {
public:
    explicit Progress(const ProgressReporter* reporter) : reporter_(reporter) {}

    void Title(const char* text) const { if (reporter_ && reporter_->onTitle) reporter_->onTitle(text); }
    void Stage(const char* text) const { if (reporter_ && reporter_->onStage) reporter_->onStage(text); }
    void Step(const char* text) const { if (reporter_ && reporter_->onStep) reporter_->onStep(text); }
    void Value(int32_t value) const { if (reporter_ && reporter_->onValue) reporter_->onValue(value); }
    // Whether a host may see reports at all (some of them may still be
    // skipped entries).
    bool active() const { return reporter_ != nullptr; }

private:
    const ProgressReporter* reporter_;
};

}  // namespace tarnvale
