// The options that several commands share (values with their ranges, the
// outputs, the players, the seed and the rules) and what they resolve to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/world/GameRules.h"
#include "tools/world/WorldFile.h"

namespace tarnvale::tool {

// A whole number in lo..hi.
CLI::Validator IntIn(int64_t lo, int64_t hi);
// A list of whole numbers in lo..hi, "3,2,0"; no item may be empty.
CLI::Validator IntListIn(int64_t lo, int64_t hi);
// The numbers of a list IntListIn accepted.
std::vector<int> IntList(const std::string& text);
// A percentage 0..100, or the word random.
CLI::Validator PercentOrRandom();
// --scale: "N" pixels per square (1..64) or "1/K" one pixel per K x K
// squares (2..4096), as the picture's scale (N, or -K).
int ScaleValue(const std::string& text);
Setting ToSetting(const std::string& text, Setting fallback);
std::string SettingText(const Setting& s);

struct OutputOptions {
    std::string png;          // --png FILE
    std::string json;         // --json FILE
    std::string stages;       // --stages DIR
    bool pngGiven = false, jsonGiven = false, stagesGiven = false;  // even when given as ""
    bool textByDefault = true;  // preview and report printed unless turned off
    bool previewOn = false;   // --preview
    bool previewOff = false;  // --no-preview
    std::string report;       // --report [text|json]: "" when not given
    bool reportOff = false;   // --no-report
    int radius = 5;           // --radius: squares around a first city in the report
    int scale = 0;            // --scale: pixels per square; -k one pixel per k x k squares; 0 = chosen by map size
    std::string colour = "auto";
    int previewWidth = 100;   // --preview-width: columns of the text preview
    bool quiet = false;       // --quiet
    std::string rules;        // --rules FILE
    bool rulesGiven = false;

    // The report as JSON on standard output (and nothing else there).
    bool ReportJson() const { return report == "json" && !reportOff; }
    // A file written to standard output ("-") leaves no room there for the
    // text that is printed by default.
    bool StdoutTaken() const { return png == "-" || json == "-"; }
    bool ReportShown() const { return !reportOff && (!report.empty() || (textByDefault && !StdoutTaken())); }
    bool PreviewShown() const {
        return !previewOff && (previewOn || (textByDefault && !ReportJson() && !StdoutTaken()));
    }
};

void AddRulesOption(CLI::App* cmd, OutputOptions& o, const std::string& extra);
void AddOutputOptions(CLI::App* cmd, OutputOptions& o, bool textByDefault, bool stages, const std::string& jsonHelp);

struct PlayerOptions {
    int players = -1;            // --players
    int cityQuota = -1;          // --city-quota
    std::vector<int> quotas;     // --quotas
    std::vector<int> exclude;    // --exclude
};

void AddPlayerOptions(CLI::App* cmd, PlayerOptions& p, const std::string& fallback);
// The players the options give; without any player option, `world`'s (when
// not null), else four players of quota 4.
std::vector<PlayerSpec> ResolvePlayers(const PlayerOptions& p, const std::vector<PlayerSpec>* world);

void AddSeedOption(CLI::App* cmd, std::string& seed, const std::string& what);
// A seed for a run that was given none.
uint32_t PickSeed();
// What standard error says of a picked seed: how to make this `what` again.
std::string PickedSeedNote(uint32_t seed, const std::string& what);

// --rules FILE, else the rules stored in `world` (when not null), else the built-in rules.
Rules ChooseRules(const OutputOptions& o, const World* world);

}  // namespace tarnvale::tool
