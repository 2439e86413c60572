// `tarnvale sweep`: one seed and one set of generate options, with one
// setting (or two) varied over given values: a contact sheet of the worlds,
// each frame labelled with its values and its fairness score, and the
// reports.
//
// A frame's options are the sweep's own with "--SETTING=VALUE" parsed on top
// by the generate command's own option table, so every generate setting can
// be varied and every value is checked as generate checks it.

#include <cstdio>

#include "tools/cli/Commands.h"
#include "tools/cli/FileAccess.h"
#include "tools/cli/GenerateCommand.h"
#include "tools/cli/ProgressBar.h"
#include "tools/cli/TerminalText.h"
#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldPicture.h"
#include "tools/world/WorldReport.h"

namespace tarnvale::tool {

namespace {

// One varied setting. `option` is kept so that error messages can name the argument at fault.
struct Axis {
    std::string option;               // as given: --columns or --rows
    std::string setting;              // the generate option's name without its dashes
    std::vector<std::string> values;  // in the order given
};

// "SETTING=V1,V2,..." (the setting with or without its leading dashes).
Axis ParseAxis(const std::string& text, const std::string& option) {
    Axis a;
    a.option = option;
    const size_t equals = text.find('=');
    // Text that starts with "=" names no setting and is refused like text without one.
    if (equals == std::string::npos || equals == 0)
        throw InputError(option + ": expected SETTING=V1,V2,..., found '" + TerminalSafe(text) + "'");
    a.setting = text.substr(0, equals);
    while (!a.setting.empty() && a.setting[0] == '-') a.setting.erase(0, 1);
    const std::string list = text.substr(equals + 1);
    size_t start = 0;
    // Each turn takes the text up to the next comma. An empty item is an error, and so is a
    // trailing comma: "40,,70" fails at item 2 and "40,55," at item 3. After a trailing comma
    // `start` equals the length of the list, which substr still accepts.
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string value = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (value.empty())
            throw InputError(option + ": item " + std::to_string(a.values.size() + 1) + " of " + TerminalSafe(text) +
                             " is empty");
        a.values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return a;
}

// Run turns the axes into one checked request per frame, makes the worlds one by one while
// gathering scores, pictures and report lines, and writes the output only after the last world.
// The order of the frames ties these together: row by row, with the column value changing fastest.
class SweepCommand : public Command {
public:
    // As the options refer to the fields and the callback to `this`, the object must not move
    // between here and the end of parsing.
    explicit SweepCommand(CLI::App& app) {
        app_ = app.add_subcommand("sweep",
                                  "make the same world with one or two settings varied: a contact sheet of the "
                                  "worlds, each labelled with its values and its fairness score");
        app_->add_option("--columns", columns_,
                         "the setting varied from frame to frame and its values, e.g. water-percent=40,55,70; "
                         "any generate option, a flag with true or false")
            ->type_name("SETTING=V1,V2,...")
            ->required();
        app_->add_option("--rows", rows_, "a second setting, varied from row to row")->type_name("SETTING=V1,V2,...");
        AddGenerateOptions(app_, g_, true);
        app_->add_option("--png", png_, "write the contact sheet; - for standard output")
            ->type_name("FILE")
            ->each([this](const std::string&) { pngGiven_ = true; });
        app_->add_option("--report", report_,
                         "print the fairness of every frame as a table, or with 'json' each frame's report as one "
                         "JSON object per line with its values (default: the table)")
            ->type_name("[json]")
            ->expected(0, 1)
            ->default_str("text")
            ->check(CLI::IsMember({"text", "json"}));
        app_->add_option("--radius", radius_,
                         "squares around a first city whose resources and land the report counts, 0..100 "
                         "(default 5)")
            ->type_name("0..100")
            ->check(IntIn(0, 100));
        app_->add_flag("--quiet,-q", quiet_, "no progress bar and no note of a chosen seed on standard error");
    }

    int Run() override {
        std::vector<Axis> axes{ParseAxis(columns_, "--columns")};
        // Counting the option as well means that an empty --rows reaches ParseAxis and is refused
        // there, rather than being ignored.
        if (!rows_.empty() || app_->count("--rows")) axes.push_back(ParseAxis(rows_, "--rows"));
        if (axes.size() == 2 && axes[0].setting == axes[1].setting)
            throw InputError("--rows: varies " + axes[1].setting + ", which --columns already varies");
        std::string note;
        // Chosen once, before the options are copied for the frames, so that all of them start
        // from the same seed.
        if (g_.seed.empty()) {
            g_.seed = std::to_string(PickSeed());
            if (!quiet_) note = "seed " + g_.seed + " (give --seed " + g_.seed + " to make these worlds again)";
        }
        const Rules rules = ChooseRules(g_.out, nullptr);
        // One empty row value makes the loop below run once when only --columns is given; the
        // value itself is not read then. The references that follow point into `none` and `axes`,
        // which must outlive them.
        const std::vector<std::string> none{""};
        const std::vector<std::string>& rowValues = axes.size() > 1 ? axes[1].values : none;
        const std::vector<std::string>& columnValues = axes[0].values;

        // Every frame's request, checked before the first world is made.
        struct Frame {
            GenerateRequest request;
            std::string caption;
            std::vector<std::pair<std::string, std::string>> values;
        };
        std::vector<Frame> frames;
        // Rows outside, columns inside: Table finds the score of row r and column k at r * columns
        // + k, and the sheet is drawn with the same number of columns.
        for (const std::string& rv : rowValues) {
            for (const std::string& cv : columnValues) {
                // A fresh copy for every frame, so that no value set for one frame carries over to
                // the next.
                GenerateOptions options = g_;
                Frame f;
                for (size_t a = 0; a < axes.size(); ++a) {
                    const std::string& value = a == 0 ? cv : rv;
                    Apply(options, axes[a], value);
                    f.values.emplace_back(axes[a].setting, value);
                    // Builds a caption such as "water-percent=40 seed=7", with the column's
                    // setting first.
                    f.caption += (f.caption.empty() ? "" : " ") + axes[a].setting + "=" + value;
                }
                // The request is built after both settings are in place, so it is their
                // combination that gets checked.
                f.request = RequestFrom(options);
                frames.push_back(std::move(f));
            }
        }

        OutputTarget png;
        if (pngGiven_) png = ResolveOutput(png_, "--png");
        const bool json = report_ == "json";
        if (png.toStdout && app_->count("--report"))
            throw InputError("--png -: standard output already carries the report");
        // With the picture on standard output there is no room for a table or JSON lines, so `out`
        // stays empty.
        const bool text = !png.toStdout;

        ProgressBar bar;
        ProgressBar* shown = BarToShow(bar, quiet_);
        ContactSheet sheet;
        std::string out;
        std::vector<int32_t> scores;
        World last;
        for (size_t i = 0; i < frames.size(); ++i) {
            // The bar shows the frames already finished, in thousandths: while frame 3 of 4 is
            // being made, i is 2 and the value is 500.
            if (shown)
                shown->Show("Sweeping", frames[i].caption, std::to_string(i + 1) + " of " + std::to_string(frames.size()),
                            0, static_cast<int>(i * 1000 / frames.size()), true);
            RunObserver quiet(nullptr, nullptr);
            const World world = Generate(frames[i].request, rules, quiet);
            const ReportFigures figures = ComputeReport(world, rules, radius_);
            scores.push_back(figures.fairnessTenths);
            if (pngGiven_)
                sheet.AddFrame(frames[i].caption + "  fairness " + TenthsText(figures.fairnessTenths), world, rules);
            if (json && text) {
                // The ordered type keeps keys as they are inserted, so each line starts with
                // "values" and the report's own keys follow in their order.
                nlohmann::ordered_json line;
                nlohmann::ordered_json values = nlohmann::ordered_json::object();
                for (const auto& [setting, value] : frames[i].values) values[setting] = value;
                line["values"] = values;
                const nlohmann::ordered_json report = ReportJson(world, figures);
                for (auto it = report.begin(); it != report.end(); ++it) line[it.key()] = it.value();
                out += line.dump() + "\n";
            }
            // Only the last world outlives its turn, because the sheet needs a world when it is
            // drawn after the loop.
            if (i + 1 == frames.size()) last = world;
        }
        if (shown) shown->Clear();
        if (!json && text) out = Table(axes, scores);

        OutputSet files;
        if (pngGiven_) files.Add(png, EncodePng(sheet.Draw(last, rules, static_cast<int>(columnValues.size()))));
        files.Commit();
        WriteStdout(out);
        // Printed last, so a sweep that ends with an exception leaves no note about its seed.
        if (!note.empty()) std::fprintf(stderr, "tarnvale: %s\n", note.c_str());
        return 0;
    }

private:
    // `value` for the axis's setting on top of `options`, as generate would
    // take "--SETTING=VALUE".
    void Apply(GenerateOptions& options, const Axis& axis, const std::string& value) {
        // A throwaway parser bound to this frame's options: parsing one argument changes that
        // setting on top of what the sweep's command line gave.
        CLI::App one("", "sweep");
        AddGenerateOptions(&one, options, true);
        const std::string name = "--" + axis.setting;
        // Every CLI::App has --help of its own, so the lookup would find it, yet parsing it asks
        // for the help text instead of setting a value.
        if (one.get_option_no_throw(name) == nullptr || name == "--help")
            throw InputError(axis.option + ": " + TerminalSafe(axis.setting) + " is not a generate setting (see "
                             "tarnvale generate --help)");
        // Name and value form one argument, which lets a flag take true or false and a value begin
        // with a dash.
        std::vector<std::string> args{name + "=" + value};
        try {
            // Parser errors become an InputError that names --columns or --rows, since the user
            // never typed the argument parsed here.
            one.parse(args);
        } catch (const CLI::ParseError& e) {
            throw InputError(axis.option + ": " + TerminalSafe(e.what()));
        }
    }

    // The fairness scores, one row per row value, one column per column value.
    static std::string Table(const std::vector<Axis>& axes, const std::vector<int32_t>& scores) {
        const Axis& c = axes[0];
        std::string out = "fairness (0..100) by " + c.setting + (axes.size() > 1 ? " and " + axes[1].setting : "") + "\n";
        std::vector<std::vector<std::string>> cells;
        std::vector<std::string> head{axes.size() > 1 ? axes[1].setting + " \\ " + c.setting : c.setting};
        for (const std::string& v : c.values) head.push_back(TerminalSafe(v));
        cells.push_back(head);
        // Without --rows there is a single row, labelled "fairness".
        const size_t rows = axes.size() > 1 ? axes[1].values.size() : 1;
        for (size_t r = 0; r < rows; ++r) {
            std::vector<std::string> row{axes.size() > 1 ? TerminalSafe(axes[1].values[r]) : "fairness"};
            for (size_t k = 0; k < c.values.size(); ++k) row.push_back(TenthsText(scores[r * c.values.size() + k]));
            cells.push_back(row);
        }
        // Every row has as many cells as the heading, so one width per column is enough. Each is
        // the longest cell of its column, so the fill below cannot go negative.
        std::vector<size_t> width(head.size(), 0);
        for (const auto& row : cells)
            for (size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], row[k].size());
        for (const auto& row : cells) {
            std::string line;
            for (size_t k = 0; k < row.size(); ++k) {
                const std::string fill(width[k] - row[k].size(), ' ');
                // The labels are flush left and all other columns flush right behind two spaces.
                // In a column 4 wide, a cell of 2 characters follows 4 spaces: two as separator
                // and two as fill.
                line += k == 0 ? row[k] + fill : "  " + fill + row[k];
            }
            out += line + "\n";
        }
        return out;
    }

    std::string columns_, rows_;
    GenerateOptions g_;
    std::string png_;
    bool pngGiven_ = false;
    // Empty unless --report is given; everything but "json" means the table.
    std::string report_;
    int radius_ = kDefaultRadius;
    bool quiet_ = false;
};

}  // namespace

std::unique_ptr<Command> AddSweepCommand(CLI::App& app) { return std::make_unique<SweepCommand>(app); }

}  // namespace tarnvale::tool
