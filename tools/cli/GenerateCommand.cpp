/*
 * Turns parsed command line options into a generated world and its outputs. Options are first
 * bound to the fields of a GenerateOptions, parsing fills those fields, and RequestFrom then
 * converts them into a GenerateRequest and checks the one limit that depends on the size of the
 * map. Run takes that request through rules, outputs, generation and the final commit, in an order
 * that lets bad input fail before a world is made.
 */
#include "tools/cli/GenerateCommand.h"

#include <algorithm>

#include "tools/cli/Commands.h"
#include "tools/cli/ProgressBar.h"
#include "tools/cli/RunOutputs.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldPicture.h"

namespace tarnvale::tool {

// CLI11 keeps references to the fields of g and writes to them while parsing, so g must stay at
// the same address until parsing is over. A field whose option is not given keeps the value it had
// before, which is why the initial values in GenerateOptions act as the defaults.
void AddGenerateOptions(CLI::App* cmd, GenerateOptions& g, bool withSeed) {
    // Fresh settings objects that serve as the source of the defaults quoted in the help. Reading
    // them here instead of from g keeps the help the same even if a caller has already changed g.
    const MapSettings m;
    const SettleSettings s;
    if (withSeed) AddSeedOption(cmd, g.seed, "world");
    // The 80 here and the 50 below are typed into the help, unlike the defaults taken from m and
    // s, so they must be changed together with the initial values in GenerateOptions.
    cmd->add_option("--width", g.width, "map columns, 4..4096 (default 80)")->type_name("4..4096")->check(IntIn(4, 4096));
    cmd->add_option("--height", g.height, "map rows, 4..4096 (default 50)")->type_name("4..4096")->check(IntIn(4, 4096));
    // The exclamation mark makes the second name store false in the same field, so one bool serves
    // both spellings.
    cmd->add_flag("--wrap-x,!--no-wrap-x", g.wrapX,
                  "the last column neighbours the first / it does not (default: wraps in x)");
    cmd->add_flag("--wrap-y,!--no-wrap-y", g.wrapY,
                  "the last row neighbours the first / it does not (default: does not wrap in y)");
    // These settings are kept as text because the word random is as valid as a number; RequestFrom
    // turns them into Setting values. The lambda may capture cmd by reference since it is used
    // only inside this function, while target refers to a field of g and so outlives the call.
    const auto pct = [&](const char* name, std::string& target, const std::string& help, const Setting& d) {
        cmd->add_option(name, target, help + " (default " + SettingText(d) + ")")
            ->type_name("0..100|random")
            ->check(PercentOrRandom());
    };
    pct("--water-percent", g.waterPercent,
        "share of the map left as sea, %; random draws the land share 0..99 %", m.waterPercent);
    pct("--fragmentation", g.fragmentation, "0 few large land masses .. 100 many small ragged ones", m.fragmentation);
    pct("--elevation", g.elevation, "share of the land that is raised (about half of it in %) and the size of "
        "each raised area", m.elevation);
    pct("--temperature", g.temperature, "0 cold .. 100 hot: the cold bands at the first and last rows shrink and "
        "the hot band at the middle row grows", m.temperature);
    pct("--wetness", g.wetness, "0 dry .. 100 wet: a wet world has wider cold bands and a narrower hot band",
        m.wetness);
    pct("--resource-level", g.resourceLevel, "number and value of resources (value 150 + level); random also "
        "draws each resource's value", m.resourceLevel);
    cmd->add_flag("--make-resources,!--no-make-resources", g.makeResources,
                  "run the resource stage / do not (default: resources are made)");
    cmd->add_option("--city-count", g.settle.cityCount,
                    "cities to place, 0..10000; fewer when the map is too crowded (default " +
                        std::to_string(s.cityCount) + ")")
        ->type_name("0..10000")->check(IntIn(0, 10000));
    cmd->add_option("--city-size", g.settle.citySize,
                    "base size of a city, 0..100000; a player's first city gets size 100 (default " +
                        std::to_string(s.citySize) + ")")
        ->type_name("0..100000")->check(IntIn(0, 100000));
    cmd->add_option("--city-size-spread", g.settle.citySizeSpread,
                    "how far a size may differ from the base, % of the base, 0..100: with size 50 and spread 20 "
                    "sizes are 40..59 (default " + std::to_string(s.citySizeSpread) + ")")
        ->type_name("0..100")->check(IntIn(0, 100));
    cmd->add_option("--entry-chance", g.settle.entryChance,
                    "chance in % that a city gets an entry of its type's entry list, 0..101; 100 gives 99 in "
                    "100, 101 always (default " + std::to_string(s.entryChance) + ")")
        ->type_name("0..101")->check(IntIn(0, 101));
    AddPlayerOptions(cmd, g.players, "4");
    cmd->add_flag("--cluster-cities,!--no-cluster-cities", g.settle.clusterCities,
                  "a player's cities are the nearest ones around a centre city (or, with no land mass per "
                  "player, whole shares at once) / taken at random (default: not clustered)");
    cmd->add_flag("--flag-first-cities,!--no-flag-first-cities", g.settle.flagFirstCities,
                  "set isFirstCity on each player's first city / do not (default: set); first cities get size "
                  "100 and no entry either way");
    cmd->add_flag("--mark-cities,!--no-mark-cities", g.settle.markCities,
                  "mark random cities / do not (default: no marking)");
    cmd->add_option("--mark-count", g.settle.markCount,
                    "cities to mark, 0..10000; 0, or more than there are cities, draws the number (default 0)")
        ->type_name("0..10000")->check(IntIn(0, 10000));
    cmd->add_flag("--make-ctf-spawns,!--no-make-ctf-spawns", g.settle.makeCtfSpawns,
                  "make capture-the-flag spawn squares / do not (default: none)");
    cmd->add_option("--ctf-spawn-count", g.settle.ctfSpawnCount,
                    "spawn squares to make, 0..10000, each on a square without a city (default " +
                        std::to_string(s.ctfSpawnCount) + ")")
        ->type_name("0..10000")->check(IntIn(0, 10000));
    cmd->add_flag("--make-koth-region,!--no-make-koth-region", g.settle.makeKothRegion,
                  "make the king-of-the-hill region around a random centre / do not (default: none)");
    // The real upper limit depends on both map sides, which may come later on the command line, so
    // any 32-bit integer passes here and RequestFrom checks the range.
    cmd->add_option("--koth-square-count", g.settle.kothSquareCount,
                    "the region lists this many squares plus one, -1 (empty) up to the shorter map side squared "
                    "minus 1 (default " + std::to_string(s.kothSquareCount) + ")")
        ->type_name("N")->check(IntIn(INT32_MIN, INT32_MAX));
    // The choice of rules is stored in g.out, where Run hands it to ChooseRules, although the
    // other output options are added separately by the command.
    AddRulesOption(cmd, g.out, "the built-in rules");
}

// Call this after parsing. The settlement settings were parsed straight into their final type and
// are copied whole, while the six map settings still need converting from text, each with its
// default passed alongside.
GenerateRequest RequestFrom(const GenerateOptions& g) {
    GenerateRequest q;
    q.width = g.width;
    q.height = g.height;
    q.wrapX = g.wrapX;
    q.wrapY = g.wrapY;
    const MapSettings defaults;
    q.map.waterPercent = ToSetting(g.waterPercent, defaults.waterPercent);
    q.map.fragmentation = ToSetting(g.fragmentation, defaults.fragmentation);
    q.map.elevation = ToSetting(g.elevation, defaults.elevation);
    q.map.temperature = ToSetting(g.temperature, defaults.temperature);
    q.map.wetness = ToSetting(g.wetness, defaults.wetness);
    q.map.resourceLevel = ToSetting(g.resourceLevel, defaults.resourceLevel);
    q.map.makeResources = g.makeResources;
    q.settle = g.settle;
    // Held in 64 bits so that squaring the side cannot overflow. On the default 80 x 50 map the
    // shorter side is 50, so the largest count accepted is 50 * 50 - 1 = 2499 and 2500 is refused.
    // The check runs whether or not a region is to be made.
    const int64_t shorter = std::min(g.width, g.height);
    if (q.settle.kothSquareCount < -1 || q.settle.kothSquareCount > shorter * shorter - 1)
        throw InputError("--koth-square-count: " + std::to_string(q.settle.kothSquareCount) +
                         " is out of range -1.." + std::to_string(shorter * shorter - 1) + " for a map of " +
                         std::to_string(g.width) + " x " + std::to_string(g.height) + " squares");
    q.players = ResolvePlayers(g.players, nullptr);
    // Expects decimal text that fits in 32 bits, since the cast would keep only the low 32 bits of
    // a larger number. Empty text means that no seed was given and leaves the choice to the
    // caller.
    if (!g.seed.empty()) q.seed = static_cast<uint32_t>(std::stoull(g.seed));
    return q;
}

namespace {

class GenerateCommand : public Command {
public:
    explicit GenerateCommand(CLI::App& app) {
        app_ = app.add_subcommand("generate", "make a world: MakeMap, then MakeUnitsAndMines");
        AddGenerateOptions(app_, g);
        AddOutputOptions(app_, g.out, true, true, "write the world file: seed, every setting as given and as "
                         "resolved, the map as rows of codes, every result list, the players and the rules");
    }
    int Run() override {
        GenerateRequest q = RequestFrom(g);
        const Rules rules = ChooseRules(g.out, nullptr);
        // Built before generation so that an unusable output stops the run early. It keeps
        // references to g.out and rules, so both have to outlive it.
        RunOutputs outputs(g.out, g.width, g.height, rules);

        std::string note;
        // Tests the text and not the number, so a seed of 0 given by the user is kept and not
        // replaced by a picked one.
        if (g.seed.empty()) {
            q.seed = PickSeed();
            if (!g.out.quiet) note = PickedSeedNote(q.seed, "world");
        }
        ProgressBar bar;
        // Null when no bar is to be drawn; RunOutputs tests the pointer before each use.
        ProgressBar* shown = BarToShow(bar, g.out.quiet);
        outputs.ShowOn(shown);
        // The sink from Shots points back into outputs, which must therefore stay in place until
        // Generate has returned.
        RunObserver observer(shown, outputs.Shots());
        const World world = Generate(q, rules, observer);
        outputs.Finish(world, note);
        return 0;
    }

private:
    // The parser holds references into this member, so the command must not be copied or moved
    // once built; handing on its unique_ptr is fine, as the object itself stays put.
    GenerateOptions g;
};

}  // namespace

std::unique_ptr<Command> AddGenerateCommand(CLI::App& app) { return std::make_unique<GenerateCommand>(app); }

}  // namespace tarnvale::tool
