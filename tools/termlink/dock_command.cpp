// dock: serve every terminal that is docked, each on its own thread, until Ctrl-C (or, with
// --once, the terminals attached now).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "arguments.h"
#include "commands.h"
#include "dock_console.h"
#include "dock_job.h"
#include "dock_view.h"
#include "dock_watcher.h"
#include "host.h"
#include "interruption.h"

namespace termlink::cli {
namespace {

// The main loop wakes every kDrawEvery and looks for terminals only when this longer time has
// passed, so about every fifth pass.
constexpr auto kListEvery = std::chrono::milliseconds(1000);
constexpr auto kDrawEvery = std::chrono::milliseconds(200);

struct DockCommandOptions {
    DockSettings settings;
    std::vector<std::string> ports;
    bool once = false;
};

// One link's jobs: the one running or last run, and whether the terminal is there now.
struct Docking {
    // Stays after the job has finished, because Summary reads its state and totals.
    std::unique_ptr<DockJob> job;
    // As of the last look; a change from false to true is what calls for a new job.
    bool present = false;
    bool returned = false;  // it went away and came back while its job still ran
};

// Starts jobs for docked terminals and shows their progress until stopped. The thread that calls
// Run alone uses dockings_, so the map needs no lock. The jobs share the board, the log and the
// stop flag with it, which must all outlive them.
class Dock {
public:
    Dock(const DockCommandOptions& options, std::vector<std::int32_t> serialPorts, DockLog& log,
         const std::atomic<bool>& stopRequested)
        : options_(options),
          serialPorts_(std::move(serialPorts)),
          log_(log),
          stopRequested_(stopRequested) {}

    Outcome Run();

private:
    void Look();
    void Start(const DockLink& link);
    bool AllFinished() const;
    void Show();
    Outcome Summary();

    // Held by reference, as are the log and the stop flag: RunDock keeps all three alive until Run
    // has returned.
    const DockCommandOptions& options_;
    std::vector<std::int32_t> serialPorts_;
    DockLog& log_;
    const std::atomic<bool>& stopRequested_;  // Ctrl-C
    DockBoard board_;
    std::map<std::string, Docking> dockings_;
    // Start adds a job's totals here before it drops the job. If a link's first job sent 3 files
    // and its second 2, this holds 3 and Summary arrives at 5.
    DockTotals earlier_;  // of the jobs already replaced by newer ones
    unsigned jobsRun_ = 0;
    // Decided once: either the table is drawn or plain lines are printed, never both.
    bool live_ = CanDrawLiveTable(stdout);
    LiveView view_{stdout};
    // Keeps lines whole, as the board calls its listener on the thread of the job that made the
    // change.
    std::mutex printMutex_;
};

// Gives a link its first job or replaces a finished one. Look calls it only when no job is running
// on that link, so two jobs never share a link.
void Dock::Start(const DockLink& link) {
    Docking& docking = dockings_[link.key];
    if (docking.job) {
        DockTotals totals = docking.job->Totals();
        earlier_.filesSent += totals.filesSent;
        earlier_.bytesSent += totals.bytesSent;
        earlier_.filesFetched += totals.filesFetched;
        earlier_.bytesFetched += totals.bytesFetched;
        // The old job is gone before the new one is created for the same link.
        docking.job.reset();
    }
    docking.job = std::make_unique<DockJob>(link, options_.settings, log_, board_, stopRequested_);
    docking.present = true;
    docking.returned = false;
    ++jobsRun_;
}

// Compares the terminals attached now with those of the last look and starts a job for each
// arrival. A terminal that stays docked after its job has ended is not served again: it must be
// seen to leave and come back.
void Dock::Look() {
    // Links whose job still runs; DockedTerminals is told of them along with the serial ports.
    std::set<std::string> busy;
    for (const auto& [key, docking] : dockings_) {
        if (docking.job && !docking.job->Finished()) {
            busy.insert(key);
        }
    }
    std::vector<DockLink> links = DockedTerminals(serialPorts_, busy);
    std::set<std::string> seen;
    for (const DockLink& link : links) {
        seen.insert(link.key);
        auto found = dockings_.find(link.key);
        if (found == dockings_.end()) {
            Start(link);
            continue;
        }
        Docking& docking = found->second;
        // It was away at the last look and is back now.
        if (!docking.present) {
            docking.present = true;
            // A job that still runs for a terminal pulled out ends with a failure soon; the
            // terminal's new job starts after it.
            if (docking.job->Finished()) {
                Start(link);
            } else {
                // Remembered, because present is already true at the next look and would no longer
                // show the return.
                docking.returned = true;
            }
        } else if (docking.returned && docking.job->Finished()) {
            // The case put off earlier: the old job has ended by now, and Start clears the mark.
            Start(link);
        }
    }
    // A terminal that left again before its old job ended loses its pending new job as well; its
    // next arrival is judged afresh.
    for (auto& [key, docking] : dockings_) {
        if (seen.count(key) == 0) {
            docking.present = false;
            docking.returned = false;
        }
    }
}

// True for an empty map too, so --once with nothing attached ends right after its first look.
bool Dock::AllFinished() const {
    for (const auto& [key, docking] : dockings_) {
        if (docking.job && !docking.job->Finished()) {
            return false;
        }
    }
    return true;
}

void Dock::Show() {
    if (live_) {
        view_.Draw(board_.Rows(), stopRequested_);
    }
}

// Looks and draws until Ctrl-C, or with --once until the jobs of the single look are done. It then
// waits for the running jobs, sums up and drops them, in that order.
Outcome Dock::Run() {
    if (!live_) {
        // Set before the first look, as no job may be running when the listener changes.
        board_.SetListener([this](const DockRow& row) {
            std::lock_guard<std::mutex> lock(printMutex_);
            std::printf("%s\n", PlainLine(row).c_str());
            std::fflush(stdout);
        });
    }
    // Already due, so the first pass looks at once.
    auto nextLook = std::chrono::steady_clock::now();
    bool looked = false;
    while (!stopRequested_) {
        auto now = std::chrono::steady_clock::now();
        // With --once, a terminal docked after the first look is not picked up.
        if (!(options_.once && looked) && now >= nextLook) {
            Look();
            looked = true;
            nextLook = now + kListEvery;
        }
        if (options_.once && AllFinished()) {
            break;
        }
        Show();
        std::this_thread::sleep_for(kDrawEvery);
    }
    // Ctrl-C: the jobs start nothing new; each transfer under way runs to its end (a library
    // call cannot be cut short), and a fetch that does not complete leaves no part file.
    if (stopRequested_ && !live_) {
        // Jobs may still be reporting from their own threads, so this line takes the lock as well.
        std::lock_guard<std::mutex> lock(printMutex_);
        std::printf("%s\n", kStoppingLine);
        std::fflush(stdout);
    }
    // Goes on drawing, so the last transfers remain visible until they end. No new look takes
    // place, so no job is started here.
    while (!AllFinished()) {
        Show();
        std::this_thread::sleep_for(kDrawEvery);
    }
    // Jobs may have ended after the last drawing; this one shows their final states.
    Show();
    Outcome outcome = Summary();
    // Drops the jobs while everything they use still exists. printMutex_ is declared after
    // dockings_, so it would otherwise be destroyed before them.
    dockings_.clear();
    return outcome;
}

// Counts each link once, by its latest job, while files and bytes cover all jobs. A terminal
// served twice with success gives "docked 1 terminal (2 jobs): 1 done".
Outcome Dock::Summary() {
    DockTotals totals = earlier_;
    unsigned done = 0, failed = 0, stopped = 0;
    std::vector<std::string> failures;
    for (const auto& [key, docking] : dockings_) {
        // The job is never null here: only Start adds entries, and it gives each one a job.
        DockTotals more = docking.job->Totals();
        totals.filesSent += more.filesSent;
        totals.bytesSent += more.bytesSent;
        totals.filesFetched += more.filesFetched;
        totals.bytesFetched += more.bytesFetched;
        switch (docking.job->State()) {
        case DockState::Done: ++done; break;
        case DockState::Failed: ++failed; break;
        default: ++stopped; break;
        }
    }
    if (dockings_.empty()) {
        std::printf("No terminal was docked.\n");
        return Success();
    }
    std::printf("docked %u terminal%s (%u job%s): %u done, %u failed, %u stopped\n",
                static_cast<unsigned>(dockings_.size()), dockings_.size() == 1 ? "" : "s", jobsRun_,
                jobsRun_ == 1 ? "" : "s", done, failed, stopped);
    std::printf("sent %u file%s (%llu bytes), fetched %u file%s (%llu bytes)\n", totals.filesSent,
                totals.filesSent == 1 ? "" : "s", static_cast<unsigned long long>(totals.bytesSent),
                totals.filesFetched, totals.filesFetched == 1 ? "" : "s",
                static_cast<unsigned long long>(totals.bytesFetched));
    // The details come from the board, which also knows the terminal's number; a question mark
    // stands in when it was not read before the failure.
    for (const DockRow& row : board_.Rows()) {
        if (row.state == DockState::Failed) {
            std::printf("  %s %s %s\n", row.key.c_str(),
                        row.number.empty() ? "?" : row.number.c_str(), StateText(row).c_str());
        }
    }
    // One failed terminal is enough to make the whole command fail, even when others were served.
    if (failed > 0) {
        Outcome outcome =
            Failure("dock", std::to_string(failed) + " of " + std::to_string(dockings_.size()) +
                                " terminals failed");
        outcome.hint = "dock.log in the folder holds each action and its result.";
        return outcome;
    }
    return Success();
}

// Prepares what the jobs share, namely the ports, the folder and the log, and stops with a failure
// before any job starts if the folder or the log cannot be used.
Outcome RunDock(const Session& session, const DockCommandOptions& options) {
    std::vector<std::int32_t> serialPorts;
    std::vector<std::string> named = options.ports;
    // A port given as a general option is watched together with those given to dock itself.
    if (!session.link.port.empty()) {
        named.push_back(session.link.port);
    }
    for (const std::string& text : named) {
        std::optional<std::int32_t> port = ParsePort(text);
        if (!port || *port == TL_USB_PORT) {
            // USB terminals are always watched; -p adds serial ports.
            continue;
        }
        serialPorts.push_back(*port);
    }
    std::error_code made;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(options.settings.folder, made);
    if (made || !IsDirectory(options.settings.folder)) {
        return Failure("dock", "cannot use the folder " + options.settings.folder +
                                   (made ? ": " + made.message() : std::string()));
    }
    // Opened only after the folder is known to exist, as the log lies in it.
    DockLog log((std::filesystem::path(options.settings.folder) / "dock.log").string());
    if (!log.Ready()) {
        return Failure("dock", "cannot write dock.log in " + options.settings.folder);
    }
    // The first Ctrl-C lets the jobs end their transfers; a second one removes the part files
    // and ends the process.
    std::atomic<bool> stopRequested{false};
    // Declared after the flag it refers to and before the dock, so it stays in force for the whole
    // run and the flag is destroyed last.
    DeferredInterruption deferred(stopRequested);
    Dock dock(options, std::move(serialPorts), log, stopRequested);
    return dock.Run();
}

}  // namespace

void AddDockCommands(CLI::App& app, Session& session) {
    CLI::App* dock = app.add_subcommand("dock",
                                        "Serve every terminal that is docked, each on its own "
                                        "thread: send it FOLDER/out/<number>/ and "
                                        "FOLDER/out/all/, fetch its files into "
                                        "FOLDER/in/<number>/<date>/, set its clock, and log each "
                                        "action in FOLDER/dock.log. Runs until Ctrl-C, or with "
                                        "--once serves the terminals attached now.");
    dock->group(kGroupDock);
    dock->footer(
        "A terminal is named by its number (system item 6). The live view shows one row per "
        "terminal; "
        "when output is not a terminal, one line per action. Ctrl-C starts nothing new, lets the "
        "transfers under way end and reports what was done.");
    // Shared with the callback, so the fields bound to options below are still there when parsing
    // fills them.
    auto options = std::make_shared<DockCommandOptions>();
    // Stands unless --fetch is given, whose patterns then replace it.
    options->settings.fetchPatterns = {"*"};
    dock->add_option("FOLDER", options->settings.folder,
                     "The office folder: out/, in/ and dock.log.")
        ->required();
    dock->add_option("-p,--port", options->ports,
                     "Also watch this serial port (N or COMN); repeatable. USB terminals are "
                     "always watched.")
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty string tells the parser that the value is accepted; any other text is
                // the error shown.
                return ParsePort(text) ? std::string()
                                       : "a port is a serial port number such as 3 or COM3";
            },
            "", "port"))
        ->type_name("PORT");
    dock->add_flag(
        "--force", options->settings.force,
        "Send every file, also one the terminal has with the same size and a newer date.");
    dock->add_option("--fetch", options->settings.fetchPatterns,
                     "Fetch the terminal files that match PATTERN (* and ?, any case); repeatable. "
                     "Default: all.")
        ->type_name("PATTERN");
    // The flag says the opposite of the setting, so it has its own variable and is inverted in the
    // callback, once parsing is done.
    auto noClock = std::make_shared<bool>(false);
    dock->add_flag("--no-clock", *noClock, "Leave the terminals' clocks as they are.");
    dock->add_flag(
        "--once", options->once,
        "Serve the terminals attached now and exit with a summary: status 1 when one failed.");
    dock->callback([&session, options, noClock] {
        options->settings.setClock = !*noClock;
        session.outcome = RunDock(session, *options);
    });
}

}  // namespace termlink::cli
