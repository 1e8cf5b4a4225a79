// The exports of "quorlink.dll". Served results: 0, 12 when a terminal operation failed, 2
// when no further match is cached. Forwarded results are quorlink's own, or -120 (a null text
// for thrdQueryCurFile) when it cannot be reached.
#include <cstring>

#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "legacy/families.h"
#include "legacy/quorlink_served.h"
#include "legacy/served_operations.h"
#include "legacy/terminal_reads.h"
#include "platform/local_clock.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

// Shared by thrdQueryPercent and thrdQueryStatusEx, so that both queries give the same figure.
constexpr std::int32_t kFinishedPercent = 100;
// What thrdQueryCurFile names while served transfers run inside their own calls.
constexpr char kCurrentFileName[] = "tlfile";
// What AdPortAndRate reports when a terminal answers: port 0 and the serial link's rate.
constexpr std::int32_t kAdvertisedPort = 0;
constexpr std::int32_t kSerialRate = 115200;

// The clock bytes of SetHcDateTime: an absent date or time is the PC's own.
TerminalDateTime ClockOrLocal(const HcDate* date, const HcTime* time) {
    // The PC clock is read once for both halves. Two separate reads around midnight could join the
    // old day's date with the new day's 00:00:00.
    const platform::LocalDateTime now = platform::LocalClock();
    HcDate usedDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint8_t>(now.month),
                    static_cast<std::uint8_t>(now.day)};
    // The PC supplies hour, minute and second; the fourth member is set to zero.
    HcTime usedTime{static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
                    static_cast<std::uint8_t>(now.second), 0};
    // A given date or time replaces the PC's half as a whole, and the copy by bytes works whatever
    // the alignment of the caller's pointer. With a date but no time at 14:05:09, the result is
    // the caller's date at 14:05:09.
    if (date != nullptr) std::memcpy(&usedDate, date, sizeof usedDate);
    if (time != nullptr) std::memcpy(&usedTime, time, sizeof usedTime);
    TerminalDateTime clock{};
    JoinDateTime(usedDate, usedTime, clock);
    return clock;
}

}  // namespace

extern "C" {

// The two lead arguments have no part in serving this call or the others here; they are kept so
// that a forwarded call hands quorlink its complete argument list.
TL_EXPORT std::int32_t TL_API GetHcSysInfo(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* reportPath, HcSysInfo* info) {
    return Dispatch<decltype(&GetHcSysInfo)>(
        kQuorlink, "GetHcSysInfo",
        [&](std::int32_t port) { return ServeSysInfo(port, reportPath, info); }, lead1, lead2,
        reportPath, info);
}

// The listing goes to a PC file while the count and total size come back through the pointers, so
// one call has three outputs. The extra argument is for the forwarded call.
TL_EXPORT std::int32_t TL_API GetHcDirInfo(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* pattern, const char* listingPath,
                                           std::int32_t* count, std::int32_t* totalSize,
                                           std::intptr_t extra) {
    return Dispatch<decltype(&GetHcDirInfo)>(
        kQuorlink, "GetHcDirInfo",
        [&](std::int32_t port) {
            return ServeDirInfo(port, pattern, listingPath, count, totalSize);
        },
        lead1, lead2, pattern, listingPath, count, totalSize, extra);
}

// Starts a walk: the matches are kept in the match cache, from which GetHcNextFileInfo continues.
// The cache is one per process, so a second served search replaces the walk of the first, and
// callers must not run walks on two threads at once.
TL_EXPORT std::int32_t TL_API GetHcFileInfo(std::intptr_t lead1, std::intptr_t lead2,
                                            const char* pattern, HcFileRecord* record) {
    return Dispatch<decltype(&GetHcFileInfo)>(
        kQuorlink, "GetHcFileInfo",
        [&](std::int32_t port) { return ServeFirstMatch(port, pattern, record); }, lead1, lead2,
        pattern, record);
}

TL_EXPORT std::int32_t TL_API GetHcNextFileInfo(std::intptr_t lead1, std::intptr_t lead2,
                                                HcFileRecord* record) {
    // The port is ignored because the next match comes from the cache and not from a new listing.
    // Files changed on the terminal since GetHcFileInfo are therefore not noticed, and 2 marks the
    // end of the walk.
    return Dispatch<decltype(&GetHcNextFileInfo)>(
        kQuorlink, "GetHcNextFileInfo", [&](std::int32_t) { return ServeNextMatch(record); }, lead1,
        lead2, record);
}

// The caller names the terminal's file first, but SendingFile takes the PC path first, so the two
// are swapped for serving and kept in order for forwarding. Both are text pointers, so a mix-up
// would compile.
TL_EXPORT std::int32_t TL_API SendFileToHc(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* terminalName, const char* pcPath,
                                           std::intptr_t extra1, std::intptr_t extra2) {
    return Dispatch<decltype(&SendFileToHc)>(kQuorlink, "SendFileToHc",
                                             SendingFile(kQuorlink, pcPath, terminalName), lead1,
                                             lead2, terminalName, pcPath, extra1, extra2);
}

// No swap is needed in this direction: ReceivingFile takes the terminal name first, as the caller
// does.
TL_EXPORT std::int32_t TL_API GetHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                        const char* terminalName, const char* pcPath,
                                        std::intptr_t extra) {
    return Dispatch<decltype(&GetHcFile)>(kQuorlink, "GetHcFile",
                                          ReceivingFile(kQuorlink, terminalName, pcPath), lead1,
                                          lead2, terminalName, pcPath, extra);
}

// Gives 0 when the terminal deleted the file and 12 when the operation failed.
TL_EXPORT std::int32_t TL_API DelHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                        const char* terminalName, std::intptr_t extra) {
    return Dispatch<decltype(&DelHcFile)>(kQuorlink, "DelHcFile",
                                          DeletingFile(kQuorlink, terminalName), lead1, lead2,
                                          terminalName, extra);
}

TL_EXPORT std::int32_t TL_API SetHcDateTime(std::intptr_t lead1, std::intptr_t lead2,
                                            const HcDate* date, const HcTime* time) {
    return Dispatch<decltype(&SetHcDateTime)>(
        kQuorlink, "SetHcDateTime",
        [&](std::int32_t port) {
            // The clock is built once the port is known, so a PC time standing in for an absent
            // one is not made older by the search for a terminal. A forwarded call passes the null
            // pointers on, and quorlink then decides what they mean.
            const TerminalDateTime clock = ClockOrLocal(date, time);
            return kQuorlink.Translate(tlSetDateTime(port, clock.data()));
        },
        lead1, lead2, date, time);
}

// The thrd... transfers are served like their plain forms: complete when the call returns, so
// that the status queries below can report them finished.
TL_EXPORT std::int32_t TL_API thrdSendFileToHc(std::intptr_t lead1, std::intptr_t lead2,
                                               const char* terminalName, const char* pcPath,
                                               std::intptr_t extra1, std::intptr_t extra2) {
    // As in SendFileToHc, the PC path goes first into SendingFile and second into the forwarded
    // call.
    return Dispatch<decltype(&thrdSendFileToHc)>(
        kQuorlink, "thrdSendFileToHc", SendingFile(kQuorlink, pcPath, terminalName), lead1, lead2,
        terminalName, pcPath, extra1, extra2);
}

// The result already tells how the transfer ended: 0 or 12 when served. A program that polls the
// status afterwards finds nothing still running.
TL_EXPORT std::int32_t TL_API thrdGetHcFile(std::intptr_t lead1, std::intptr_t lead2,
                                            const char* terminalName, const char* pcPath,
                                            std::intptr_t extra) {
    return Dispatch<decltype(&thrdGetHcFile)>(kQuorlink, "thrdGetHcFile",
                                              ReceivingFile(kQuorlink, terminalName, pcPath), lead1,
                                              lead2, terminalName, pcPath, extra);
}

// The answer is fixed at 0 and does not reflect whether the last transfer succeeded; that was
// reported by the transfer call itself.
TL_EXPORT std::int32_t TL_API thrdQueryStatus(void) {
    return Dispatch<decltype(&thrdQueryStatus)>(kQuorlink, "thrdQueryStatus",
                                                Answer(kQuorlink.done));
}

// Served, it is 100 even before a first transfer, since no progress is recorded between calls.
TL_EXPORT std::int32_t TL_API thrdQueryPercent(void) {
    return Dispatch<decltype(&thrdQueryPercent)>(kQuorlink, "thrdQueryPercent",
                                                 Answer(kFinishedPercent));
}

TL_EXPORT std::int32_t TL_API thrdQueryStatusEx(HcThreadStatus* status) {
    return Dispatch<decltype(&thrdQueryStatusEx)>(
        kQuorlink, "thrdQueryStatusEx",
        [&](std::int32_t) {
            // A null status is accepted and the call still returns 0.
            if (status != nullptr) {
                HcThreadStatus finished;
                // The whole structure is cleared before percent is set, so every other member
                // reaches the caller as zero and nothing left over from the stack is copied out.
                std::memset(&finished, 0, sizeof finished);
                finished.percent = kFinishedPercent;
                std::memcpy(status, &finished, sizeof finished);
            }
            return kQuorlink.done;
        },
        status);
}

// A served transfer has ended before the caller can ask for a stop, so there is nothing to
// interrupt and 0 is the answer.
TL_EXPORT std::int32_t TL_API thrdStop(std::intptr_t extra) {
    return Dispatch<decltype(&thrdStop)>(kQuorlink, "thrdStop", Answer(kQuorlink.done), extra);
}

// Left to quorlink with both arguments unchanged; there is no served text for the codes 12 and 2.
TL_EXPORT std::int32_t TL_API GetErrorMsg(std::intptr_t argument1, std::intptr_t argument2) {
    return Forward<decltype(&GetErrorMsg)>(kQuorlink, "GetErrorMsg", argument1, argument2);
}

TL_EXPORT std::int32_t TL_API HcGetCurDir(std::intptr_t lead1, std::intptr_t lead2, char* folder) {
    return Dispatch<decltype(&HcGetCurDir)>(
        kQuorlink, "HcGetCurDir",
        [&](std::int32_t) {
            // Two bytes are copied, the backslash and the closing zero, so the caller's buffer
            // needs room for at least two.
            if (folder != nullptr) std::memcpy(folder, "\\", 2);  // the terminal's one folder
            return kQuorlink.done;
        },
        lead1, lead2, folder);
}

// With a single folder on the terminal there is nothing to create. The served call reports 0
// without looking at the name, so that programs which prepare a folder before sending can go on.
TL_EXPORT std::int32_t TL_API HcMakeDir(std::intptr_t lead1, std::intptr_t lead2,
                                        const char* folder) {
    return Dispatch<decltype(&HcMakeDir)>(kQuorlink, "HcMakeDir", Answer(kQuorlink.done), lead1,
                                          lead2, folder);
}

// Reports 0 and removes nothing; files on the terminal stay as they are.
TL_EXPORT std::int32_t TL_API HcDelDir(std::intptr_t lead1, std::intptr_t lead2,
                                       const char* folder) {
    return Dispatch<decltype(&HcDelDir)>(kQuorlink, "HcDelDir", Answer(kQuorlink.done), lead1,
                                         lead2, folder);
}

// Served as a success with no terminal operation behind it.
TL_EXPORT std::int32_t TL_API HcRescue(std::intptr_t lead1, std::intptr_t lead2,
                                       std::intptr_t extra) {
    return Dispatch<decltype(&HcRescue)>(kQuorlink, "HcRescue", Answer(kQuorlink.done), lead1,
                                         lead2, extra);
}

// The name is not remembered: after a served HcSetDir, a served HcGetCurDir still gives the
// backslash.
TL_EXPORT std::int32_t TL_API HcSetDir(std::intptr_t lead1, std::intptr_t lead2,
                                       const char* folder) {
    return Dispatch<decltype(&HcSetDir)>(kQuorlink, "HcSetDir", Answer(kQuorlink.done), lead1,
                                         lead2, folder);
}

// One name stands for both sides, the terminal's file and the PC file to write, and the transfer
// is complete on return.
TL_EXPORT std::int32_t TL_API thrdGetHcMif(std::intptr_t lead1, std::intptr_t lead2,
                                           const char* name, std::intptr_t extra) {
    return Dispatch<decltype(&thrdGetHcMif)>(
        kQuorlink, "thrdGetHcMif", ReceivingFile(kQuorlink, name, name), lead1, lead2, name, extra);
}

// The same name is used as PC path and terminal name, so the order that matters in SendFileToHc
// makes no difference here.
TL_EXPORT std::int32_t TL_API thrdSendMifToHc(std::intptr_t lead1, std::intptr_t lead2,
                                              const char* name, std::intptr_t extra1,
                                              std::intptr_t extra2) {
    return Dispatch<decltype(&thrdSendMifToHc)>(kQuorlink, "thrdSendMifToHc",
                                                SendingFile(kQuorlink, name, name), lead1, lead2,
                                                name, extra1, extra2);
}

// The number is that of the installed quorlink, not of this library; it is -120 where quorlink
// cannot be reached.
TL_EXPORT std::int32_t TL_API GetDllVer(void) {
    return Forward<decltype(&GetDllVer)>(kQuorlink, "GetDllVer");
}

// Served by the same deletion as DelHcFile, with name as the terminal's file.
TL_EXPORT std::int32_t TL_API DelHcMif(std::intptr_t lead1, std::intptr_t lead2, const char* name,
                                       std::intptr_t extra) {
    return Dispatch<decltype(&DelHcMif)>(kQuorlink, "DelHcMif", DeletingFile(kQuorlink, name),
                                         lead1, lead2, name, extra);
}

// Reads the terminal number into the caller's buffer, with 0 or 12 as the result and not the
// number itself.
TL_EXPORT std::int32_t TL_API thrdGetHcNum(std::intptr_t lead1, std::intptr_t lead2, char* buffer) {
    return Dispatch<decltype(&thrdGetHcNum)>(
        kQuorlink, "thrdGetHcNum", ReadingSystemItem(kQuorlink, kTerminalNumberItem, buffer), lead1,
        lead2, buffer);
}

// The one export whose result is a text: a null text when it fails or cannot be forwarded.
TL_EXPORT const char* TL_API thrdQueryCurFile(void) {
    // A typed null: a bare nullptr has a type of its own, not that of the text this export
    // returns.
    const char* const none = nullptr;
    // Dispatch is passed over because the family's results are numbers, while this export returns
    // a pointer. The served name has static storage, so the caller must not free it and can use it
    // while the library stays loaded.
    return ServeOrForward(
        none, [](std::int32_t) { return static_cast<const char*>(kCurrentFileName); },
        [&] {
            return ForwardOr<decltype(&thrdQueryCurFile)>(none, kQuorlink.library,
                                                          "thrdQueryCurFile");
        });
}

// Forwarded without a look at earlier served calls, so a served result of 12 has to be taken from
// the call that returned it.
TL_EXPORT std::int32_t TL_API GetLastErrCode(void) {
    return Forward<decltype(&GetLastErrCode)>(kQuorlink, "GetLastErrCode");
}

TL_EXPORT std::int32_t TL_API AdPortAndRate(std::int32_t* port, std::int32_t* rate) {
    return Dispatch<decltype(&AdPortAndRate)>(
        kQuorlink, "AdPortAndRate",
        [&](std::int32_t) {
            // Either pointer may be null and is then skipped. The values are fixed: a terminal
            // found on port 2 is still reported as port 0 at 115200.
            if (port != nullptr) *port = kAdvertisedPort;
            if (rate != nullptr) *rate = kSerialRate;
            return kQuorlink.done;
        },
        port, rate);
}

}  // extern "C"
