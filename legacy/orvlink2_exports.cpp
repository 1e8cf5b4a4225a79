// The exports of "orvlink2.dll": one file each way and the clock. Served results: 0, or -4
// (send) / -5 (receive, clock) whatever the terminal operation reported.
#include "legacy/dispatch.h"
#include "legacy/families.h"
#include "legacy/served_operations.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

extern "C" {

TL_EXPORT std::int32_t TL_API FileSend(const char* pcPath, const char* terminalName) {
    // The send reports its own failure value; the receive and the clock share the family's.
    constexpr Family kSending = kOrvlink2.FailingWith(kOrvlink2SendFailed);
    return Dispatch<decltype(&FileSend)>(
        kSending, "FileSend", SendingFile(kSending, pcPath, terminalName), pcPath, terminalName);
}

TL_EXPORT std::int32_t TL_API FileReceive(const char* terminalName, const char* pcPath) {
    return Dispatch<decltype(&FileReceive)>(kOrvlink2, "FileReceive",
                                            ReceivingFile(kOrvlink2, terminalName, pcPath),
                                            terminalName, pcPath);
}

TL_EXPORT std::int32_t TL_API SetCBJDateTime(const char* dateText, const char* timeText) {
    return Dispatch<decltype(&SetCBJDateTime)>(kOrvlink2, "SetCBJDateTime",
                                               SettingClockFromText(kOrvlink2, dateText, timeText),
                                               dateText, timeText);
}

}  // extern "C"
