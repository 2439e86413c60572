// `tarnvale render`: draws a world file as a picture and as text.
#include "tools/cli/Commands.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/FileAccess.h"
#include "tools/cli/RunOutputs.h"
#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldPicture.h"

namespace tarnvale::tool {

namespace {

struct RenderOptions {
    std::string world;
    OutputOptions out;
};

class RenderCommand : public Command {
public:
    // The parser keeps references into r, so this object must stay at one address until parsing is
    // over.
    explicit RenderCommand(CLI::App& app) {
        app_ = app.add_subcommand("render", "draw a world file as a picture (and as text)");
        app_->add_option("WORLD", r.world, "the world file")->required()->type_name("WORLD.json");
        AddRulesOption(app_, r.out, "the rules stored in the world, else the built-in rules");
        AddOutputOptions(app_, r.out, false, false, "");
    }

    int Run() override {
        // Checked before the world file is read, so a command without any output fails at once.
        if (!r.out.pngGiven && !r.out.PreviewShown() && !r.out.ReportShown())
            throw InputError("render: nothing to do; give --png FILE, --preview or --report");
        const World world = WorldFromJsonText(ReadWholeFile(r.world, "WORLD"), TerminalSafe(r.world));
        // Passing the world lets the rules stored in it be used. The result must outlive outputs,
        // which keeps a reference to it.
        const Rules rules = ChooseRules(r.out, &world);
        // Needs the world first, because the map size decides the default scale and the picture
        // size check.
        RunOutputs outputs(r.out, world.width, world.height, rules);
        // The empty note means nothing is printed on standard error after the commit.
        outputs.Finish(world, "");
        return 0;
    }

private:
    RenderOptions r;
};

}  // namespace

std::unique_ptr<Command> AddRenderCommand(CLI::App& app) { return std::make_unique<RenderCommand>(app); }

}  // namespace tarnvale::tool
