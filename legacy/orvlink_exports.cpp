// The exports of "orvlink2.dll": one file each way and the clock. Served results: 0, or -4
// (send) / -5 (receive, clock) whatever the terminal operation reported.
#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

constexpr std::int32_t kServed = 0;
constexpr std::int32_t kSendFailed = -4;
constexpr std::int32_t kReceiveFailed = -5;

// Every result but Ok becomes the one failure value passed in, so which terminal error occurred is
// not kept: an Ok upload gives 0, and any other result with kReceiveFailed gives -5.
std::int32_t Translate(ResultCode result, std::int32_t failure) {
    return result == Ok ? kServed : failure;
}

}  // namespace

// The PC path comes first here and the terminal name first in FileReceive. Both are plain text
// pointers, so the compiler would not notice a swap.
extern "C" TL_EXPORT std::int32_t TL_API FileSend(const char* pcPath, const char* terminalName) {
    return ServeOrForward(
        kSendFailed,
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, terminalName), kSendFailed); },
        [&] {
            // The fallback for an unreachable library is kLegacyUnavailable and not -4, which
            // stands for a served send that failed.
            return Forward<decltype(&FileSend)>(OlderLibrary::Orvlink2, "FileSend", kLegacyUnavailable,
                                                pcPath, terminalName);
        });
}

extern "C" TL_EXPORT std::int32_t TL_API FileReceive(const char* terminalName, const char* pcPath) {
    return ServeOrForward(
        kReceiveFailed,
        [&](std::int32_t port) { return Translate(tlUploadFile(port, terminalName, pcPath), kReceiveFailed); },
        [&] {
            return Forward<decltype(&FileReceive)>(OlderLibrary::Orvlink2, "FileReceive",
                                                   kLegacyUnavailable, terminalName, pcPath);
        });
}

extern "C" TL_EXPORT std::int32_t TL_API SetCBJDateTime(const char* dateText, const char* timeText) {
    return ServeOrForward(
        kReceiveFailed,
        [&](std::int32_t port) {
            TerminalDateTime clock{};
            // Text that does not parse ends the served path with -5 before tlSetDateTime is
            // called, so the terminal's clock is left as it was.
            if (!ParseClockText(dateText, timeText, clock)) return kReceiveFailed;
            return Translate(tlSetDateTime(port, clock.data()), kReceiveFailed);
        },
        [&] {
            return Forward<decltype(&SetCBJDateTime)>(OlderLibrary::Orvlink2, "SetCBJDateTime",
                                                      kLegacyUnavailable, dateText, timeText);
        });
}
