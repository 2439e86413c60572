/*
 * Turns the argument vector into an exit status: it builds a CLI11 application, lets six Add
 * functions attach their subcommands, parses, and runs the command that was parsed. Parsing and
 * running each have a try block, because CLI11 reports help and version requests as exceptions
 * too, while a command reports bad input by throwing. Failures end as a message on standard error
 * and kExitBadInput.
 */
#include "tools/cli/CommandLine.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/cli/Commands.h"
#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

namespace {

// Help lines of at most about 110 columns: descriptions wrapped at word
// boundaries under their column, and flags shown without CLI11's "{false}"
// note on the negated names.
class HelpFormatter : public CLI::Formatter {
public:
    static constexpr size_t kColumn = 34;
    static constexpr size_t kWidth = 110;

    // Fills lines greedily, counting bytes and the joining space. With width 76, a line of 70
    // still takes a word of 5 (70 + 1 + 5 = 76) but not one of 6. A word longer than the width is
    // not cut; it gets a line to itself.
    static std::string Wrap(const std::string& text, size_t width) {
        std::string out, line;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        return out + line;
    }
    std::string make_option(const CLI::Option* opt, bool positional) const override {
        std::string name = make_option_name(opt, positional) + make_option_opts(opt);
        for (const char* note : {"{false}", "{true}"}) {
            for (size_t at; (at = name.find(note)) != std::string::npos;) name.erase(at, std::string(note).size());
        }
        std::stringstream out;
        // The text may use 110 - 34 = 76 columns, because format_help indents what follows each
        // line break to kColumn.
        CLI::detail::format_help(out, name, Wrap(make_option_desc(opt), kWidth - kColumn), kColumn);
        return out.str();
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true), Wrap(sub->get_description(), kWidth - kColumn),
                                 kColumn);
        return out.str();
    }
    std::string make_description(const CLI::App* app) const override {
        const std::string text = app->get_description();
        return text.empty() ? std::string() : Wrap(text, kWidth) + "\n";
    }
};

}  // namespace

int RunTool(int argc, char** argv) {
    CLI::App app("tarnvale: makes worlds for the game with the Tarnvale world generator, gives their cities to "
                 "the players, and draws them. Every result follows from the seed and the options.",
                 "tarnvale");
    app.require_subcommand(1);
    app.set_version_flag("--version", "tarnvale " + std::string(ProgramVersion()));
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(HelpFormatter::kColumn);
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(AddGenerateCommand(app));
    commands.push_back(AddAssignCommand(app));
    commands.push_back(AddRenderCommand(app));
    commands.push_back(AddSearchCommand(app));
    commands.push_back(AddSweepCommand(app));
    commands.push_back(AddRulesCommand(app));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A request for the version is a ParseError too, with exit code 0; app.exit prints its
        // text.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::string what = e.what();
        const std::string commandList = "generate, assign, render, search, sweep or rules";
        // A missing required option is also a RequiredError, so only the message text tells a
        // missing subcommand apart.
        const bool noCommand = dynamic_cast<const CLI::RequiredError*>(&e) && what.find("subcommand") != std::string::npos;
        if (noCommand && argc <= 1) {
            what = "give a command: " + commandList + " (see tarnvale --help)";
        } else if (noCommand || (dynamic_cast<const CLI::ExtrasError*>(&e) && app.get_subcommands().empty() && argc > 1)) {
            // argv[1] exists here: noCommand with argc <= 1 took the branch above, and the other
            // test asks for argc > 1. 'tarnvale foo' is reported as an unknown command, 'tarnvale
            // --foo' as an unknown option.
            const std::string word = argv[1];
            what = (word.rfind("-", 0) == 0 ? "unknown option '" : "unknown command '") + TerminalSafe(word) +
                   "'; give a command: " + commandList + " (see tarnvale --help)";
        } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.find("At Most 1 required") != std::string::npos) {
            // Keeps the option's name before the colon: "--seed: At Most 1 required but received
            // 2" becomes "--seed: given more than once; give it once".
            what = what.substr(0, what.find(':')) + ": given more than once; give it once";
        }
        std::fprintf(stderr, "tarnvale: %s\n", TerminalSafe(what).c_str());
        return kExitBadInput;
    }

    try {
        for (const auto& command : commands) {
            if (command->app()->parsed()) return command->Run();
        }
    } catch (const InputError& e) {
        // Flushed first so that text the command already printed comes before the error message.
        std::fflush(stdout);
        std::fprintf(stderr, "tarnvale: %s\n", e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarnvale: %s\n", TerminalSafe(e.what()).c_str());
        return kExitBadInput;
    }
    return 0;
}

}  // namespace tarnvale::tool
