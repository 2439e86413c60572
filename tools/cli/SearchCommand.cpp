// `tarnvale search`: makes the world of every seed in a range with the same
// generate options, reports on each and lists the fairest.
//
// The worlds are made by worker processes: the library's random source is
// one for the whole process, so each worker is a process of its own. Worker
// w of N makes the seeds FROM + w, FROM + w + N, ... in that order and
// sends one line per seed through its pipe: the seed, the score in tenths,
// whether every player starts on a land mass of its own (1 or 0) and the
// report as JSON. The parent takes the lines in seed order, so the
// output is the same for every number of workers, and keeps only the K best
// reports besides the one being written to --json.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "tools/cli/Commands.h"
#include "tools/cli/FileAccess.h"
#include "tools/cli/GenerateCommand.h"
#include "tools/cli/ProgressBar.h"
#include "tools/cli/TerminalText.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldMaking.h"
#include "tools/world/WorldReport.h"

namespace tarnvale::tool {

namespace {

// A signal handler may portably write only such a flag; the parent's loop reads it on each pass
// and does the real work of stopping outside the handler.
volatile sig_atomic_t gInterrupted = 0;

// Thrown when Ctrl-C stops the search; everything made so far is taken away
// on the way out.
struct Interrupted {};

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// Both ends are included. ParseSeeds refuses from > to, which Count relies on, since the
// subtraction would wrap otherwise.
struct SeedRange {
    uint32_t from = 0, to = 0;
    // Widened to 64 bits before the sum, because 0..4294967295 holds 4294967296 seeds, one more
    // than uint32_t can count.
    uint64_t Count() const { return uint64_t{to} - from + 1; }
};

// "FROM..TO", both 0..4294967295, FROM <= TO.
SeedRange ParseSeeds(const std::string& text) {
    const size_t dots = text.find("..");
    const auto number = [&](const std::string& part, uint32_t& out) {
        // Ten digits at most, so stoull cannot overflow: 9999999999 fits in 64 bits and is then
        // refused by the test against UINT32_MAX. Signs and blanks, which stoull would accept,
        // fail the digit test.
        if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        const unsigned long long v = std::stoull(part);
        if (v > UINT32_MAX) return false;
        out = static_cast<uint32_t>(v);
        return true;
    };
    SeedRange r;
    // The first ".." splits the text, so "1...5" leaves ".5" as its second part and is refused.
    // The test for npos must come first, as dots + 2 means nothing without a match.
    if (dots == std::string::npos || !number(text.substr(0, dots), r.from) || !number(text.substr(dots + 2), r.to))
        throw InputError("--seeds: expected FROM..TO with whole numbers 0..4294967295, found '" + text + "'");
    if (r.from > r.to) throw InputError("--seeds: " + text + " runs backwards; give the lower seed first");
    return r;
}

// The report of one seed, as a line of the --json file.
std::string SeedLine(const GenerateRequest& base, const Rules& rules, uint32_t seed, int32_t radius,
                     int32_t& tenths, bool& ownLand) {
    // Works on a copy, so that the shared request stays the same for the worker's next seed.
    GenerateRequest q = base;
    q.seed = seed;
    RunObserver quiet(nullptr, nullptr);
    const World world = Generate(q, rules, quiet);
    const ReportFigures figures = ComputeReport(world, rules, radius);
    tenths = figures.fairnessTenths;
    ownLand = EveryPlayerOnOwnLandMass(figures);
    return ReportJson(world, figures).dump();
}

// A worker: makes its seeds and writes "SEED TENTHS OWN JSON\n" for each.
// Ends the process.
[[noreturn]] void RunWorker(int fd, const GenerateRequest& base, const Rules& rules, SeedRange range, uint32_t first,
                            uint32_t step, int32_t radius) {
    ::signal(SIGINT, SIG_DFL);
    // The counter has 64 bits so that adding the step near 4294967295 goes past range.to and ends
    // the loop rather than wrapping to 0. With seeds 10..20 and three workers, worker 1 makes 11,
    // 14, 17 and 20.
    for (uint64_t s = first; s <= range.to; s += step) {
        int32_t tenths = 0;
        bool own = false;
        std::string line;
        try {
            line = SeedLine(base, rules, static_cast<uint32_t>(s), radius, tenths, own);
        } catch (const std::exception& e) {
            // A failure travels through the same pipe as a report: a score of -1 marks the line,
            // and the parent cuts off the "error " prefix before it shows the message.
            line = std::string("error ") + e.what();
            tenths = -1;
        }
        const std::string out =
            std::to_string(s) + " " + std::to_string(tenths) + " " + (own ? "1 " : "0 ") + line + "\n";
        // A pipe may take only part of a long line, so the rest is offered again until all of it
        // is written. A signal that interrupts the write is no failure.
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            done += static_cast<size_t>(n);
        }
        // The failed seed ends the whole search once its turn comes in the parent, so this
        // worker's later seeds are not needed.
        if (tenths < 0) ::_exit(1);
    }
    ::close(fd);
    ::_exit(0);
}

// The value -1 stands for no process and for a closed pipe. The vector is full-sized before the
// first fork, so StopWorkers can meet entries that were never started and skips them by these
// values.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;  // bytes read, not yet a whole line
};

// Ends every worker that is still running and waits for it.
void StopWorkers(std::vector<Worker>& workers) {
    // Every worker is signalled before the first wait, so they end side by side instead of one
    // after another. This also runs after a normal search: a worker that has exited but was not
    // yet waited for keeps its pid, so the signal cannot reach a stranger.
    for (Worker& w : workers) {
        if (w.fd >= 0) ::close(w.fd);
        w.fd = -1;
        if (w.pid > 0) ::kill(w.pid, SIGTERM);
    }
    for (Worker& w : workers) {
        if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
        w.pid = -1;
    }
}

// Keeps the whole report as text; TopTable parses it again for the few seeds that are listed.
struct Best {
    int32_t tenths;
    uint32_t seed;
    bool own;
    std::string json;
};

// Higher score first, then the lower seed.
bool Better(const Best& a, const Best& b) { return a.tenths != b.tenths ? a.tenths > b.tenths : a.seed < b.seed; }

// The column widths in the format below match this heading, so a change to one needs the same
// change in the other. With no seed to list, the heading stands alone.
std::string TopTable(const std::vector<Best>& best) {
    std::string out = "  seed  fairness  cities   size   land   room  resources  near land  own land masses  warnings\n";
    for (const Best& b : best) {
        const nlohmann::json j = nlohmann::json::parse(b.json);
        const nlohmann::json& parts = j["fairnessParts"];
        const auto part = [&](const char* name) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.1f", parts[name].get<double>());
            return std::string(buffer);
        };
        char line[256];
        std::snprintf(line, sizeof line, "%6s  %8s  %6s  %5s  %5s  %5s  %9s  %9s  %15s  %8zu\n",
                      std::to_string(b.seed).c_str(), TenthsText(b.tenths).c_str(), part("cities").c_str(),
                      part("size").c_str(), part("land").c_str(), part("room").c_str(), part("resources").c_str(),
                      part("nearLand").c_str(), b.own ? "yes" : "no", j["warnings"].size());
        out += line;
    }
    return out;
}

// The constructor binds the options to the fields, parsing fills them, and Run then does the
// search. Search leaves by exceptions on errors and on Ctrl-C, and its local objects stop the
// workers and restore the signal handling on each of those ways out.
class SearchCommand : public Command {
public:
    // The options keep references to the fields and a callback keeps `this`, so the object must
    // stay at its address from here until parsing is over.
    explicit SearchCommand(CLI::App& app) {
        app_ = app.add_subcommand("search",
                                  "make the world of every seed in a range (MakeMap and MakeUnitsAndMines, no "
                                  "pictures) with the same options and list the fairest seeds");
        app_->add_option("--seeds", seeds_, "the seeds to try, e.g. 1..1000 (0..4294967295)")
            ->type_name("FROM..TO")
            ->required();
        AddGenerateOptions(app_, g_, false);
        app_->add_option("--top", top_, "how many of the fairest seeds to list, 0..1000 (default 10)")
            ->type_name("K")
            ->check(IntIn(0, 1000));
        app_->add_option("--jobs", jobs_,
                         "worlds made at once, 1..1024 (default: one per processor); the output is the same "
                         "for every number")
            ->type_name("N")
            ->check(IntIn(1, 1024));
        app_->add_option("--json", json_,
                         "write every seed's report, one JSON object per line in seed order, each with its "
                         "seed and fairness score; - for standard output")
            ->type_name("FILE")
            ->each([this](const std::string&) { jsonGiven_ = true; });
        app_->add_option("--radius", radius_,
                         "squares around a first city whose resources and land the report counts, 0..100 "
                         "(default 5)")
            ->type_name("0..100")
            ->check(IntIn(0, 100));
        app_->add_flag("--own-land-masses", ownOnly_,
                       "list only seeds where every player starts on a land mass of its own (--json still "
                       "holds every seed)");
        app_->add_flag("--quiet,-q", quiet_, "no progress bar");
    }

    int Run() override {
        try {
            return Search();
        } catch (const Interrupted&) {
            std::fprintf(stderr, "\ntarnvale: search interrupted; no file written\n");
            // 130 is the shell's usual status for a process ended by Ctrl-C: 128 plus signal
            // number 2.
            return 130;
        }
    }

private:
    int Search() {
        const SeedRange range = ParseSeeds(seeds_);
        const GenerateRequest base = RequestFrom(g_);
        const Rules rules = ChooseRules(g_.out, nullptr);
        CheckRules(rules);
        OutputTarget target;
        if (jsonGiven_) target = ResolveOutput(json_, "--json");
        // JSON lines and the table would be mixed on one stream. As --top is 10 by default, --json
        // - needs an explicit --top 0.
        if (target.toStdout && top_ > 0)
            throw InputError("--json -: standard output carries the list of the fairest seeds; give --top 0");

        // The library may answer 0 when it cannot tell the number of processors.
        unsigned processors = std::thread::hardware_concurrency();
        if (processors == 0) processors = 1;
        uint64_t jobs = jobs_ > 0 ? static_cast<uint64_t>(jobs_) : processors;
        // No more workers than seeds, so that each has at least one: 3 seeds on 8 processors start
        // 3 workers.
        jobs = std::min<uint64_t>(jobs, range.Count());

        // Declared before the guards below, so on an exception it is destroyed after the workers
        // have been stopped.
        OutputSet out;
        if (jsonGiven_) out.Open(target);
        ProgressBar bar;
        ProgressBar* shown = BarToShow(bar, quiet_);

        gInterrupted = 0;
        struct sigaction action {}, previous {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous);
        // Puts the earlier Ctrl-C handling back on every way out. Locals are destroyed in reverse
        // order, so the workers are stopped first, while OnInterrupt is still in place.
        struct Restore {
            struct sigaction old;
            ~Restore() { ::sigaction(SIGINT, &old, nullptr); }
        } restore{previous};

        // Emptied before the forks, so that no worker inherits a copy of unwritten text.
        std::fflush(stdout);
        std::fflush(stderr);
        std::vector<Worker> workers(static_cast<size_t>(jobs));
        // Covers every exit, including a failed pipe or fork after some workers have started.
        // RunWorker leaves through _exit, so this destructor does not run in a child, where it
        // would signal the workers started before it.
        struct Stop {
            std::vector<Worker>& workers;
            ~Stop() { StopWorkers(workers); }
        } stop{workers};
        for (uint64_t w = 0; w < jobs; ++w) {
            int fds[2];
            if (::pipe(fds) != 0) throw InputError(std::string("search: cannot start a worker: ") + std::strerror(errno));
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                throw InputError(std::string("search: cannot start a worker: ") + std::strerror(errno));
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The child inherits the read ends of the earlier workers' pipes. If it kept them
                // open, an earlier worker would not notice that the parent had closed its end.
                for (uint64_t k = 0; k < w; ++k) ::close(workers[k].fd);
                RunWorker(fds[1], base, rules, range, static_cast<uint32_t>(range.from + w), static_cast<uint32_t>(jobs),
                          radius_);
            }
            ::close(fds[1]);
            // The parent has closed its copy of the write end, so a read from this pipe reports
            // the end of the data as soon as the worker is gone. Later workers do not inherit that
            // write end either.
            workers[w].pid = pid;
            workers[w].fd = fds[0];
        }

        // Lines arrive in seed order within a worker; across workers they are
        // put back in order before they are written.
        struct Line {
            int32_t tenths;
            bool own;
            std::string json;
        };
        // Holds lines that came before their turn, sorted by seed. Should a low seed take long,
        // the other workers' lines gather here.
        std::map<uint32_t, Line> waiting;
        // Has 64 bits so that it can step past 4294967295 and end the loop below.
        uint64_t next = range.from;
        std::vector<Best> best;
        const auto start = std::chrono::steady_clock::now();
        uint64_t listed = 0;  // seeds that may be listed
        // Called strictly in seed order, which gives the --json file its order and makes the
        // failure of the lowest seed the one that is reported.
        const auto take = [&](uint32_t seed, Line line) {
            if (line.tenths < 0) throw InputError("search: seed " + std::to_string(seed) + ": " + line.json.substr(6));
            // Written before the filter on land masses, and before the text is moved into the list
            // of the best.
            if (jsonGiven_) out.Append(line.json + "\n");
            if (ownOnly_ && !line.own) return;
            ++listed;
            if (top_ > 0) {
                Best b{line.tenths, seed, line.own, std::move(line.json)};
                // `best` stays sorted with the fairest first, so its last entry is the one to
                // beat. With --top 2 and scores 800 and 700 held, a 750 goes between them and the
                // 700 drops out.
                if (best.size() < static_cast<size_t>(top_) || Better(b, best.back())) {
                    // std::move is only a cast here, so upper_bound still compares an intact b,
                    // whichever argument is evaluated first.
                    best.insert(std::upper_bound(best.begin(), best.end(), b, Better), std::move(b));
                    if (best.size() > static_cast<size_t>(top_)) best.pop_back();
                }
            }
        };
        const auto showProgress = [&](uint64_t done) {
            if (!shown) return;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char rate[64];
            std::snprintf(rate, sizeof rate, "%.1f worlds/s", seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
            // The progress is passed in thousandths: 250 of 1000 seeds gives 250. The product is
            // made in 64 bits, so it holds for the full range too.
            shown->Show("Searching", std::to_string(done) + " of " + std::to_string(range.Count()) + " seeds", rate, 0,
                        static_cast<int>(done * 1000 / range.Count()), false);
        };
        uint64_t done = 0;
        while (next <= range.to) {
            if (gInterrupted) throw Interrupted{};
            std::vector<pollfd> polls;
            std::vector<size_t> index;
            for (size_t w = 0; w < workers.size(); ++w) {
                if (workers[w].fd < 0) continue;
                polls.push_back(pollfd{workers[w].fd, POLLIN, 0});
                index.push_back(w);
            }
            // Every pipe has ended though seeds are still due. Ctrl-C in a terminal reaches the
            // workers as well and ends them, so the flag is looked at once more before this counts
            // as an error.
            if (polls.empty()) {
                if (gInterrupted) throw Interrupted{};
                throw InputError("search: a worker ended before its seeds were made");
            }
            // The wait ends after 200 ms even without data, so the progress display stays current
            // and a Ctrl-C that falls between the check above and this call is still noticed soon.
            if (::poll(polls.data(), polls.size(), 200) < 0) {
                if (errno == EINTR) continue;
                throw InputError(std::string("search: ") + std::strerror(errno));
            }
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Worker& w = workers[index[i]];
                char chunk[1 << 16];
                const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                // The pipe has ended or failed. With fd at -1, later passes leave this worker out
                // and StopWorkers does not close it twice.
                if (n <= 0) {
                    ::close(w.fd);
                    w.fd = -1;
                    continue;
                }
                w.buffer.append(chunk, static_cast<size_t>(n));
                // One read can bring several lines or a part of one; what follows the last newline
                // stays in the buffer for the next read.
                for (size_t eol; (eol = w.buffer.find('\n')) != std::string::npos;) {
                    const std::string line = w.buffer.substr(0, eol);
                    w.buffer.erase(0, eol + 1);
                    // Only the first three spaces separate fields, as the JSON may hold spaces of
                    // its own. In "7 812 1 {...}" they are at 1, 5 and 7, which gives seed 7, 812
                    // tenths, own land, and the rest as the report.
                    const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
                    waiting.emplace(static_cast<uint32_t>(std::stoul(line.substr(0, a))),
                                    Line{static_cast<int32_t>(std::stol(line.substr(a + 1, b - a - 1))),
                                         line.substr(b + 1, c - b - 1) == "1", line.substr(c + 1)});
                }
            }
            // Takes the unbroken run that starts at `next`: with 12 due and 12, 13 and 15 waiting,
            // it takes 12 and 13 and leaves 15 until 14 has come.
            for (auto it = waiting.begin(); it != waiting.end() && it->first == next; it = waiting.erase(it)) {
                take(it->first, std::move(it->second));
                ++next;
                ++done;
            }
            showProgress(done);
        }
        if (shown) shown->Clear();
        // A Ctrl-C during the last pass still counts, since nothing has been committed yet.
        if (gInterrupted) throw Interrupted{};

        std::string text;
        if (top_ > 0) {
            const std::string of = ownOnly_ ? std::to_string(listed) + " of " + std::to_string(range.Count()) +
                                                  (range.Count() == 1 ? " seed" : " seeds") +
                                                  " that give every player a land mass of its own"
                                            : std::to_string(range.Count()) + (range.Count() == 1 ? " seed" : " seeds");
            // Uses the number really held, which is below --top when the range is small or
            // --own-land-masses drops seeds.
            text = "the " + std::to_string(best.size()) + " fairest of " + of + " (score 0..100, its parts, whether " +
                   "every player starts on a land mass of its own):\n" + TopTable(best);
        }
        // The list is printed after the commit, so a commit that throws leaves no list on standard
        // output.
        out.Commit();
        WriteStdout(text);
        return 0;
    }

    std::string seeds_;
    GenerateOptions g_;
    int top_ = 10;
    // 0 means that --jobs was not given, and Search then takes one worker per processor.
    int jobs_ = 0;
    std::string json_;
    bool jsonGiven_ = false;
    int radius_ = kDefaultRadius;
    bool ownOnly_ = false;
    bool quiet_ = false;
};

}  // namespace

std::unique_ptr<Command> AddSearchCommand(CLI::App& app) { return std::make_unique<SearchCommand>(app); }

}  // namespace tarnvale::tool
