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
    // Whether a Value report made now reaches the host: its table has a
    // value entry at this moment.
    bool takesValues() const { return reporter_ != nullptr && reporter_->onValue != nullptr; }

private:
    const ProgressReporter* reporter_;
};

// One step of an operation's reports, as the operation's table of steps
// lists it (terrain/MakeMapSteps.h, settlement/SettlementSteps.h): the
// operations report their steps from these tables, and a front end reads
// them to know what is coming.
struct ReportedStep {
    const char* text;           // the text reported through onStep
    bool valuesAreThousandths;  // the values reported during the step run from 0 to 1000 over its work;
                                // otherwise they count its work as it goes, or there are none
};

}  // namespace tarnvale
