/*
 * Passes the progress callbacks of the running library to one RunObserver, which keeps the current
 * title, stage and step, redraws the view and hands snapshots to the sink. The callbacks are plain
 * C functions without a context argument, so they find the observer through a file-wide pointer.
 * Call BeginOperation before an operation's steps and EndRun at the end, as the last snapshot is
 * delivered there.
 */
#include "tools/world/RunWatch.h"

#include "settlement/SettlementSteps.h"
#include "terrain/MakeMapSteps.h"

namespace tarnvale::tool {

namespace {

RunObserver* gObserver = nullptr;  // the observer the callbacks forward to

extern "C" void ForwardTitle(const char* text) {
    if (gObserver) gObserver->OnTitle(text);
}
extern "C" void ForwardStage(const char* text) {
    if (gObserver) gObserver->OnStage(text);
}
extern "C" void ForwardStep(const char* text) {
    if (gObserver) gObserver->OnStep(text);
}
extern "C" void ForwardValue(int32_t value) {
    if (gObserver) gObserver->OnValue(value);
}

const ProgressReporter kForwardingReporter = {ForwardTitle, ForwardStage, ForwardStep, ForwardValue};

// Steps whose values are thousandths of the step's work; the other steps
// report counters whose end is not known beforehand.
template <size_t N>
bool ThousandthsIn(const ReportedStep (&table)[N], const std::string& step) {
    for (const ReportedStep& s : table)
        if (s.valuesAreThousandths && step == s.text) return true;
    return false;
}

bool ReportsThousandths(const std::string& step) {
    return ThousandthsIn(makemap_report::kSteps, step) || ThousandthsIn(units_report::kSteps, step) ||
           ThousandthsIn(assign_report::kSteps, step);
}

}  // namespace

RunObserver::RunObserver(ProgressView* view, ShotSink sink) : view_(view), sink_(std::move(sink)) {
    // The observer constructed last receives the callbacks; destroying an older one leaves this
    // pointer alone.
    gObserver = this;
}

RunObserver::~RunObserver() {
    Finish();
    if (gObserver == this) gObserver = nullptr;
}

const ProgressReporter* RunObserver::Reporter() { return &kForwardingReporter; }

void RunObserver::BeginOperation(int expectedSteps) {
    // doneLabel_ is not cleared here, so the last step of the previous operation still gets its
    // snapshot when the next step starts.
    stepsSeen_ = 0;
    expectedSteps_ = expectedSteps > 0 ? expectedSteps : 1;
    title_.clear();
    stage_.clear();
    step_.clear();
    value_ = 0;
}

void RunObserver::EndRun() {
    if (sink_ && capture_ && !doneLabel_.empty()) sink_(doneLabel_, capture_());
    doneLabel_.clear();
    Finish();
}

void RunObserver::Finish() {
    if (view_) view_->Clear();
}

void RunObserver::OnTitle(const char* text) {
    title_ = text ? text : "";
    Draw(true);
}

void RunObserver::OnStage(const char* text) {
    stage_ = text ? text : "";
    Draw(true);
}

void RunObserver::OnStep(const char* text) {
    step_ = text ? text : "";
    ++stepsSeen_;
    value_ = 0;
    if (sink_ && capture_) {
        // A new step means the one before it has finished, so the picture taken now carries the
        // earlier label.
        if (!doneLabel_.empty()) sink_(doneLabel_, capture_());
        doneLabel_ = !step_.empty() ? step_ : !stage_.empty() ? stage_ : title_;
    }
    Draw(true);
}

void RunObserver::OnValue(int32_t value) {
    value_ = value;
    Draw(false);
}

void RunObserver::Draw(bool force) {
    if (!view_) return;
    int within = 0;
    if (ReportsThousandths(step_)) within = value_ < 0 ? 0 : value_ > 1000 ? 1000 : value_;
    const int done = stepsSeen_ > 0 ? stepsSeen_ - 1 : 0;
    // Steps before the current one count as 1000 each. With 10 steps expected, the third step at
    // value 500 gives (2 * 1000 + 500) / 10 = 250.
    const int permille = static_cast<int>((static_cast<int64_t>(done) * 1000 + within) / expectedSteps_);
    view_->Show(title_, stage_, step_, value_, permille, force);
}

}  // namespace tarnvale::tool
