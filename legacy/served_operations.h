// The served paths that run one terminal operation and report the family's translation of its
// result: most legacy exports are one of these under their own name and arguments.
#pragma once

#include <cstdint>

#include "legacy/clock_text.h"
#include "legacy/families.h"
#include "termlink.h"

namespace termlink::legacy {

// The PC file to the terminal, under the last component of terminalName.
inline auto SendingFile(Family family, const char* pcPath, const char* terminalName) {
    return [=](std::int32_t port) {
        return family.Translate(tlDownloadFile(port, pcPath, terminalName));
    };
}

// The terminal file named by the last component of terminalName into the PC file.
inline auto ReceivingFile(Family family, const char* terminalName, const char* pcPath) {
    return [=](std::int32_t port) {
        return family.Translate(tlUploadFile(port, terminalName, pcPath));
    };
}

inline auto DeletingFile(Family family, const char* terminalName) {
    return [=](std::int32_t port) { return family.Translate(tlDeleteFile(port, terminalName)); };
}

// A system information item as text into the caller's buffer (256 bytes).
inline auto ReadingSystemItem(Family family, std::int32_t item, char* text) {
    return [=](std::int32_t port) { return family.Translate(tlGetMachSysInfo(port, item, text)); };
}

// The terminal clock from a date text and a time text; texts too short to read send nothing
// and report failure.
inline auto SettingClockFromText(Family family, const char* dateText, const char* timeText) {
    return [=](std::int32_t port) {
        TerminalDateTime clock{};
        if (!ParseClockText(dateText, timeText, clock)) return family.failed;
        return family.Translate(tlSetDateTime(port, clock.data()));
    };
}

}  // namespace termlink::legacy
