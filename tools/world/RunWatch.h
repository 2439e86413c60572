// Watching a run through the library's progress callbacks.
//
// The library reports through a ProgressReporter of four plain function
// pointers with no context argument, so the table points at file-static
// functions that forward to the one RunObserver in use. The observer
//  - tells a ProgressView (if any) what to show: the operation's title,
//    stage and step, and the share of the operation done by steps;
//  - hands the world as each step left it to a shot sink (--stages): when a
//    step is reported, the step before it is done, so the map then shows
//    that step's result; the last step's result is taken at the end of the
//    run. The world is captured through a function that the engine sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/world/WorldFile.h"
#include "vocabulary/ProgressReport.h"

namespace tarnvale::tool {

// Receives the world as a step left it: `label` names that step (its text,
// else its stage's, else the operation's title); the world holds the map and
// the result lists as far as the host could see them.
using ShotSink = std::function<void(const std::string& label, const World& world)>;

// What a front end shows of a run: a progress bar, a status line.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // `permille` is the share of the operation done, 0..1000; `force` is set
    // when the title, stage or step changed (a value alone may be skipped).
    virtual void Show(const std::string& title, const std::string& stage, const std::string& step, int32_t value,
                      int permille, bool force) = 0;
    // Takes the shown progress away again.
    virtual void Clear() = 0;
};

class RunObserver {
public:
    // `view` may be null (nothing shown); it must outlive the observer.
    RunObserver(ProgressView* view, ShotSink sink);
    ~RunObserver();

    // The table to pass to the library; valid while this observer lives.
    const ProgressReporter* Reporter();

    // Starts an operation expected to report `expectedSteps` steps.
    void BeginOperation(int expectedSteps);
    void SetCapture(std::function<World()> capture) { capture_ = std::move(capture); }
    // The run is done: the last step's result goes to the sink, and the
    // progress comes off the view.
    void EndRun();
    // Takes the progress off the view.
    void Finish();


    void OnTitle(const char* text);
    void OnStage(const char* text);
    void OnStep(const char* text);
    void OnValue(int32_t value);

private:
    void Draw(bool force);

    ProgressView* view_;
    ShotSink sink_;
    std::function<World()> capture_;
    std::string doneLabel_;  // the step whose result the map shows next

    std::string title_, stage_, step_;
    int32_t value_ = 0;
    int stepsSeen_ = 0;
    int expectedSteps_ = 1;
};

}  // namespace tarnvale::tool
