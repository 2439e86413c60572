/*
 * Checks a run's outputs up front, collects them while the run goes on and commits them together
 * at the end. The constructor resolves the targets, the sink from Shots adds a picture per stage,
 * and Finish adds the rest and calls Commit. An empty key in json_ or png_ means that output was
 * not asked for.
 */
#include "tools/cli/RunOutputs.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "tools/cli/TerminalText.h"
#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldReport.h"

namespace tarnvale::tool {

// Each run of other characters becomes one hyphen, with none at either end: index 0 with "Rivers &
// lakes!" gives "01-rivers-lakes.png". A label without letters or digits becomes "step".
std::string StageFileName(size_t index, const std::string& label) {
    std::string slug;
    for (char c : label) {
        if (std::isalnum(static_cast<unsigned char>(c))) slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-') slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    char number[32];
    // Two digits are a minimum, so index 99 gives "100", which IsStageFileName accepts as well.
    std::snprintf(number, sizeof number, "%02zu", index + 1);
    return std::string(number) + "-" + (slug.empty() ? "step" : slug) + ".png";
}

// Must accept whatever StageFileName makes. It also decides which leftover files in the stages
// folder are removed at Commit, so loosening the pattern means deleting more.
bool IsStageFileName(const std::string& name) {
    if (name == "contact-sheet.png") return true;
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (digits < 2 || digits >= name.size() || name[digits] != '-') return false;
    const std::string suffix = ".png";
    // Asks for at least one character between the hyphen and the suffix: "01-.png" has 7
    // characters where 8 are needed.
    if (name.size() < digits + 1 + suffix.size() + 1 || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        return false;
    for (size_t i = digits + 1; i < name.size() - suffix.size(); ++i) {
        const char c = name[i];
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
            return false;
    }
    return true;
}

RunOutputs::RunOutputs(const OutputOptions& o, int32_t width, int32_t height, const Rules& rules)
    : o_(o), rules_(rules), scale_(o.scale != 0 ? o.scale : DefaultPictureScale(width, height)) {
    if (o.ReportJson() && o.previewOn)
        throw InputError("--preview: standard output carries the report as JSON; leave out --preview or "
                         "--report json");
    // The stages folder first, so that other outputs may be written into it.
    if (o.stagesGiven) out_.UseFolder(o.stages, "--stages", IsStageFileName);
    // The text printed on standard output comes first, so that a file given
    // as "-" beside it is the one named in the message.
    std::vector<OutputTarget> targets;
    // Preview and report count as one target because Finish joins them into a single text.
    if (o.PreviewShown() || o.ReportShown()) {
        OutputTarget text;
        text.toStdout = true;
        text.key = "-";
        text.what = o.PreviewShown() ? "the preview" : "the report";
        targets.push_back(text);
    }
    if (o.jsonGiven) targets.push_back(json_ = ResolveOutput(o.json, "--json"));
    if (o.pngGiven) targets.push_back(png_ = ResolveOutput(o.png, "--png"));
    CheckDistinct(targets);
    if (o.pngGiven || o.stagesGiven) {
        constexpr int64_t kMaxSide = 16384;
        if (MapPixels(width, scale_) > kMaxSide || MapPixels(height, scale_) > kMaxSide)
            throw InputError("--scale: " + std::to_string(scale_) + " pixels per square makes the picture of a " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " map wider or higher than 16384 pixels");
    }
    if (o.stagesGiven) {
        // A picture named like a stage picture inside the stages folder would
        // be written twice.
        const OutputTarget probe = ResolveOutput(o.stages + "/contact-sheet.png", "--stages");
        // The folder keeps its final slash, so a sibling folder whose name merely begins the same
        // does not match below.
        const std::string folder = probe.key.substr(0, probe.key.size() - std::string("contact-sheet.png").size());
        for (const OutputTarget* t : {&json_, &png_}) {
            if (t->key.empty() || t->toStdout) continue;
            const std::string name = t->key.substr(t->key.find_last_of('/') + 1);
            // Refuses only stage-like names directly in the folder: "01-a.png" clashes, while
            // "map.png" or "sub/01-a.png" does not.
            if (t->key.compare(0, folder.size(), folder) == 0 && t->key.find('/', folder.size()) == std::string::npos &&
                IsStageFileName(name))
                throw InputError(t->what + " " + TerminalSafe(t->path) + ": names a file of the --stages folder " +
                                 TerminalSafe(o.stages));
        }
    }
}

ShotSink RunOutputs::Shots() {
    if (!o_.stagesGiven) return nullptr;
    return [this](const std::string& label, const World& world) {
        // File name and caption both number from stageCount_ + 1, so the count may only go up
        // after both are made.
        const std::string name = StageFileName(stageCount_, label);
        if (bar_) bar_->Show("Writing", name, "", 0, 1000, true);
        out_.Add(ResolveOutput(o_.stages + "/" + name, "--stages"),
                 EncodePng(DrawWorld(world, rules_, scale_, std::to_string(stageCount_ + 1) + " after " + label, false)));
        // Kept until Finish, which draws the contact sheet from these shots.
        sheet_.Add(label, world, rules_);
        ++stageCount_;
    };
}

void RunOutputs::Finish(const World& world, const std::string& note) {
    const auto showWriting = [&](const std::string& what) {
        if (bar_) bar_->Show("Writing", what, "", 0, 1000, true);
    };
    // Computed once so that the world file and the printed report carry the same figures.
    const ReportFigures figures = ComputeReport(world, rules_, o_.radius);
    if (!json_.key.empty()) {
        showWriting(json_.path);
        out_.Add(json_, WorldToJsonText(world, ReportJson(world, figures)));
    }
    if (!png_.key.empty()) {
        showWriting(png_.path);
        out_.Add(png_, EncodePng(DrawWorld(world, rules_, scale_, "", true)));
    }
    if (o_.stagesGiven) {
        showWriting("contact-sheet.png");
        out_.Add(ResolveOutput(o_.stages + "/contact-sheet.png", "--stages"), EncodePng(sheet_.Draw(world, rules_)));
    }
    // The bar must be gone before Commit writes the text, as both may share one terminal.
    if (bar_) bar_->Clear();

    std::string text;
    // Under "auto", standard output itself must be a terminal, whatever standard error is, and
    // NoColour must not object.
    const bool colour = o_.colour == "always" || (o_.colour == "auto" && IsTerminal(STDOUT_FILENO) && !NoColour());
    if (o_.PreviewShown()) text += Preview(world, rules_, colour, o_.previewWidth);
    if (o_.PreviewShown() && o_.ReportShown()) text += "\n";
    if (o_.ReportJson()) text += ReportJson(world, figures).dump() + "\n";
    else if (o_.ReportShown()) text += ReportText(world, figures);
    // With no text, standard output is left out of the set altogether.
    if (!text.empty()) {
        OutputTarget out;
        out.toStdout = true;
        out.key = "-";
        out.what = "the report";
        out_.Add(out, text);
    }
    out_.Commit();
    // Printed only after Commit has succeeded, because a failed one throws first.
    if (!note.empty()) std::fprintf(stderr, "tarnvale: %s\n", note.c_str());
}

}  // namespace tarnvale::tool
