/*
 * Takes one terminal through a fixed sequence on the job's own thread: number, clock, outgoing
 * files, fetched files, where a step that returns Stop or false keeps the later ones from
 * starting. A step names itself to the board with BeginAction, calls the library and hands the
 * code to Record, which logs it and tells a lost link from a failure the job can outlive.
 * SendFiles leaves onTerminal_ and the handed-out names for FetchFiles, so their order is fixed.
 * Run stores the outcome before it sets finished_, and other threads must read the results only
 * after that.
 */
#include "dock_job.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "date_time.h"
#include "host.h"
#include "interruption.h"
#include "local_files.h"
#include "outcome.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The file count on the wire is 16-bit: room for every file a terminal can report.
constexpr std::size_t kMaxFiles = 65535;
// The terminal's names hold at most 31 bytes.
constexpr std::size_t kMaxNameBytes = 31;
// System information item 6: the terminal's number.
constexpr std::int32_t kNumberItem = 6;

// The library's progress callback carries no context: each job's thread finds its job here.
thread_local DockJob* currentJob = nullptr;

void TL_API OnProgress(std::int32_t percent) {
    // Null on a thread that runs no job, and again once Run has cleared it; such a report is
    // dropped.
    if (currentJob != nullptr) {
        currentJob->OnPercent(percent);
    }
}

// The second argument is ignored because currentJob already tells which terminal the report
// belongs to.
void TL_API OnProgressWithSelector(std::int32_t percent, std::int32_t) { OnProgress(percent); }

std::int64_t NowMs() {
    // The steady clock keeps a change of the PC's time out of the measured rate; the value means
    // something only as a difference.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Codes that say the terminal is gone or does not answer: nothing more can be done with it.
bool LinkLost(ResultCode code) {
    return code == TL_TIMEOUT || code == TL_PROTOCOL_ERROR || code == TL_PORT_IN_USE ||
           code == TL_NO_DEVICE || code == TL_WRITE_FAILED || code == TL_READ_FAILED ||
           code == TL_PORT_INIT_ERROR;
}

std::string CodeText(ResultCode code) {
    const char* name = ResultCodeName(code);
    // A code without a name still shows its number, as in "error (-99)".
    return std::string(name != nullptr ? name : "error") + " (" + std::to_string(code) + ")";
}

// A text from the terminal as the screen and the log show it.
std::string Shown(const std::string& gbk) { return GbkForDisplay(EscapeForDisplay(gbk), stdout); }

std::string Today() {
    TerminalDateTime now = CurrentDateTime();
    char text[16];
    // The year element counts from 2000, so 26 gives 2026. The zero padding makes the folder names
    // sort in date order.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2000 + now[0], now[1], now[2]);
    return text;
}

// Strips spaces only. For "  42 " the first kept index is 2 and the last is 3, so 3 - 2 + 1 = 2
// characters remain.
std::string Trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Keeps references to settings, log, board and stop, which must therefore outlive the job.
DockJob::DockJob(DockLink link, const DockSettings& settings, DockLog& log, DockBoard& board,
                 const std::atomic<bool>& stop)
    : link_(std::move(link)), settings_(settings), log_(log), board_(board), stop_(stop) {
    board_.Begin(link_.key);
    // Started in the body, after the row was begun and when all members are constructed, because
    // Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

DockJob::~DockJob() {
    // Destroying a std::thread that is still joinable would terminate the program. A transfer
    // under way holds the destructor up until it ends.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DockJob::OnPercent(int percent) {
    // Clamped because a negative percentage would wrap in the unsigned product. 40 percent of 2000
    // bytes gives 800, rounded down where it does not divide evenly.
    std::uint64_t done =
        transferTotal_ * static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) / 100;
    // The rate is the average since BeginAction: 800 bytes after 500 ms make 1600 bytes per
    // second. With no measurable time elapsed it is given as 0 instead of dividing by zero.
    double seconds = static_cast<double>(NowMs() - transferStartMs_) / 1000.0;
    board_.SetProgress(link_.key, done, seconds > 0 ? static_cast<double>(done) / seconds : 0);
}

// Sets the total and the start time that OnPercent works from, so it must come before the library
// call it measures. With a total of 0, OnPercent arrives at 0 bytes for any percentage.
void DockJob::BeginAction(const std::string& action, std::uint64_t bytesTotal) {
    transferTotal_ = bytesTotal;
    transferStartMs_ = NowMs();
    board_.SetAction(link_.key, action, bytesTotal);
}

void DockJob::Fail(ResultCode code, const std::string& reason) {
    // The board gets the first failure only; later ones are found in the log.
    if (!failed_) {
        firstFailure_ = code != TL_OK ? CodeText(code) : reason;
    }
    failed_ = true;
}

DockJob::Step DockJob::Record(const std::string& action, std::uint64_t bytes, ResultCode code,
                              const std::string& reason) {
    // TL_OK with a reason is a failure the dock found itself, such as an unusable name. LinkLost
    // is false for it, so Record returns Go, and a caller that cannot continue has to return Stop
    // on its own.
    if (code == TL_OK && reason.empty()) {
        log_.Write(shownNumber_, action, bytes, "ok");
        return Step::Go;
    }
    std::string result = "failed: " + (code != TL_OK ? CodeText(code) : std::string());
    if (!reason.empty()) {
        result += (code != TL_OK ? ": " : "") + reason;
    }
    log_.Write(shownNumber_, action, bytes, result);
    Fail(code, reason);
    return LinkLost(code) ? Step::Stop : Step::Go;
}

void DockJob::Run() {
    // Set before the callback is registered, so that the first report already finds its job.
    currentJob = this;
    // The cast to void* hides the signature from the compiler, so this test alone decides which
    // form the library is given: two arguments for USB with a nonzero selector, one otherwise.
    if (link_.port == TL_USB_PORT && link_.selector != 0) {
        TlProgressCallbackMul callback = &OnProgressWithSelector;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    } else {
        TlProgressCallback callback = &OnProgress;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    }
    // Each step runs only when the one before let the job go on.
    std::vector<std::string> handedOut;
    if (ReadNumber() && SetClock() == Step::Go && SendFiles(handedOut) == Step::Go) {
        FetchFiles(handedOut);
    }
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    currentJob = nullptr;
    // A failure outranks a stop: a job with one failed file that is then stopped ends as Failed.
    if (failed_) {
        state_ = DockState::Failed;
    } else if (stop_) {
        state_ = DockState::Stopped;
    } else {
        state_ = DockState::Done;
    }
    board_.Finish(link_.key, state_, firstFailure_);
    // Written last: state_ and totals_ are plain members, and this atomic store makes them visible
    // to a thread that sees Finished() return true.
    finished_ = true;
}

bool DockJob::ReadNumber() {
    shownNumber_ = "?";
    BeginAction("read number", 0);
    // The item is at most 255 bytes and a NUL.
    char item[257] = {};
    ResultCode code = tlGetMachSysInfoMul(link_.port, kNumberItem, item, link_.selector);
    if (code != TL_OK) {
        Record("read number", 0, code);
        return false;
    }
    // strnlen looks at 256 bytes at most, so an item without a NUL cannot lead past the buffer.
    number_ = Trimmed(std::string(item, strnlen(item, sizeof item - 1)));
    shownNumber_ = Shown(number_);
    board_.SetNumber(link_.key, shownNumber_);
    // The number names the terminal's folders on the PC: it must be one plain folder name.
    NameRefusal refusal = CheckPcFileName(number_);
    if (refusal != NameRefusal::kAccepted) {
        Record("read number", 0, TL_OK,
               std::string("cannot name a folder: ") + NameRefusalText(refusal));
        return false;
    }
    log_.Write(shownNumber_, "read number", 0, "ok: link " + link_.key);
    // A stop during the read ends the job here without marking it failed.
    return !stop_;
}

// Must run before SendFiles, so that files arriving afterwards are dated by a clock that agrees
// with the PC. A refused clock marks the job failed but lets the files go on, unless the link is
// lost.
DockJob::Step DockJob::SetClock() {
    if (!settings_.setClock) {
        return Step::Go;
    }
    BeginAction("set clock", 0);
    TerminalDateTime now = CurrentDateTime();
    ResultCode code = tlSetDateTimeMul(link_.port, now.data(), link_.selector);
    if (Record("set clock " + FormatDateTime(now.data()), 0, code) == Step::Stop || stop_) {
        return Step::Stop;
    }
    return Step::Go;
}

DockJob::Step DockJob::SendFiles(std::vector<std::string>& handedOut) {
    BeginAction("list files", 0);
    std::vector<FileInfoRecord> records(kMaxFiles);
    std::int32_t count = 0;
    ResultCode code = tlGetNormalFileListMul(link_.port, records.data(), &count, link_.selector);
    // Without the list neither the sends nor the fetches can be decided, so any failure ends the
    // job here, even one that leaves the link up.
    if (code != TL_OK) {
        Record("list files", 0, code);
        return Step::Stop;
    }
    onTerminal_ =
        TerminalFilesOf(records.data(), std::min<std::size_t>(std::max(count, 0), kMaxFiles));
    std::string error;
    std::filesystem::path out = std::filesystem::path(settings_.folder) / "out";
    std::vector<OutgoingFile> outgoing = ListOutgoing(out.string(), number_, error);
    if (!error.empty()) {
        Record("list out", 0, TL_OK, error);
        return Step::Stop;
    }
    for (OutgoingFile& file : outgoing) {
        if (stop_) {
            return Step::Stop;
        }
        std::string action = "send " + LastComponent(file.path);
        std::optional<std::string> gbk = GbkFromCommandLine(file.terminalName);
        // The length is counted in GBK bytes: 15 two-byte characters fit, 16 do not.
        if (!gbk || gbk->empty() || gbk->size() > kMaxNameBytes) {
            Record(action, 0, TL_OK, "the terminal's names are 1 to 31 GBK bytes");
            continue;
        }
        if (file.size > 0xFFFFFFFFull) {
            Record(action, 0, TL_OK, "larger than the terminal takes (4 GiB - 1)");
            continue;
        }
        // From here on the name is in GBK, as in the terminal's list, so that NeedsSending can
        // compare the two byte by byte.
        file.terminalName = *gbk;
        // Noted before the skip test, because a file that the terminal already has is still one of
        // the dock's own and must not be fetched back.
        handedOut.push_back(file.terminalName);
        if (!NeedsSending(file, onTerminal_, settings_.force)) {
            log_.Write(shownNumber_, action, 0, "skipped: the terminal has it");
            continue;
        }
        BeginAction(action, file.size);
        // Download is meant from the terminal's side: this call sends the PC file to it.
        code = tlDownloadFileMul(link_.port, file.path.c_str(), file.terminalName.c_str(),
                                 link_.selector);
        if (code == TL_OK) {
            ++totals_.filesSent;
            totals_.bytesSent += file.size;
        }
        if (Record(action, code == TL_OK ? file.size : 0, code) == Step::Stop) {
            return Step::Stop;
        }
    }
    // A stop during the last transfer lets that file count, then keeps the fetches from starting.
    return stop_ ? Step::Stop : Step::Go;
}

DockJob::Step DockJob::FetchFiles(const std::vector<std::string>& handedOut) {
    std::vector<TerminalFile> fetches =
        PlanFetches(onTerminal_, settings_.fetchPatterns,
                    std::set<std::string>(handedOut.begin(), handedOut.end()));
    // Returning before the folder is made spares a terminal with nothing to fetch an empty dated
    // folder.
    if (fetches.empty()) {
        return Step::Go;
    }
    std::filesystem::path folder =
        std::filesystem::path(settings_.folder) / "in" / number_ / Today();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        Record("fetch", 0, TL_OK, "cannot create " + folder.string() + ": " + made.message());
        return Step::Stop;
    }
    for (const TerminalFile& file : fetches) {
        if (stop_) {
            return Step::Stop;
        }
        std::string action = "fetch " + Shown(file.name);
        // The name becomes a PC file name only when it names one file inside the folder.
        NameRefusal refusal = CheckPcFileName(file.name);
        if (refusal != NameRefusal::kAccepted) {
            Record(action, 0, TL_OK, std::string("not saved: ") + NameRefusalText(refusal));
            continue;
        }
        BeginAction(action, file.size);
        // A part file beside the target, renamed only once the whole file has arrived.
        ReplacementFile part((folder / file.name).string());
        PartFileGuard removedOnInterruption(part.TemporaryPath().c_str());
        ResultCode code = tlUploadFileMul(link_.port, file.name.c_str(),
                                          part.TemporaryPath().c_str(), link_.selector);
        std::string reason;
        // A failed Commit is trouble on the PC, not on the link, so only this file is given up and
        // the loop goes on.
        if (code == TL_OK && !part.Commit(reason)) {
            Record(action, 0, TL_OK, reason);
            continue;
        }
        // Counts the file as saved on the PC, not the size in the terminal's list; a size that
        // cannot be read counts as 0.
        std::uint64_t bytes = code == TL_OK ? FileSize(part.Target()).value_or(0) : 0;
        if (code == TL_OK) {
            ++totals_.filesFetched;
            totals_.bytesFetched += bytes;
        }
        if (Record(action, bytes, code) == Step::Stop) {
            return Step::Stop;
        }
    }
    return Step::Go;
}

}  // namespace termlink::cli
