#include "tools/cli/RunOutputs.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include "tools/cli/FileAccess.h"
#include "tools/cli/TerminalText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldPicture.h"
#include "tools/world/WorldReport.h"

namespace tarnvale::tool {

void CheckOutputs(const OutputOptions& o, int32_t width, int32_t height, int scale) {
    if (o.ReportJson() && o.previewOn)
        throw InputError("--preview: standard output carries the report as JSON; leave out --preview or "
                         "--report json");
    std::set<std::string> seen;
    for (const auto& [path, what] : {std::pair{o.png, "--png"}, std::pair{o.json, "--json"}}) {
        if (path.empty()) continue;
        CheckWritable(path, what);
        const std::string canonical = std::filesystem::weakly_canonical(path).string();
        if (!seen.insert(canonical).second)
            throw InputError(std::string(what) + " " + path + ": the same file is already given to another option");
    }
    if (!o.stages.empty()) {
        std::error_code ec;
        const std::filesystem::path dir(o.stages);
        if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
            throw InputError("--stages " + o.stages + ": exists and is not a folder");
        std::filesystem::path existing = dir;
        while (!existing.empty() && !std::filesystem::exists(existing, ec)) existing = existing.parent_path();
        if (existing.empty()) existing = ".";
        if (::access(existing.c_str(), W_OK) != 0)
            throw InputError("--stages " + o.stages + ": the folder " + existing.string() + " is not writable");
    }
    if (!o.png.empty() || !o.stages.empty()) {
        constexpr int64_t kMaxSide = 16384;
        if (static_cast<int64_t>(width) * scale > kMaxSide || static_cast<int64_t>(height) * scale > kMaxSide)
            throw InputError("--scale: " + std::to_string(scale) + " pixels per square makes the picture of a " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " map wider or higher than 16384 pixels");
    }
}

std::string StageFileName(size_t index, const std::string& label) {
    std::string slug;
    for (char c : label) {
        if (std::isalnum(static_cast<unsigned char>(c))) slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-') slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    char number[32];
    std::snprintf(number, sizeof number, "%02zu", index + 1);
    return std::string(number) + "-" + (slug.empty() ? "step" : slug) + ".png";
}

void WriteOutputs(const World& world, const Rules& rules, const OutputOptions& o, int scale,
                  std::vector<StageShot>* shots, const std::string& note) {
    const ReportFigures figures = ComputeReport(world, rules, o.radius);
    OutputSet out;
    if (!o.json.empty()) out.Add(o.json, WorldToJsonText(world, ReportJson(world, figures)), "--json");
    if (!o.png.empty()) out.Add(o.png, EncodePng(DrawWorld(world, rules, scale, "", true)), "--png");
    if (!o.stages.empty() && shots) {
        out.AddFolder(o.stages, "--stages");
        const std::filesystem::path dir(o.stages);
        for (size_t i = 0; i < shots->size(); ++i) {
            const StageShot& shot = (*shots)[i];
            out.Add((dir / StageFileName(i, shot.label)).string(),
                    EncodePng(DrawWorld(shot.world, rules, scale, std::to_string(i + 1) + " " + shot.label, false)),
                    "--stages");
        }
        out.Add((dir / "contact-sheet.png").string(), EncodePng(DrawContactSheet(*shots, rules)), "--stages");
    }
    out.Commit();

    if (!note.empty()) std::fprintf(stderr, "tarnvale: %s\n", note.c_str());
    const bool colour = o.colour == "always" || (o.colour == "auto" && IsTerminal(STDOUT_FILENO));
    if (o.PreviewShown()) std::cout << Preview(world, rules, colour, o.previewWidth);
    if (o.PreviewShown() && o.ReportShown()) std::cout << "\n";
    if (o.ReportJson()) std::cout << ReportJson(world, figures).dump() << "\n";
    else if (o.ReportShown()) std::cout << ReportText(world, figures);
    std::cout.flush();
}

}  // namespace tarnvale::tool
