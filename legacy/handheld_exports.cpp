// The exports of "quorlink.dll". Served results: 0, 12 when a terminal operation failed, 2
// when no further match is cached. Forwarded results are quorlink's own, or -120 (a null text
// for thrdQueryCurFile) when it cannot be reached.
#include <cstring>

#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "legacy/handheld_served.h"
#include "platform/local_clock.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

constexpr std::int32_t kTerminalNumberItem = 6;
// A served transfer has ended by the time its export returns, so a later progress query can report
// nothing but completion.
constexpr std::int32_t kFinishedPercent = 100;
// What thrdQueryCurFile names while served transfers run inside their own calls.
constexpr char kCurrentFileName[] = "tlfile";

// Folds every failure code into the one value that quorlink's callers test for; which terminal
// operation failed, and why, is lost here.
std::int32_t Translate(ResultCode result) {
    return result == Ok ? kHandheldDone : kHandheldFailed;
}

// Calls quorlink without probing first. GetErrorMsg, GetDllVer and GetLastErrCode use it directly,
// so they leave a link opened by openport alone; Dispatch uses it once the probe has found no
// terminal.
template <typename Entry, typename... Arguments>
std::int32_t ForwardToQuorlink(const char* entryName, Arguments... arguments) noexcept {
    return Forward<Entry>(OlderLibrary::Quorlink, entryName, kLegacyUnavailable, arguments...);
}

// The family's rule: probe; serve(port), or forward to quorlink's entryName.
template <typename Entry, typename Serve, typename... Arguments>
std::int32_t Dispatch(const char* entryName, Serve&& serve, Arguments... arguments) noexcept {
    // Both callables run before this function returns, so capturing the arguments by reference is
    // sound. An exception on the served path becomes kHandheldFailed and does not lead to
    // forwarding.
    return ServeOrForward(kHandheldFailed, serve,
                          [&] { return ForwardToQuorlink<Entry>(entryName, arguments...); });
}

// For the exports whose served path has nothing to do but report value.
auto Answer(std::int32_t value) {
    // The value is captured by copy because the returned callable outlives this function's
    // parameter.
    return [value](std::int32_t) { return value; };
}

// Each half falls back to the PC clock on its own. With no date and a time of 08:30:00, on 5 March
// 2024, the result is 24, 3, 5, 8, 30, 0.
TerminalDateTime ClockOrLocal(const HcDate* date, const HcTime* time) {
    // Read once, so that a date and time both taken from the PC belong to the same reading and
    // cannot straddle midnight.
    const platform::LocalDateTime now = platform::LocalClock();
    HcDate usedDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint8_t>(now.month),
                    static_cast<std::uint8_t>(now.day)};
    HcTime usedTime{static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
                    static_cast<std::uint8_t>(now.second), 0};
    // A given record replaces the whole local half; its fields are neither merged with the local
    // ones nor range-checked.
    if (date != nullptr) std::memcpy(&usedDate, date, sizeof usedDate);
    if (time != nullptr) std::memcpy(&usedTime, time, sizeof usedTime);
    TerminalDateTime clock{};
    JoinDateTime(usedDate, usedTime, clock);
    return clock;
}

}  // namespace

extern "C" {

// As in the other exports, lead1 and lead2 play no part when a terminal answers and exist to be
// forwarded. The decltype gives the forwarded call this export's own signature and calling
// convention, so changing a parameter here also changes how the older entry is called.
TL_EXPORT std::int32_t TL_API GetHcSysInfo(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* reportPath, HcSysInfo* info) {
    return Dispatch<decltype(&GetHcSysInfo)>(
        "GetHcSysInfo", [&](std::int32_t port) { return ServeSysInfo(port, reportPath, info); },
        lead1, lead2, reportPath, info);
}

// The extra argument matters to the forwarded call alone. The served path fills whichever of
// listing, count and total the caller supplied.
TL_EXPORT std::int32_t TL_API GetHcDirInfo(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* pattern, const char* listingPath,
                                           std::int32_t* count, std::int32_t* totalSize,
                                           std::intptr_t extra) {
    return Dispatch<decltype(&GetHcDirInfo)>(
        "GetHcDirInfo",
        [&](std::int32_t port) { return ServeDirInfo(port, pattern, listingPath, count, totalSize); },
        lead1, lead2, pattern, listingPath, count, totalSize, extra);
}

// Starts a search: the served path stores the matches in the cache from which GetHcNextFileInfo
// then reads, so this call has to come first.
TL_EXPORT std::int32_t TL_API GetHcFileInfo(std::intptr_t lead1, std::intptr_t lead2,
                                            const char* pattern, HcFileRecord* record) {
    return Dispatch<decltype(&GetHcFileInfo)>(
        "GetHcFileInfo", [&](std::int32_t port) { return ServeFirstMatch(port, pattern, record); },
        lead1, lead2, pattern, record);
}

// The record comes from the cache and not from the terminal, yet the probe still runs. If no
// terminal answers at that moment the call goes to quorlink, even though cached matches may
// remain.
TL_EXPORT std::int32_t TL_API GetHcNextFileInfo(std::intptr_t lead1, std::intptr_t lead2,
                                                HcFileRecord* record) {
    return Dispatch<decltype(&GetHcNextFileInfo)>(
        "GetHcNextFileInfo", [&](std::int32_t) { return ServeNextMatch(record); }, lead1, lead2,
        record);
}

// The terminal name comes before the PC path here, while tlDownloadFile takes the PC path first;
// both are plain character pointers, so the compiler would not notice a swap.
TL_EXPORT std::int32_t TL_API SendFileToHc(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* terminalName, const char* pcPath,
                                           std::intptr_t extra1, std::intptr_t extra2) {
    return Dispatch<decltype(&SendFileToHc)>(
        "SendFileToHc",
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, terminalName)); },
        lead1, lead2, terminalName, pcPath, extra1, extra2);
}

// tlUploadFile takes the terminal name first, the same order as this export and the reverse of
// tlDownloadFile.
TL_EXPORT std::int32_t TL_API GetHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                        const char* terminalName, const char* pcPath,
                                        std::intptr_t extra) {
    return Dispatch<decltype(&GetHcFile)>(
        "GetHcFile",
        [&](std::int32_t port) { return Translate(tlUploadFile(port, terminalName, pcPath)); },
        lead1, lead2, terminalName, pcPath, extra);
}

TL_EXPORT std::int32_t TL_API DelHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                        const char* terminalName, std::intptr_t extra) {
    return Dispatch<decltype(&DelHcFile)>(
        "DelHcFile", [&](std::int32_t port) { return Translate(tlDeleteFile(port, terminalName)); },
        lead1, lead2, terminalName, extra);
}

TL_EXPORT std::int32_t TL_API SetHcDateTime(std::intptr_t lead1, std::intptr_t lead2,
                                            const HcDate* date, const HcTime* time) {
    return Dispatch<decltype(&SetHcDateTime)>(
        "SetHcDateTime",
        [&](std::int32_t port) {
            // The clock is built after the probe has found a port, so the time spent searching
            // does not make a PC time stale before it is sent.
            const TerminalDateTime clock = ClockOrLocal(date, time);
            return Translate(tlSetDateTime(port, clock.data()));
        },
        lead1, lead2, date, time);
}

// When served, this does the same work as SendFileToHc: the transfer runs inside the call, and the
// return value is already its final outcome.
TL_EXPORT std::int32_t TL_API thrdSendFileToHc(std::intptr_t lead1, std::intptr_t lead2,
                                               const char* terminalName, const char* pcPath,
                                               std::intptr_t extra1, std::intptr_t extra2) {
    return Dispatch<decltype(&thrdSendFileToHc)>(
        "thrdSendFileToHc",
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, terminalName)); },
        lead1, lead2, terminalName, pcPath, extra1, extra2);
}

// Served like GetHcFile, within the call, so the PC file's transfer is over when the caller gets
// the result.
TL_EXPORT std::int32_t TL_API thrdGetHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                            const char* terminalName, const char* pcPath,
                                            std::intptr_t extra) {
    return Dispatch<decltype(&thrdGetHcFile)>(
        "thrdGetHcFile",
        [&](std::int32_t port) { return Translate(tlUploadFile(port, terminalName, pcPath)); },
        lead1, lead2, terminalName, pcPath, extra);
}

// Reports done whenever a terminal answers, whatever the previous transfer returned; that outcome
// is found in the transfer call's own result. Polling is not free of side effects, since each
// query probes and so closes a link left open by openport.
TL_EXPORT std::int32_t TL_API thrdQueryStatus(void) {
    return Dispatch<decltype(&thrdQueryStatus)>("thrdQueryStatus", Answer(kHandheldDone));
}

// Served callers see 100 at the first query, which lets a loop waiting for completion end at once.
TL_EXPORT std::int32_t TL_API thrdQueryPercent(void) {
    return Dispatch<decltype(&thrdQueryPercent)>("thrdQueryPercent", Answer(kFinishedPercent));
}

TL_EXPORT std::int32_t TL_API thrdQueryStatusEx(HcThreadStatus* status) {
    return Dispatch<decltype(&thrdQueryStatusEx)>(
        "thrdQueryStatusEx",
        [&](std::int32_t) {
            if (status != nullptr) {
                // Built in a local record and copied out whole, so that every byte other than
                // percent reaches the caller as zero. A null status is accepted and still reports
                // done.
                HcThreadStatus finished;
                std::memset(&finished, 0, sizeof finished);
                finished.percent = kFinishedPercent;
                std::memcpy(status, &finished, sizeof finished);
            }
            return kHandheldDone;
        },
        status);
}

// No served transfer is left running between calls, so there is nothing to interrupt and success
// is the answer.
TL_EXPORT std::int32_t TL_API thrdStop(std::intptr_t extra) {
    return Dispatch<decltype(&thrdStop)>("thrdStop", Answer(kHandheldDone), extra);
}

// Goes to quorlink without a probe, even with a terminal connected. The result is
// kLegacyUnavailable when the library or entry cannot be found.
TL_EXPORT std::int32_t TL_API GetErrorMsg(std::intptr_t argument1, std::intptr_t argument2) {
    return ForwardToQuorlink<decltype(&GetErrorMsg)>("GetErrorMsg", argument1, argument2);
}

TL_EXPORT std::int32_t TL_API HcGetCurDir(std::intptr_t lead1, std::intptr_t lead2, char* folder) {
    return Dispatch<decltype(&HcGetCurDir)>(
        "HcGetCurDir",
        [&](std::int32_t) {
            // Copies two bytes, one backslash and the terminating zero, so the caller's buffer
            // must have room for at least two.
            if (folder != nullptr) std::memcpy(folder, "\\", 2);  // the terminal's one folder
            return kHandheldDone;
        },
        lead1, lead2, folder);
}

// With a single folder on the terminal there is nothing to create; the folder argument is not
// looked at, and a null one is accepted when served.
TL_EXPORT std::int32_t TL_API HcMakeDir(std::intptr_t lead1, std::intptr_t lead2, const char* folder) {
    return Dispatch<decltype(&HcMakeDir)>("HcMakeDir", Answer(kHandheldDone), lead1, lead2, folder);
}

// Deletes nothing on a served terminal and reports success, so callers that tidy up their folders
// carry on.
TL_EXPORT std::int32_t TL_API HcDelDir(std::intptr_t lead1, std::intptr_t lead2, const char* folder) {
    return Dispatch<decltype(&HcDelDir)>("HcDelDir", Answer(kHandheldDone), lead1, lead2, folder);
}

// Apart from the probe, nothing is sent to the terminal; the arguments are used for forwarding
// alone.
TL_EXPORT std::int32_t TL_API HcRescue(std::intptr_t lead1, std::intptr_t lead2, std::intptr_t extra) {
    return Dispatch<decltype(&HcRescue)>("HcRescue", Answer(kHandheldDone), lead1, lead2, extra);
}

// The choice is not remembered: HcGetCurDir keeps answering with the root folder whatever was set
// here.
TL_EXPORT std::int32_t TL_API HcSetDir(std::intptr_t lead1, std::intptr_t lead2, const char* folder) {
    return Dispatch<decltype(&HcSetDir)>("HcSetDir", Answer(kHandheldDone), lead1, lead2, folder);
}

// One name serves as both the terminal file and the PC path, so the received file is written under
// the name it has on the terminal.
TL_EXPORT std::int32_t TL_API thrdGetHcMif(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* name, std::intptr_t extra) {
    return Dispatch<decltype(&thrdGetHcMif)>(
        "thrdGetHcMif", [&](std::int32_t port) { return Translate(tlUploadFile(port, name, name)); },
        lead1, lead2, name, extra);
}

// The same name is the PC file that is read and the name it is given on the terminal.
TL_EXPORT std::int32_t TL_API thrdSendMifToHc(std::intptr_t lead1, std::intptr_t lead2,
                                              const char* name, std::intptr_t extra1,
                                              std::intptr_t extra2) {
    return Dispatch<decltype(&thrdSendMifToHc)>(
        "thrdSendMifToHc",
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, name, name)); }, lead1,
        lead2, name, extra1, extra2);
}

// The version is quorlink's own, so it is asked for without looking for a terminal.
TL_EXPORT std::int32_t TL_API GetDllVer(void) {
    return ForwardToQuorlink<decltype(&GetDllVer)>("GetDllVer");
}

TL_EXPORT std::int32_t TL_API DelHcMif(std::intptr_t lead1, std::intptr_t lead2, const char* name,
                                       std::intptr_t extra) {
    return Dispatch<decltype(&DelHcMif)>(
        "DelHcMif", [&](std::int32_t port) { return Translate(tlDeleteFile(port, name)); }, lead1,
        lead2, name, extra);
}

// The reply is written straight into the caller's buffer, with no length passed along; the buffer
// must be large enough for the whole item.
TL_EXPORT std::int32_t TL_API thrdGetHcNum(std::intptr_t lead1, std::intptr_t lead2, char* buffer) {
    return Dispatch<decltype(&thrdGetHcNum)>(
        "thrdGetHcNum",
        [&](std::int32_t port) { return Translate(tlGetMachSysInfo(port, kTerminalNumberItem, buffer)); },
        lead1, lead2, buffer);
}

TL_EXPORT const char* TL_API thrdQueryCurFile(void) {
    // A typed null is needed because the result type is deduced from it; a bare nullptr would
    // deduce std::nullptr_t. It serves both as the failure value and as the answer when quorlink
    // cannot be reached.
    const char* const none = nullptr;
    return ServeOrForward(
        none, [](std::int32_t) { return static_cast<const char*>(kCurrentFileName); },
        [&] { return Forward<decltype(&thrdQueryCurFile)>(OlderLibrary::Quorlink, "thrdQueryCurFile", none); });
}

// Always quorlink's own code: a failure on the served path is reported by that call's return value
// and is not recorded for this one.
TL_EXPORT std::int32_t TL_API GetLastErrCode(void) {
    return ForwardToQuorlink<decltype(&GetLastErrCode)>("GetLastErrCode");
}

}  // extern "C"
