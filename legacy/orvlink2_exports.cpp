// The exports of "orvlink2.dll": one file each way and the clock. Served results: 0, or -4
// (send) / -5 (receive, clock) whatever the terminal operation reported.
#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "legacy/families.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

extern "C" {

TL_EXPORT std::int32_t TL_API FileSend(const char* pcPath, const char* terminalName) {
    // The send reports its own failure value; the receive and the clock share the family's.
    constexpr Family kSending = kOrvlink2.FailingWith(kOrvlink2SendFailed);
    return Dispatch<decltype(&FileSend)>(
        kSending, "FileSend",
        [&](std::int32_t port) {
            return kSending.Translate(tlDownloadFile(port, pcPath, terminalName));
        },
        pcPath, terminalName);
}

TL_EXPORT std::int32_t TL_API FileReceive(const char* terminalName, const char* pcPath) {
    return Dispatch<decltype(&FileReceive)>(
        kOrvlink2, "FileReceive",
        [&](std::int32_t port) {
            return kOrvlink2.Translate(tlUploadFile(port, terminalName, pcPath));
        },
        terminalName, pcPath);
}

TL_EXPORT std::int32_t TL_API SetCBJDateTime(const char* dateText, const char* timeText) {
    return Dispatch<decltype(&SetCBJDateTime)>(
        kOrvlink2, "SetCBJDateTime",
        [&](std::int32_t port) {
            TerminalDateTime clock{};
            if (!ParseClockText(dateText, timeText, clock)) return kOrvlink2.failed;
            return kOrvlink2.Translate(tlSetDateTime(port, clock.data()));
        },
        dateText, timeText);
}

}  // extern "C"
