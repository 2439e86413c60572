// A run's outputs: checked before any work is done, the stage pictures
// written as they are made, everything put in place together at the end (or
// nothing at all), then the note on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli/CommonOptions.h"
#include "tools/cli/FileAccess.h"
#include "tools/cli/ProgressBar.h"
#include "tools/world/RunWatch.h"
#include "tools/world/WorldPicture.h"

namespace tarnvale::tool {

// A file name for stage picture `index`: "03-filling-land-masses.png".
std::string StageFileName(size_t index, const std::string& label);
// Whether `name` is one the tool gives the files of a stages folder.
bool IsStageFileName(const std::string& name);

class RunOutputs {
public:
    // Throws InputError on an output that cannot be written, two outputs
    // naming one file, or a picture too large.
    RunOutputs(const OutputOptions& options, int32_t width, int32_t height, const Rules& rules);

    // What the stage pictures need from the run (null without --stages).
    ShotSink Shots();
    // Shows the writing of the pictures (null: nothing shown).
    void ShowOn(ProgressBar* bar) { bar_ = bar; }

    // Writes the world file, the picture, the contact sheet and standard
    // output's text, puts them in place and prints `note` on standard error.
    void Finish(const World& world, const std::string& note);

    int scale() const { return scale_; }

private:
    const OutputOptions& o_;
    const Rules& rules_;
    int scale_;
    OutputTarget png_, json_;
    OutputSet out_;
    ContactSheet sheet_;
    size_t stageCount_ = 0;
    ProgressBar* bar_ = nullptr;
};

}  // namespace tarnvale::tool
