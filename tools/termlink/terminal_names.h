// Names and texts that come from a terminal (file names, information items) are untrusted
// bytes: a faulty or tampered terminal can send control characters, escape sequences, bytes
// that are not GBK, or a name that means another place on the PC. These two functions are the
// only way such a text reaches the user's screen or a PC path.
#pragma once

#include <string>
#include <string_view>

namespace termlink::cli {

// A terminal's GBK text made safe to print: every GBK character and printable ASCII byte
// stays as it is; the backslash becomes "\\"; tab, newline and carriage return become "\t",
// "\n" and "\r"; every other control byte (0x00 to 0x1F, 0x7F), including ESC, and every byte
// that starts no valid GBK character becomes a three-digit octal escape such as "\033", as
// `ls -b` and git show such names. The result is valid GBK with no control byte; convert it
// for the output stream (GbkForDisplay) as any other GBK text.
std::string EscapeForDisplay(std::string_view gbkName);

// Text typed on the command line (any encoding that keeps ASCII as it is), with its control
// bytes (0x00 to 0x1F, 0x7F) escaped as EscapeForDisplay escapes them and nothing else
// changed: a name echoed in a message or a progress line cannot steer the screen either.
std::string EscapeControlBytes(std::string_view text);

// Which system's file-name rules a name must meet.
enum class NameRules {
    kHost,     // the rules of the system the tool runs on
    kPosix,    // no '/' (and no '\', which reads as a folder separator on Windows)
    kWindows,  // the POSIX rules and no drive, stream, device name or name Windows would alter
};

// Why a terminal's name cannot be one PC file name; kAccepted when it can.
enum class NameRefusal {
    kAccepted,
    kEmpty,
    kTooLong,            // more than 255 bytes
    kInvalidGbk,         // a byte that starts no GBK character, or a cut character
    kControlCharacter,   // 0x00 to 0x1F or 0x7F
    kSeparator,          // '/' or '\'
    kDotName,            // "." or "..": the folder itself or the one above it
    kColon,              // Windows: a drive ("C:") or a file's data stream ("a:b")
    kReservedCharacter,  // Windows: < > " | ? *
    kDeviceName,  // Windows: CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, any extension
    kTrailingDotOrSpace,  // Windows drops them, so the file would get another name
};

// Checks that a terminal's GBK file name, used as it is, names one file directly inside the
// folder it is joined to, and the same file the terminal named. Nothing is changed or
// escaped: a name that would need it is refused.
NameRefusal CheckPcFileName(std::string_view gbkName, NameRules rules = NameRules::kHost);

// The refusal in words, for a message such as "cannot save NAME: <text>".
const char* NameRefusalText(NameRefusal refusal);

}  // namespace termlink::cli
