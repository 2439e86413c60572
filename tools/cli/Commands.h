// The commands of `tarnvale`, each in a file of its own. A command adds its
// subcommand and options to the application and runs when it was parsed.
#pragma once

#include <memory>

#include <CLI/CLI.hpp>

namespace tarnvale::tool {

class Command {
public:
    virtual ~Command() = default;
    CLI::App* app() const { return app_; }
    // The exit status; bad input is thrown as an InputError.
    virtual int Run() = 0;

protected:
    CLI::App* app_ = nullptr;
};

std::unique_ptr<Command> AddGenerateCommand(CLI::App& app);
std::unique_ptr<Command> AddAssignCommand(CLI::App& app);
std::unique_ptr<Command> AddRenderCommand(CLI::App& app);
std::unique_ptr<Command> AddRulesCommand(CLI::App& app);
std::unique_ptr<Command> AddSearchCommand(CLI::App& app);
std::unique_ptr<Command> AddSweepCommand(CLI::App& app);

}  // namespace tarnvale::tool
