#include "outcome.h"

#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {

Outcome Failure(std::string action, ResultCode code, std::string reason) {
    Outcome outcome;
    outcome.ok = false;
    outcome.action = std::move(action);
    outcome.code = code;
    outcome.reason = std::move(reason);
    return outcome;
}

Outcome Failure(std::string action, std::string reason) {
    return Failure(std::move(action), TL_OK, std::move(reason));
}

Outcome UsageFailure(std::string action, std::string reason) {
    Outcome outcome = Failure(std::move(action), std::move(reason));
    outcome.usage = true;
    return outcome;
}

const char* ResultCodeName(ResultCode code) {
    switch (code) {
    case TL_OK: return "Ok";
    case TL_INVALID_PARAMETER: return "InvalidParameter";
    case TL_FILE_FORMAT_ERROR: return "FileFormatError";
    case TL_TIMEOUT: return "Timeout";
    case TL_PROTOCOL_ERROR: return "ProtocolError";
    case TL_FILE_OPEN_ERROR: return "FileOpenError";
    case TL_PORT_INIT_ERROR: return "PortInitError";
    case TL_PORT_IN_USE: return "PortInUse";
    case TL_NO_DEVICE: return "NoDevice";
    case TL_WRITE_FAILED: return "WriteFailed";
    case TL_READ_FAILED: return "ReadFailed";
    case TL_LEGACY_UNAVAILABLE: return "LegacyUnavailable";
    default: return nullptr;
    }
}

std::string LibraryMessage(ResultCode code, std::FILE* stream) {
    // The library's message table predates this code: it would call it unknown.
    if (code == TL_LEGACY_UNAVAILABLE) {
        return "an older library or its entry point is missing";
    }
    // 26 bytes hold every message; the rest is margin.
    char message[64] = {};
    tlGetErrMsg(code, message, nullptr);
    return GbkForDisplay(message, stream);
}

void PrintFailure(const Outcome& outcome, std::FILE* stream) {
    // The action and the reason hold what was typed on the command line, and terminal texts
    // already escaped and converted.
    std::string line = "termlink: " + EscapeControlBytes(CommandLineForDisplay(outcome.action));
    if (outcome.code != TL_OK) {
        const char* name = ResultCodeName(outcome.code);
        line += ": " + LibraryMessage(outcome.code, stream) + " (" +
                (name != nullptr ? std::string(name) + ", " : "") + std::to_string(outcome.code) +
                ")";
    }
    if (!outcome.reason.empty()) {
        line += ": " + EscapeControlBytes(outcome.reason);
    }
    Print(stream, "%s\n", line.c_str());
    if (!outcome.hint.empty()) {
        Print(stream, "  %s\n", outcome.hint.c_str());
    }
    // A terminal whose command was abandoned (an interrupted run) stays inside it for its
    // idle time and answers nothing else until then.
    if (outcome.code == TL_PROTOCOL_ERROR) {
        Print(stream,
              "  If an earlier command was interrupted, the terminal may still be busy with it: "
              "try again "
              "in a few seconds.\n");
    }
}

}  // namespace termlink::cli
