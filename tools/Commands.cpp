/*
 * Parses the command line of a tool with the commands generate, assign, render and rules, runs the
 * chosen one, and turns its result into files and terminal text. Each Add function binds options
 * to a struct owned by RunTool, and the matching Run function reads that struct once parsing has
 * filled it. The world commands settle rules, scale and, except for render, players first, then
 * call CheckOutputs before they generate, assign or draw, and end in WriteOutputs, which commits
 * the files before it prints. Many fields use -1 or an empty string for "not given", so a default
 * or a value stored in the world can step in later. An InputError thrown by a command ends in
 * RunTool as one line on standard error and kExitBadInput.
 */
#include "Commands.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include <CLI/CLI.hpp>

#include "Engine.h"
#include "Errors.h"
#include "Files.h"
#include "Picture.h"
#include "Progress.h"
#include "Rules.h"
#include "Text.h"
#include "World.h"

namespace tarnvale::tool {

namespace {

// ---- Help text ---------------------------------------------------------------

// Help lines of at most about 110 columns: descriptions wrapped at word
// boundaries under their column, and flags shown without CLI11's "{false}"
// note on the negated names.
class HelpFormatter : public CLI::Formatter {
public:
    // Descriptions start at this column. RunTool passes the same constant to column_width, and the
    // wrapping below leaves 110 - 34 = 76 characters for the description.
    static constexpr size_t kColumn = 34;
    static constexpr size_t kWidth = 110;

    // Fills lines greedily, word by word. Reading with >> collapses every run of white space, line
    // breaks included, to one space. A word longer than the width is not split but gets a line of
    // its own, and empty text gives an empty string.
    static std::string Wrap(const std::string& text, size_t width) {
        std::string out, line;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            // The 1 is the joining space: at width 10, "aaaa bbbb" has 9 characters, and adding
            // "cc" would make 9 + 1 + 2 = 12, so "cc" starts a new line. The test for an empty
            // line keeps a too long first word from putting out a blank line.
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
            // Each erase shortens the name and the search starts again from the front, until none
            // of that note is left.
            for (size_t at; (at = name.find(note)) != std::string::npos;) name.erase(at, std::string(note).size());
        }
        std::stringstream out;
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
        // An app without a description yields nothing at all, not a lone line break.
        return text.empty() ? std::string() : Wrap(text, kWidth) + "\n";
    }
};

// ---- Option values ---------------------------------------------------------

// A whole number in lo..hi.
CLI::Validator IntIn(int64_t lo, int64_t hi) {
    // By CLI11's convention an empty result accepts the value and any other string is the error
    // shown to the user. The text is taken by reference but left unchanged, so the bound variable
    // gets what was typed.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
            size_t used = 0;
            long long v = 0;
            try {
                // stoll stops at the first character that does not fit, so the count of characters
                // used must equal the length: "12x" uses 2 of 3 and is refused, as is "1.5" with 1
                // of 3.
                v = std::stoll(text, &used, 10);
            } catch (const std::exception&) {
                // Text without a number and a number too large for long long both arrive here, so
                // both are reported as "expected a whole number", not as out of range.
                used = 0;
            }
            if (used == 0 || used != text.size()) return "expected a whole number in " + range + ", found '" + text + "'";
            if (v < lo || v > hi) return text + " is out of range " + range;
            return std::string();
        },
        "");
}

// A percentage 0..100, or the word random.
CLI::Validator PercentOrRandom() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "random") return std::string();
            std::string copy = text;
            // IntIn serves only as a yes or no test here; its message is replaced by one that also
            // names the word random.
            const std::string err = IntIn(0, 100)(copy);
            return err.empty() ? std::string() : "expected a number 0..100 or 'random', found '" + text + "'";
        },
        "");
}

// Empty text means the option was not given and keeps the fallback whole. "random" sets the flag
// but still carries the fallback's number along. Other text must have passed PercentOrRandom,
// because stol throws on anything that is not a number.
Setting ToSetting(const std::string& text, Setting fallback) {
    if (text.empty()) return fallback;
    if (text == "random") return Setting{true, fallback.value};
    return Setting{false, static_cast<int32_t>(std::stol(text))};
}

std::string SettingText(const Setting& s) { return s.random ? "random" : std::to_string(s.value); }

// ---- Shared options ---------------------------------------------------------

struct OutputOptions {
    std::string png;          // --png FILE
    std::string json;         // --json FILE
    std::string stages;       // --stages DIR
    // The starting values of preview and report do not last: AddOutputOptions overwrites both,
    // with false for render.
    bool preview = true;      // --preview / --no-preview
    bool report = true;       // --report / --no-report
    int scale = 0;            // --scale: pixels per square, 0 = chosen by map size
    // WriteOutputs compares this with the exact words "always" and "auto", so a change to the
    // accepted words in AddOutputOptions must be made there too.
    std::string colour = "auto";
    int previewWidth = 100;   // --preview-width: columns of the text preview
    bool quiet = false;       // --quiet
    // Empty lets ChooseRules fall back to the world's rules or the built-in ones.
    std::string rules;        // --rules FILE
};

// The last argument is help text only. The fallback itself is decided in ChooseRules, so the two
// have to be changed together.
void AddRulesOption(CLI::App* cmd, OutputOptions& o, const std::string& extra) {
    cmd->add_option("--rules", o.rules,
                    "JSON file with the game's terrain and unit types (see 'tarnvale rules'); "
                    "default: " + extra)
        ->type_name("FILE");
}

// Registers the options that the world commands share. An empty jsonHelp leaves out --json, and
// without stages both --stages and --quiet are missing, so for render those fields keep their
// initial values.
void AddOutputOptions(CLI::App* cmd, OutputOptions& o, bool textByDefault, bool stages, const std::string& jsonHelp) {
    // Set before parsing, because a flag that is absent from the command line leaves its bound
    // variable as it stands.
    o.preview = textByDefault;
    o.report = textByDefault;
    cmd->add_option("--png", o.png, "write a picture of the world: terrain colours, cities in their owner's colour "
                                    "(first cities framed in white, marked cities dotted), spawn squares and the "
                                    "king-of-the-hill region outlined, a legend")
        ->type_name("FILE");
    if (!jsonHelp.empty()) cmd->add_option("--json", o.json, jsonHelp)->type_name("FILE");
    if (stages)
        cmd->add_option("--stages", o.stages,
                        "write one picture per progress step, taken when the step is reported, and "
                        "contact-sheet.png with all of them, into this folder (made if missing)")
            ->type_name("DIR");
    const std::string when = textByDefault ? " (default: printed)" : " (default: not printed)";
    // The exclamation mark is CLI11's sign for a negated name: both spellings write the same
    // variable, the second one with false.
    cmd->add_flag("--preview,!--no-preview", o.preview, "print / do not print a text preview of the map" + when);
    cmd->add_flag("--report,!--no-report", o.report,
                  "print / do not print the report: land share, land masses, and per player the cities, their "
                  "size, the land mass, the first city and the distance to the nearest rival first city" + when);
    // The range starts at 1, so 0 cannot be typed and stays free to mean "choose by map size".
    cmd->add_option("--scale", o.scale, "pixels per square in pictures, 1..64 (default: about 800 pixels across, "
                                        "at most 16 per square)")
        ->type_name("1..64")
        ->check(IntIn(1, 64));
    cmd->add_option("--colour", o.colour, "colour the preview: auto (when standard output is a terminal), "
                                          "always or never (default auto)")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    cmd->add_option("--preview-width", o.previewWidth,
                    "most columns of the preview; a wider map shows every k-th square, 10..1000 (default 100)")
        ->type_name("10..1000")
        ->check(IntIn(10, 1000));
    if (stages) cmd->add_flag("--quiet,-q", o.quiet, "no progress bar and no note of a chosen seed on standard error");
}

struct PlayerOptions {
    // In both numbers -1 means "not given". It lies outside the accepted ranges, where 0 is a real
    // request for no players or no cities.
    int players = -1;            // --players
    int cityQuota = -1;          // --city-quota
    std::vector<int> quotas;     // --quotas
    std::vector<int> exclude;    // --exclude
};

void AddPlayerOptions(CLI::App* cmd, PlayerOptions& p, const std::string& fallback) {
    cmd->add_option("--players", p.players, "number of players, 0..64 (default: " + fallback + ")")
        ->type_name("0..64")
        ->check(IntIn(0, 64));
    // The fallback text is also compared here: "4", as generate passes it, means there is no world
    // to take a quota from. Rewording that argument would change this help line as well.
    cmd->add_option("--city-quota", p.cityQuota,
                    "cities each player receives, 0..10000 (default: " +
                        std::string(fallback == "4" ? "4" : "the world's, else 4") + ")")
        ->type_name("0..10000")
        ->check(IntIn(0, 10000));
    // The list is split at commas and the range applies to each piece, so in 3,x,2 only the x is
    // at fault.
    cmd->add_option("--quotas", p.quotas,
                    "each player's quota in player order, e.g. 3,2,0,3 (0..10000 each); also gives the number "
                    "of players")
        ->type_name("LIST")
        ->delimiter(',')
        ->check(IntIn(0, 10000));
    // 63 is the last index of the 64 players allowed. Whether a player exists depends on the final
    // count, which ResolvePlayers checks.
    cmd->add_option("--exclude", p.exclude,
                    "players taking no part (no land mass, no city), by index from 0, e.g. 3 or 1,3")
        ->type_name("LIST")
        ->delimiter(',')
        ->check(IntIn(0, 63));
}

bool AnyPlayerOption(const PlayerOptions& p) {
    // The tests use >= 0, so --players 0 counts as given.
    return p.players >= 0 || p.cityQuota >= 0 || !p.quotas.empty() || !p.exclude.empty();
}

// Merges options, the world's players and defaults, in that order of preference, for each value
// separately. For a world with quotas 2,5,1 and only --players 4, the first three players keep 2,
// 5 and 1 and the fourth gets the default 4. The world pointer may be null, as it is for generate.
std::vector<PlayerSpec> ResolvePlayers(const PlayerOptions& p, const std::vector<PlayerSpec>* world) {
    // With no player option the world's list is returned as it is, even when it is empty.
    if (!AnyPlayerOption(p) && world) return *world;
    constexpr int kDefaultPlayers = 4, kDefaultQuota = 4;
    // Together with the count below, this makes a non-empty quota list exactly as long as the
    // player list, which the indexing by player further down relies on.
    if (p.players >= 0 && !p.quotas.empty() && static_cast<int>(p.quotas.size()) != p.players)
        throw InputError("--quotas: gives " + std::to_string(p.quotas.size()) + " quotas, but --players is " +
                         std::to_string(p.players));
    // This matters when --quotas is given alone and sets the number of players; beside --players
    // the length is already bound to at most 64.
    if (p.quotas.size() > 64) throw InputError("--quotas: gives " + std::to_string(p.quotas.size()) +
                                               " quotas, more than the 64 players the tool handles");
    const int count = p.players >= 0 ? p.players
                      : !p.quotas.empty() ? static_cast<int>(p.quotas.size())
                      : world ? static_cast<int>(world->size())
                              : kDefaultPlayers;
    std::vector<PlayerSpec> players(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Null for a player beyond the end of the world's list, who then has nothing to inherit.
        const PlayerSpec* old = world && i < static_cast<int>(world->size()) ? &(*world)[static_cast<size_t>(i)] : nullptr;
        PlayerSpec& s = players[static_cast<size_t>(i)];
        s.cityQuota = !p.quotas.empty() ? p.quotas[static_cast<size_t>(i)]
                      : p.cityQuota >= 0 ? p.cityQuota
                      : old ? old->cityQuota
                            : kDefaultQuota;
        // Exclusions are replaced, not merged: if the world excludes player 1 and the command says
        // --exclude 3, player 1 takes part again and only player 3 is out.
        s.excluded = p.exclude.empty() && old ? old->excluded : 0;
    }
    for (int e : p.exclude) {
        // Only the upper end needs a test, since the option's own check admits no negative index.
        // With 4 players, 3 is the last one accepted.
        if (e >= count)
            throw InputError("--exclude: player " + std::to_string(e) + " does not exist (players are 0.." +
                             std::to_string(count - 1) + ")");
        players[static_cast<size_t>(e)].excluded = 1;
    }
    return players;
}

// ---- Running and writing ---------------------------------------------------

bool IsTerminal(int fd) {
    // A dumb terminal counts as no terminal, while an unset TERM does not. The answer decides both
    // the colour of the preview and the progress display.
    if (!::isatty(fd)) return false;
    const char* term = std::getenv("TERM");
    return !(term && std::string(term) == "dumb");
}

// The three parts are joined by xor, so the clock still varies the seed on a platform whose
// random_device repeats its sequence. Any 32-bit result is a valid --seed value, which lets a
// printed seed be given back.
uint32_t PickSeed() {
    std::random_device device;
    const uint32_t r = device();
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Widening to an unsigned 64-bit value first makes the shift bring in the upper half of the
    // clock count without sign bits.
    return r ^ static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32);
}

// Fails early, before any work, on outputs that cannot be written.
void CheckOutputs(const OutputOptions& o, int32_t width, int32_t height, int scale) {
    std::set<std::string> seen;
    for (const auto& [path, what] : {std::pair{o.png, "--png"}, std::pair{o.json, "--json"}}) {
        if (path.empty()) continue;
        CheckWritable(path, what);
        // Compares the resolved path, not the typed one, so an existing w.json also given as
        // ./w.json is recognised as the same file.
        const std::string canonical = std::filesystem::weakly_canonical(path).string();
        if (!seen.insert(canonical).second)
            throw InputError(std::string(what) + " " + path + ": the same file is already given to another option");
    }
    if (!o.stages.empty()) {
        std::error_code ec;
        const std::filesystem::path dir(o.stages);
        // The error code overloads report a failed lookup as false instead of throwing. A folder
        // that does not exist yet passes, because it is made later.
        if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
            throw InputError("--stages " + o.stages + ": exists and is not a folder");
        // Climbs to the nearest ancestor that exists, since that is where new folders would be
        // made: for a/b/c with only a present, the write test applies to a.
        std::filesystem::path existing = dir;
        while (!existing.empty() && !std::filesystem::exists(existing, ec)) existing = existing.parent_path();
        // A relative path such as "shots" with no existing part runs out of parents and becomes
        // empty, which stands for the current folder.
        if (existing.empty()) existing = ".";
        if (::access(existing.c_str(), W_OK) != 0)
            throw InputError("--stages " + o.stages + ": the folder " + existing.string() + " is not writable");
    }
    // The size limit applies only when pictures are asked for. A side of 4096 squares passes at
    // scale 4 with exactly 16384 pixels and fails at 5 with 20480. The product is taken in 64 bits
    // so that it cannot overflow before the comparison.
    if (!o.png.empty() || !o.stages.empty()) {
        constexpr int64_t kMaxSide = 16384;
        if (static_cast<int64_t>(width) * scale > kMaxSide || static_cast<int64_t>(height) * scale > kMaxSide)
            throw InputError("--scale: " + std::to_string(scale) + " pixels per square makes the picture of a " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " map wider or higher than 16384 pixels");
    }
}

// A file name for stage picture `index`: "03-filling-land-masses.png".
std::string StageFileName(size_t index, const std::string& label) {
    // Each run of other characters becomes one hyphen, with none at either end: index 0 and
    // "Filling (2)" give 01-filling-2.png.
    std::string slug;
    for (char c : label) {
        // The casts are needed because isalnum and tolower are undefined for negative values,
        // which a plain char can hold for bytes outside ASCII.
        if (std::isalnum(static_cast<unsigned char>(c))) slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-') slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    char number[32];
    // The number keeps names apart when two labels are equal, and its two digits keep the files in
    // step order when sorted by name, up to 99 steps.
    std::snprintf(number, sizeof number, "%02zu", index + 1);
    return std::string(number) + "-" + (slug.empty() ? "step" : slug) + ".png";
}

// Writes the files all or nothing, then prints `note` (if any) on standard
// error and the preview and report on standard output.
void WriteOutputs(const World& world, const Rules& rules, const OutputOptions& o, int scale,
                  std::vector<StageShot>* shots, const std::string& note) {
    // All text and pictures are produced before Commit is called, so an exception while drawing
    // leaves this function with nothing committed or printed.
    OutputSet out;
    if (!o.json.empty()) out.Add(o.json, WorldToJsonText(world), "--json");
    if (!o.png.empty()) out.Add(o.png, EncodePng(DrawWorld(world, rules, scale, "", true)), "--png");
    // The list of shots may be null, as render passes it.
    if (!o.stages.empty() && shots) {
        out.AddFolder(o.stages, "--stages");
        const std::filesystem::path dir(o.stages);
        for (size_t i = 0; i < shots->size(); ++i) {
            const StageShot& shot = (*shots)[i];
            // The picture's title carries i + 1, the same number that StageFileName puts in front
            // of the file name.
            out.Add((dir / StageFileName(i, shot.label)).string(),
                    EncodePng(DrawWorld(shot.world, rules, scale, std::to_string(i + 1) + " " + shot.label, false)),
                    "--stages");
        }
        out.Add((dir / "contact-sheet.png").string(), EncodePng(DrawContactSheet(*shots, rules)), "--stages");
    }
    out.Commit();

    // The note goes to standard error so that redirected standard output holds only the preview
    // and the report.
    if (!note.empty()) std::fprintf(stderr, "tarnvale: %s\n", note.c_str());
    const bool colour = o.colour == "always" || (o.colour == "auto" && IsTerminal(STDOUT_FILENO));
    if (o.preview) std::cout << Preview(world, rules, colour, o.previewWidth);
    // The blank line is a separator and appears only when both texts are printed.
    if (o.preview && o.report) std::cout << "\n";
    if (o.report) std::cout << Report(world, rules);
    std::cout.flush();
}

// A --rules file wins over rules stored in the world, and those win over the built-in ones. The
// world may be null, and a world without rules falls through to the last line.
Rules ChooseRules(const OutputOptions& o, const World* world) {
    if (!o.rules.empty()) return LoadRulesFile(o.rules);
    if (world && world->rules) return *world->rules;
    return BuiltInRules();
}

// ---- The commands -----------------------------------------------------------

struct GenerateOptions {
    // Kept as text so that empty can mean "not given", since every 32-bit number, 0 included, is a
    // usable seed.
    std::string seed;
    // The help texts in AddGenerate spell out these defaults and the wrap defaults by hand, so
    // they must be changed along with them.
    int32_t width = 80, height = 50;
    bool wrapX = true, wrapY = false;
    // Text, because each may be a number or the word random; ToSetting converts them after
    // parsing, and empty keeps the default of MapSettings.
    std::string waterPercent, fragmentation, elevation, temperature, wetness, resourceLevel;
    bool makeResources = true;
    SettleSettings settle;
    PlayerOptions players;
    OutputOptions out;
};

// The range check is what allows the Run functions to convert the text with stoull and narrow it
// to 32 bits without loss.
void AddSeedOption(CLI::App* cmd, std::string& seed, const std::string& what) {
    cmd->add_option("--seed", seed,
                    "seed of the random source, 0..4294967295; the same seed and options make the same " + what +
                        " (default: chosen at random and printed)")
        ->type_name("N")
        ->check(IntIn(0, 4294967295LL));
}

// The options hold references into g, so g has to outlive parsing. The returned command lets
// RunTool ask whether it was the one chosen.
CLI::App* AddGenerate(CLI::App& app, GenerateOptions& g) {
    CLI::App* cmd = app.add_subcommand("generate", "make a world: MakeMap, then MakeUnitsAndMines");
    // These two default objects only supply the numbers shown in the help; the parsed values go
    // into g.
    const MapSettings m;
    const SettleSettings s;
    AddSeedOption(cmd, g.seed, "world");
    cmd->add_option("--width", g.width, "map columns, 4..4096 (default 80)")->type_name("4..4096")->check(IntIn(4, 4096));
    cmd->add_option("--height", g.height, "map rows, 4..4096 (default 50)")->type_name("4..4096")->check(IntIn(4, 4096));
    cmd->add_flag("--wrap-x,!--no-wrap-x", g.wrapX,
                  "the last column neighbours the first / it does not (default: wraps in x)");
    cmd->add_flag("--wrap-y,!--no-wrap-y", g.wrapY,
                  "the last row neighbours the first / it does not (default: does not wrap in y)");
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
    // This upper limit is that of the largest map, 4096 x 4096. The limit for the actual map needs
    // the final width and height, so RunGenerate checks again after parsing.
    cmd->add_option("--koth-square-count", g.settle.kothSquareCount,
                    "the region lists this many squares plus one, -1 (empty) up to the shorter map side squared "
                    "minus 1 (default " + std::to_string(s.kothSquareCount) + ")")
        ->type_name("N")->check(IntIn(-1, 4096LL * 4096 - 1));
    AddRulesOption(cmd, g.out, "the built-in rules");
    AddOutputOptions(cmd, g.out, true, true, "write the world file: seed, every setting as given and as resolved, "
                     "the map as rows of codes, every result list, the players and the rules");
    return cmd;
}

int RunGenerate(GenerateOptions& g) {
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
    // For the default 80 x 50 map the shorter side is 50, so the largest count is 50 * 50 - 1 =
    // 2499.
    const int64_t shorter = std::min(g.width, g.height);
    if (q.settle.kothSquareCount > shorter * shorter - 1)
        throw InputError("--koth-square-count: " + std::to_string(q.settle.kothSquareCount) +
                         " is out of range -1.." + std::to_string(shorter * shorter - 1) + " for a " +
                         std::to_string(g.width) + " x " + std::to_string(g.height) + " map");
    q.players = ResolvePlayers(g.players, nullptr);
    const Rules rules = ChooseRules(g.out, nullptr);
    const int scale = g.out.scale > 0 ? g.out.scale : DefaultScale(g.width, g.height);
    CheckOutputs(g.out, g.width, g.height, scale);

    std::string note;
    if (g.seed.empty()) {
        q.seed = PickSeed();
        // Only a seed chosen here is announced, as the user already knows one that was given;
        // --quiet suppresses the note.
        if (!g.out.quiet)
            note = "seed " + std::to_string(q.seed) + " (give --seed " + std::to_string(q.seed) +
                   " to make this world again)";
    } else {
        q.seed = static_cast<uint32_t>(std::stoull(g.seed));
    }
    // The first argument is true only on a terminal without --quiet, the second only with
    // --stages. The observer must live until WriteOutputs returns, which reads its shots.
    RunObserver observer(!g.out.quiet && IsTerminal(STDERR_FILENO), !g.out.stages.empty());
    const World world = Generate(q, rules, observer);
    WriteOutputs(world, rules, g.out, scale, &observer.shots(), note);
    return 0;
}

struct AssignOptions {
    std::string world;
    std::string seed;
    // These two count only when their flag was on the command line; otherwise RunAssign takes the
    // values from the world.
    bool cluster = false, flagFirst = true;
    bool resetFirstCities = false;
    PlayerOptions players;
    OutputOptions out;
};

CLI::App* AddAssign(CLI::App& app, AssignOptions& a) {
    CLI::App* cmd = app.add_subcommand(
        "assign", "give the cities of a world file to the players: AssignOwnersToCities; writes the world back "
                  "with the new owners");
    cmd->add_option("WORLD", a.world, "the world file (as written by generate, or made by hand)")
        ->required()
        ->type_name("WORLD.json");
    AddSeedOption(cmd, a.seed, "assignment");
    AddPlayerOptions(cmd, a.players, "the world's players, else 4");
    cmd->add_flag("--cluster-cities,!--no-cluster-cities", a.cluster,
                  "as for generate (default: the world's setting, else not clustered)");
    cmd->add_flag("--flag-first-cities,!--no-flag-first-cities", a.flagFirst,
                  "as for generate (default: the world's setting, else set)");
    cmd->add_flag("--reset-first-cities", a.resetFirstCities,
                  "clear isFirstCity on every city first; otherwise cities that are first cities in the file are "
                  "handed out first, as preset first cities");
    AddRulesOption(cmd, a.out, "the rules stored in the world, else the built-in rules");
    AddOutputOptions(cmd, a.out, true, true, "where to write the world (default: back to WORLD.json)");
    return cmd;
}

// The command is passed in as well because the bools in the options cannot show whether a flag was
// given or merely kept its initial value.
int RunAssign(AssignOptions& a, CLI::App* cmd) {
    const std::string file = a.world;
    World world = WorldFromJsonText(ReadWholeFile(file, "WORLD"), file);
    AssignSettings settings;
    // Looks for either spelling of the flag; only whether the sum is above zero matters.
    const bool clusterGiven = cmd->count("--cluster-cities") + cmd->count("--no-cluster-cities") > 0;
    const bool flagGiven = cmd->count("--flag-first-cities") + cmd->count("--no-flag-first-cities") > 0;
    const SettleSettings fallback = world.settle.value_or(SettleSettings{});
    // The order is: flag on the command line, settings of the last assignment stored in the world,
    // the world's settle settings, built-in default. The first one present decides.
    settings.clusterCities = clusterGiven ? a.cluster : world.assign ? world.assign->clusterCities : fallback.clusterCities;
    settings.flagFirstCities =
        flagGiven ? a.flagFirst : world.assign ? world.assign->flagFirstCities : fallback.flagFirstCities;
    settings.resetFirstCities = a.resetFirstCities;
    // An empty player list is ambiguous. Without settle settings it is treated as unknown and
    // leads to the default of 4 players; with them it is taken at its word and stays at 0 players.
    const std::vector<PlayerSpec> players =
        ResolvePlayers(a.players, world.players.empty() && !world.settle ? nullptr : &world.players);
    const Rules rules = ChooseRules(a.out, &world);
    // Must come before CheckOutputs, so that the world file, when it is the target, is also tested
    // for being writable and for a clash with --png. Its content has been read by then.
    if (a.out.json.empty()) a.out.json = file;
    const int scale = a.out.scale > 0 ? a.out.scale : DefaultScale(world.width, world.height);
    CheckOutputs(a.out, world.width, world.height, scale);
    std::string note;
    if (a.seed.empty()) {
        settings.seed = PickSeed();
        if (!a.out.quiet)
            note = "seed " + std::to_string(settings.seed) + " (give --seed " + std::to_string(settings.seed) +
                   " to make this assignment again)";
    } else {
        settings.seed = static_cast<uint32_t>(std::stoull(a.seed));
    }
    RunObserver observer(!a.out.quiet && IsTerminal(STDERR_FILENO), !a.out.stages.empty());
    // Works on the loaded world in place; the same object is then written out.
    Assign(world, settings, players, rules, observer);
    WriteOutputs(world, rules, a.out, scale, &observer.shots(), note);
    return 0;
}

struct RenderOptions {
    std::string world;
    OutputOptions out;
};

CLI::App* AddRender(CLI::App& app, RenderOptions& r) {
    CLI::App* cmd = app.add_subcommand("render", "draw a world file as a picture (and as text)");
    cmd->add_option("WORLD", r.world, "the world file")->required()->type_name("WORLD.json");
    AddRulesOption(cmd, r.out, "the rules stored in the world, else the built-in rules");
    // Text output is off unless asked for, and the empty help text and the false remove --json,
    // --stages and --quiet: drawing never writes a world.
    AddOutputOptions(cmd, r.out, false, false, "");
    return cmd;
}

int RunRender(RenderOptions& r) {
    // Because the texts are off by default here, a bare render would load the world and produce
    // nothing, so it is refused before the file is read.
    if (r.out.png.empty() && !r.out.preview && !r.out.report)
        throw InputError("render: nothing to do; give --png FILE, --preview or --report");
    const World world = WorldFromJsonText(ReadWholeFile(r.world, "WORLD"), r.world);
    const Rules rules = ChooseRules(r.out, &world);
    const int scale = r.out.scale > 0 ? r.out.scale : DefaultScale(world.width, world.height);
    CheckOutputs(r.out, world.width, world.height, scale);
    WriteOutputs(world, rules, r.out, scale, nullptr, "");
    return 0;
}

}  // namespace

int RunTool(int argc, char** argv) {
    CLI::App app("tarnvale: makes worlds for the game with the Tarnvale world generator, gives their cities to "
                 "the players, and draws them. Every result follows from the seed and the options.",
                 "tarnvale");
    app.require_subcommand(1);
    // Has to be set before the Add functions run, because a CLI11 subcommand takes over its
    // parent's formatter at the moment it is created.
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(HelpFormatter::kColumn);
    // Declared beside the app because its options write into these objects by reference, and the
    // Run functions read them after parsing.
    GenerateOptions g;
    AssignOptions a;
    RenderOptions r;
    CLI::App* generate = AddGenerate(app, g);
    CLI::App* assign = AddAssign(app, a);
    CLI::App* render = AddRender(app, r);
    CLI::App* rules = app.add_subcommand("rules", "print the built-in rules as JSON: a starting point for --rules");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help exceptions derive from ParseError, so their handlers must stand before the
        // general one; exit prints the help and returns its code.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Other early ends that CLI11 does not count as errors keep its own handling.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::string what = e.what();
        // Only a missing command gets the replacement text. Other missing arguments, such as
        // WORLD, raise the same exception type and keep their message, hence the search for the
        // word.
        if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("subcommand") != std::string::npos)
            what = "give a command: generate, assign, render or rules (see tarnvale --help)";
        std::fprintf(stderr, "tarnvale: %s\n", what.c_str());
        // Returned instead of CLI11's own exit codes, so a bad option and an InputError from a
        // command end with the same code.
        return kExitBadInput;
    }

    try {
        // require_subcommand(1) allows exactly one command, so at most one of these tests holds
        // and their order does not matter.
        if (generate->parsed()) return RunGenerate(g);
        if (assign->parsed()) return RunAssign(a, assign);
        if (render->parsed()) return RunRender(r);
        if (rules->parsed()) {
            std::fputs(BuiltInRulesText(), stdout);
            return 0;
        }
    } catch (const InputError& e) {
        // Flushed first so that text already written to standard output comes before the error
        // when both streams go to the same place. Exceptions of other types are not caught here
        // and leave RunTool.
        std::fflush(stdout);
        std::fprintf(stderr, "tarnvale: %s\n", e.what());
        return kExitBadInput;
    }
    return 0;
}

}  // namespace tarnvale::tool
