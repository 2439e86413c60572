// `tarnvale rules`: prints the built-in rules as JSON, a starting point for a
// game's own rules file.
#include "tools/cli/Commands.h"
#include "tools/cli/FileAccess.h"
#include "tools/world/GameRules.h"

namespace tarnvale::tool {

namespace {

class RulesCommand : public Command {
public:
    explicit RulesCommand(CLI::App& app) {
        app_ = app.add_subcommand("rules", "print the built-in rules as JSON: a starting point for --rules");
    }
    int Run() override {
        WriteStdout(BuiltInRulesText());
        return 0;
    }
};

}  // namespace

std::unique_ptr<Command> AddRulesCommand(CLI::App& app) { return std::make_unique<RulesCommand>(app); }

}  // namespace tarnvale::tool
