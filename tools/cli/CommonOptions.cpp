/*
 * Declares the options that commands share and turns what was typed into values. The Add functions
 * bind options to fields of the caller's structs by reference, so those structs must stay in place
 * until parsing is over. Validators run during the parse and refuse bad text with a message; the
 * converters behind them rely on that check. After the parse, ResolvePlayers and ChooseRules
 * combine the options with what a loaded world holds, and fall back to built-in defaults.
 */
#include "tools/cli/CommonOptions.h"

#include <chrono>
#include <random>

#include "tools/cli/FileAccess.h"
#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"

namespace tarnvale::tool {

// The returned text is the error; an empty string tells CLI11 that the value passed. Both bounds
// are allowed values.
CLI::Validator IntIn(int64_t lo, int64_t hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
            size_t used = 0;
            long long v = 0;
            try {
                v = std::stoll(text, &used, 10);
            } catch (const std::exception&) {
                // Text that is no number and a number too large for long long both end up here, so
                // an overflow is reported as "expected a whole number", not as out of range.
                used = 0;
            }
            // stoll stops at the first character it cannot use: "12x" gives used = 2 against a
            // size of 3 and is refused, where the value alone would pass as 12.
            if (used == 0 || used != text.size()) return "expected a whole number in " + range + ", found '" + text + "'";
            if (v < lo || v > hi) return text + " is out of range " + range;
            return std::string();
        },
        "");
}

CLI::Validator PercentOrRandom() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "random") return std::string();
            std::string copy = text;
            // IntIn's own message is dropped for one that also mentions 'random'. It works on a
            // copy because a validator may change the text it is given.
            const std::string err = IntIn(0, 100)(copy);
            return err.empty() ? std::string() : "expected a number 0..100 or 'random', found '" + text + "'";
        },
        "");
}

// Checks the items one by one with IntIn and stops at the first bad one, naming it by its position
// from 1.
CLI::Validator IntListIn(int64_t lo, int64_t hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            if (text.empty()) return "the list is empty";
            size_t start = 0;
            for (int item = 1;; ++item) {
                const size_t comma = text.find(',', start);
                // For "3,,2" the second round has start = 2 and finds a comma at 2, so item 2 is
                // empty. For "3,2," the last start equals the size, where substr still yields "",
                // so a trailing comma is refused as an empty item 3.
                std::string value = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (value.empty()) return "item " + std::to_string(item) + " of " + text + " is empty";
                const std::string error = IntIn(lo, hi)(value);
                if (!error.empty()) return "item " + std::to_string(item) + " of " + text + ": " + error;
                if (comma == std::string::npos) return std::string();
                start = comma + 1;
            }
        },
        "");
}

// Expects text that IntListIn has accepted with bounds that fit an int; stoi throws on an empty or
// non-numeric item.
std::vector<int> IntList(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        values.push_back(std::stoi(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return values;
        start = comma + 1;
    }
}

// The sign carries the kind of scale: "8" gives 8, "1/8" gives -8. Zero stands for refused text,
// which works because neither range contains it; "1/1" is refused too, as K starts at 2.
int ScaleValue(const std::string& text) {
    const auto whole = [](const std::string& t, int64_t lo, int64_t hi) -> int64_t {
        // The limit of six digits keeps stoll from overflowing, and the digit test shuts out signs
        // and spaces that stoll would accept.
        if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return 0;
        const int64_t v = std::stoll(t);
        return v >= lo && v <= hi ? v : 0;
    };
    if (text.rfind("1/", 0) == 0) return -static_cast<int>(whole(text.substr(2), 2, 4096));
    return static_cast<int>(whole(text, 1, 64));
}

// Empty text means the option was not given and keeps the fallback whole. "random" takes over the
// fallback's number beside the random flag. Other text must already be checked as a number, since
// stol throws on anything else.
Setting ToSetting(const std::string& text, Setting fallback) {
    if (text.empty()) return fallback;
    if (text == "random") return Setting{true, fallback.value};
    return Setting{false, static_cast<int32_t>(std::stol(text))};
}

std::string SettingText(const Setting& s) { return s.random ? "random" : std::to_string(s.value); }

void AddRulesOption(CLI::App* cmd, OutputOptions& o, const std::string& extra) {
    cmd->add_option("--rules", o.rules,
                    "JSON file with the game's terrain and unit types (see 'tarnvale rules'); "
                    "- for standard input; default: " + extra)
        ->type_name("FILE")
        ->each([&o](const std::string&) { o.rulesGiven = true; });
}

void AddOutputOptions(CLI::App* cmd, OutputOptions& o, bool textByDefault, bool stages, const std::string& jsonHelp) {
    // Kept for ReportShown and PreviewShown, which decide after the parse what is printed; the
    // same flag words the defaults in the help below.
    o.textByDefault = textByDefault;
    cmd->add_option("--png", o.png, "write a picture of the world: terrain colours, cities in their owner's colour "
                                    "(first cities framed in white, marked cities dotted), spawn squares and the "
                                    "king-of-the-hill region outlined, a legend; - for standard output")
        ->type_name("FILE")
        ->each([&o](const std::string&) { o.pngGiven = true; });
    // An empty help text means that the command has no --json option.
    if (!jsonHelp.empty())
        cmd->add_option("--json", o.json, jsonHelp + "; - for standard output")
            ->type_name("FILE")
            ->each([&o](const std::string&) { o.jsonGiven = true; });
    if (stages)
        cmd->add_option("--stages", o.stages,
                        "write one picture for each progress step, showing the map as the step left it, and "
                        "contact-sheet.png with all of them, into this folder (made if missing; pictures of an "
                        "earlier run there are replaced)")
            ->type_name("DIR")
            ->each([&o](const std::string&) { o.stagesGiven = true; });
    const std::string when = textByDefault ? " (default: printed)" : " (default: not printed)";
    cmd->add_flag("--preview", o.previewOn, "print a text preview of the map" + when);
    // With excludes, giving both flags is a parse error, so no order of precedence is needed
    // between them. The same holds for --report and --no-report.
    cmd->add_flag("--no-preview", o.previewOff, "do not print the preview")->excludes("--preview");
    // The value may be left out: a bare --report then stores the default string "text". The field
    // is thus empty only when the option was not given, which is what ReportShown tests.
    cmd->add_option("--report", o.report,
                    "print the report: land share, land masses, and per player the cities, their size, the land "
                    "mass, the first city, the nearest rival first city, the resources and land near it, and the "
                    "fairness score; as text, or with 'json' as one JSON object (and no preview)" + when)
        ->type_name("[json]")
        ->expected(0, 1)
        ->default_str("text")
        ->check(CLI::IsMember({"text", "json"}));
    cmd->add_flag("--no-report", o.reportOff, "do not print the report")->excludes("--report");
    cmd->add_option("--radius", o.radius,
                    "squares around a first city whose resources and land the report counts, 0..100 (default 5)")
        ->type_name("0..100")
        ->check(IntIn(0, 100));
    // The check below runs before this callback, so a 0 from ScaleValue is not stored here; 0 in
    // o.scale keeps its meaning of a scale chosen by map size.
    cmd->add_option_function<std::string>(
           "--scale", [&o](const std::string& text) { o.scale = ScaleValue(text); },
           "pixels per square in pictures, 1..64, or 1/K for one pixel per block of K x K squares, 2..4096, "
           "each pixel in the block's commonest terrain (default: about 800 pixels across, at most 16 per "
           "square, blocks for maps longer than 1024 squares)")
        ->type_name("N|1/K")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return ScaleValue(text) != 0 ? std::string()
                                             : "expected 1..64 or 1/K with K in 2..4096, found '" + text + "'";
            },
            ""));
    cmd->add_option("--colour,--color", o.colour, "colour the preview: auto (when standard output is a terminal), "
                                          "always or never (default auto)")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    cmd->add_option("--preview-width", o.previewWidth,
                    "most columns of the preview; a wider map shows every k-th square, 10..1000 (default 100)")
        ->type_name("10..1000")
        ->check(IntIn(10, 1000));
    cmd->add_flag("--quiet,-q", o.quiet, "no progress bar and no note of a chosen seed on standard error");
}

// The fallback is wording for the help, not a value that gets applied. The text "4" also selects
// the plain quota default; other wording promises the world's quota first.
void AddPlayerOptions(CLI::App* cmd, PlayerOptions& p, const std::string& fallback) {
    cmd->add_option("--players", p.players, "number of players, 0..64 (default: " + fallback + ")")
        ->type_name("0..64")
        ->check(IntIn(0, 64));
    cmd->add_option("--city-quota", p.cityQuota,
                    "cities each player receives, 0..10000 (default: " +
                        std::string(fallback == "4" ? "4" : "the world's, else 4") + ")")
        ->type_name("0..10000")
        ->check(IntIn(0, 10000));
    cmd->add_option_function<std::string>(
           "--quotas", [&p](const std::string& text) { p.quotas = IntList(text); },
           "each player's quota in player order, e.g. 3,2,0,3 (0..10000 each); also gives the number of players")
        ->type_name("LIST")
        ->check(IntListIn(0, 10000));
    // The check can only refuse indices above 63. Whether a player exists is known once the count
    // is settled, so ResolvePlayers tests that.
    cmd->add_option_function<std::string>(
           "--exclude", [&p](const std::string& text) { p.exclude = IntList(text); },
           "players taking no part (no land mass, no city), by index from 0, e.g. 3 or 1,3")
        ->type_name("LIST")
        ->check(IntListIn(0, 63));
}

namespace {

// A count of -1 or an empty list means not given. Zero is a real value: --players 0 counts as an
// option and asks for no players.
bool AnyPlayerOption(const PlayerOptions& p) {
    return p.players >= 0 || p.cityQuota >= 0 || !p.quotas.empty() || !p.exclude.empty();
}

}  // namespace

// Settles the number of players first, then each player's quota, then who is excluded. The world's
// players serve as defaults for whatever the options leave open.
std::vector<PlayerSpec> ResolvePlayers(const PlayerOptions& p, const std::vector<PlayerSpec>* world) {
    if (!AnyPlayerOption(p) && world) return *world;
    constexpr int kDefaultPlayers = 4, kDefaultQuota = 4;
    // A count that disagrees with the list is an error rather than a cut or padded list: --players
    // 3 with --quotas 3,2 is refused. The indexing of p.quotas below depends on this.
    if (p.players >= 0 && !p.quotas.empty() && static_cast<int>(p.quotas.size()) != p.players)
        throw InputError("--quotas: gives " + std::to_string(p.quotas.size()) + " quotas, but --players is " +
                         std::to_string(p.players));
    // The --players option has its own limit of 64, but a list sets the count by its length, so it
    // is limited here.
    if (p.quotas.size() > 64) throw InputError("--quotas: gives " + std::to_string(p.quotas.size()) +
                                               " quotas, more than the 64 players the tool handles");
    const int count = p.players >= 0 ? p.players
                      : !p.quotas.empty() ? static_cast<int>(p.quotas.size())
                      : world ? static_cast<int>(world->size())
                              : kDefaultPlayers;
    std::vector<PlayerSpec> players(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Players beyond the world's list have no old entry. With a world of two and --players 3,
        // player 2 gets the default quota of 4, unless an option sets one, and is not excluded.
        const PlayerSpec* old = world && i < static_cast<int>(world->size()) ? &(*world)[static_cast<size_t>(i)] : nullptr;
        PlayerSpec& s = players[static_cast<size_t>(i)];
        // The player's own entry in --quotas wins over --city-quota, then comes the world's quota,
        // then the default.
        s.cityQuota = !p.quotas.empty() ? p.quotas[static_cast<size_t>(i)]
                      : p.cityQuota >= 0 ? p.cityQuota
                      : old ? old->cityQuota
                            : kDefaultQuota;
        // Giving --exclude replaces the world's exclusions instead of adding to them: if the world
        // excludes player 1, --exclude 2 leaves only player 2 out.
        s.excluded = p.exclude.empty() && old ? old->excluded : 0;
    }
    for (int e : p.exclude) {
        if (e >= count)
            throw InputError("--exclude: player " + std::to_string(e) + " does not exist (players are 0.." +
                             std::to_string(count - 1) + ")");
        players[static_cast<size_t>(e)].excluded = 1;
    }
    return players;
}

// The seed is held as text so that the caller can tell an empty string, no seed given, from a seed
// of 0.
void AddSeedOption(CLI::App* cmd, std::string& seed, const std::string& what) {
    cmd->add_option("--seed", seed,
                    "seed of the random source, 0..4294967295; the same seed and options make the same " + what +
                        " (default: chosen at random and printed)")
        ->type_name("N")
        ->check(IntIn(0, 4294967295LL));
}

uint32_t PickSeed() {
    std::random_device device;
    const uint32_t r = device();
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Some standard libraries may give a random_device that repeats its values, so both halves of
    // the clock count are mixed in as well.
    return r ^ static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32);
}

std::string PickedSeedNote(uint32_t seed, const std::string& what) {
    return "seed " + std::to_string(seed) + " (give --seed " + std::to_string(seed) + " to make this " + what +
           " again)";
}

// A file named on the command line comes before the rules stored in the world, and the built-in
// rules come last. Errors in the JSON are labelled with the option and the file name.
Rules ChooseRules(const OutputOptions& o, const World* world) {
    if (o.rulesGiven) return RulesFromJsonText(ReadWholeFile(o.rules, "--rules"), "--rules " + TerminalSafe(o.rules));
    if (world && world->rules) return *world->rules;
    return BuiltInRules();
}

}  // namespace tarnvale::tool
