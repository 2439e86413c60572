// The host's progress table and the one way the stages report through it.
#pragma once

#include <cstdint>

extern "C" {
// Each callback takes one argument and uses the C calling convention; what it
// returns is ignored.
typedef void (*ProgressTextCallback)(const char* text);
typedef void (*ProgressValueCallback)(int32_t value);

// Owned by the host, passed by pointer as the last argument of every make
// call; four consecutive function pointers in this order.
struct ProgressReporter {
    ProgressTextCallback onTitle;   // the operation's title, reported once, first
    ProgressTextCallback onStage;   // the stage now running ("" clears the label)
    ProgressTextCallback onStep;    // the step within the stage ("" clears it)
    ProgressValueCallback onValue;  // 0 when a stage or step begins; thousandths
                                    // where a share is reported, else a counter
};
}

namespace tarnvale {

// Forwards reports to the host's table, or does nothing when there is none.
// A null table changes nothing but the calls: same draws, same results.
class Progress {
public:
    explicit Progress(const ProgressReporter* reporter) : reporter_(reporter) {}

    void Title(const char* text) const { if (reporter_) reporter_->onTitle(text); }
    void Stage(const char* text) const { if (reporter_) reporter_->onStage(text); }
    void Step(const char* text) const { if (reporter_) reporter_->onStep(text); }
    void Value(int32_t value) const { if (reporter_) reporter_->onValue(value); }
    bool active() const { return reporter_ != nullptr; }

private:
    const ProgressReporter* reporter_;
};

}  // namespace tarnvale
