// One docked terminal's job, on its own thread and so with its own link context: read the
// terminal's number, set its clock, send what FOLDER/out holds for it, fetch its files into
// FOLDER/in/<number>/<date>/, logging each action and keeping its board row current.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "dock_board.h"
#include "dock_log.h"
#include "dock_plan.h"

namespace termlink::cli {

struct DockSettings {
    std::string folder;                      // FOLDER: out/, in/ and dock.log inside
    bool force = false;                      // send every file, even one the terminal has
    bool setClock = true;                    // set the terminal's clock from the PC
    std::vector<std::string> fetchPatterns;  // which terminal files to fetch
};

// Which link reaches a terminal.
struct DockLink {
    std::int32_t port = TL_USB_PORT;
    std::int32_t selector = 0;  // USB: tlHashDeviceName of the device path
    std::string key;            // "usb:<selector>" or "COM<n>": the board row and the watcher's key
};

struct DockTotals {
    unsigned filesSent = 0;
    std::uint64_t bytesSent = 0;
    unsigned filesFetched = 0;
    std::uint64_t bytesFetched = 0;
};

class DockJob {
public:
    // Starts the job's thread at once. stop: set when the dock is asked to stop; the job then
    // starts no new action.
    DockJob(DockLink link, const DockSettings& settings, DockLog& log, DockBoard& board,
            const std::atomic<bool>& stop);
    ~DockJob();  // waits for the thread
    DockJob(const DockJob&) = delete;
    DockJob& operator=(const DockJob&) = delete;

    const DockLink& Link() const { return link_; }
    bool Finished() const { return finished_; }
    // Valid once Finished().
    DockState State() const { return state_; }
    DockTotals Totals() const { return totals_; }

    // Called on the job's thread by the library's progress report.
    void OnPercent(int percent);

private:
    enum class Step { Go, Stop };  // whether the job goes on after an action

    void Run();
    bool ReadNumber();
    Step SetClock();
    Step SendFiles(std::vector<std::string>& handedOut);
    Step FetchFiles(const std::vector<std::string>& handedOut);
    // Logs the action's result; a failure marks the job failed, and a failure of the link
    // (the terminal gone or not answering) ends it.
    Step Record(const std::string& action, std::uint64_t bytes, ResultCode code,
                const std::string& reason = {});
    void Fail(ResultCode code, const std::string& reason);
    void BeginAction(const std::string& action, std::uint64_t bytesTotal);

    DockLink link_;
    const DockSettings& settings_;
    DockLog& log_;
    DockBoard& board_;
    const std::atomic<bool>& stop_;

    std::string number_;       // as the terminal sent it (GBK)
    std::string shownNumber_;  // escaped, in the output's encoding
    std::vector<TerminalFile> onTerminal_;
    bool failed_ = false;
    std::string firstFailure_;
    DockTotals totals_;
    std::uint64_t transferTotal_ = 0;
    std::int64_t transferStartMs_ = 0;

    DockState state_ = DockState::Working;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace termlink::cli
