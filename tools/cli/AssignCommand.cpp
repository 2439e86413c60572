// `tarnvale assign`: gives the cities of a world file to the players and
// writes the world back with the new owners.

#include "tools/cli/Commands.h"
#include "tools/cli/CommonOptions.h"
#include "tools/cli/FileAccess.h"
#include "tools/cli/ProgressBar.h"
#include "tools/cli/RunOutputs.h"
#include "tools/world/SafeText.h"
#include "tools/cli/TerminalText.h"
#include "tools/world/WorldMaking.h"
#include "tools/world/WorldPicture.h"

namespace tarnvale::tool {

namespace {

// Filled by the command-line parser, so the initial values here are what Run sees for options not
// given.
struct AssignOptions {
    std::string world;
    std::string seed;
    bool cluster = false, flagFirst = true;
    bool resetFirstCities = false;
    PlayerOptions players;
    OutputOptions out;
};

// The constructor only registers the options; Run does the work once parsing has filled them.
// CLI11 keeps references to the option fields, so the object must stay at the same address between
// the two.
class AssignCommand : public Command {
public:
    explicit AssignCommand(CLI::App& app) {
        app_ = app.add_subcommand(
            "assign", "give the cities of a world file to the players: AssignOwnersToCities; writes the world back "
                      "with the new owners");
        app_->add_option("WORLD", a.world, "the world file (as written by generate, or made by hand)")
            ->required()
            ->type_name("WORLD.json");
        AddSeedOption(app_, a.seed, "assignment");
        AddPlayerOptions(app_, a.players, "the world's players, else 4");
        app_->add_flag("--cluster-cities,!--no-cluster-cities", a.cluster,
                      "as for generate (default: the world's setting, else not clustered)");
        app_->add_flag("--flag-first-cities,!--no-flag-first-cities", a.flagFirst,
                      "as for generate (default: the world's setting, else set)");
        app_->add_flag("--reset-first-cities", a.resetFirstCities,
                      "clear isFirstCity on every city first; otherwise cities that are first cities in the file are "
                      "handed out first, as preset first cities");
        AddRulesOption(app_, a.out, "the rules stored in the world, else the built-in rules");
        AddOutputOptions(app_, a.out, true, true, "where to write the world (default: back to WORLD.json)");
    }

    int Run() override {
        const std::string file = a.world;
        World world = WorldFromJsonText(ReadWholeFile(file, "WORLD"), TerminalSafe(file));
        AssignSettings settings;
        // The bool alone cannot tell a default from an explicit choice, so the parser is asked
        // whether either spelling was used.
        const bool clusterGiven = app_->count("--cluster-cities") + app_->count("--no-cluster-cities") > 0;
        const bool flagGiven = app_->count("--flag-first-cities") + app_->count("--no-flag-first-cities") > 0;
        const SettleSettings fallback = world.settle.value_or(SettleSettings{});
        // The command line comes first, then the world's last assignment, then its settle settings
        // or their defaults. A world last assigned with clustering is clustered again unless
        // --no-cluster-cities is given.
        settings.clusterCities = clusterGiven ? a.cluster : world.assign ? world.assign->clusterCities : fallback.clusterCities;
        settings.flagFirstCities =
            flagGiven ? a.flagFirst : world.assign ? world.assign->flagFirstCities : fallback.flagFirstCities;
        settings.resetFirstCities = a.resetFirstCities;
        // A null pointer goes in only if the world has neither players nor settle settings. With
        // settle settings, even an empty player list is passed on.
        const std::vector<PlayerSpec> players =
            ResolvePlayers(a.players, world.players.empty() && !world.settle ? nullptr : &world.players);
        const Rules rules = ChooseRules(a.out, &world);
        // Without an explicit output path the input file becomes the target. This has to be
        // settled before RunOutputs is built from these options.
        if (!a.out.jsonGiven) {
            a.out.json = file;
            a.out.jsonGiven = true;
        }
        RunOutputs outputs(a.out, world.width, world.height, rules);
        std::string note;
        // An empty string means no seed was given, so one is picked and, unless quiet, reported in
        // the note.
        if (a.seed.empty()) {
            settings.seed = PickSeed();
            if (!a.out.quiet) note = PickedSeedNote(settings.seed, "assignment");
        } else {
            settings.seed = static_cast<uint32_t>(std::stoull(a.seed));
        }
        ProgressBar bar;
        ProgressBar* shown = BarToShow(bar, a.out.quiet);
        outputs.ShowOn(shown);
        RunObserver observer(shown, outputs.Shots());
        // Assign works on the world in place and reports through the observer, so Finish must come
        // afterwards to write the new owners.
        Assign(world, settings, players, rules, observer);
        outputs.Finish(world, note);
        return 0;
    }

private:
    AssignOptions a;
};

}  // namespace

std::unique_ptr<Command> AddAssignCommand(CLI::App& app) { return std::make_unique<AssignCommand>(app); }

}  // namespace tarnvale::tool
