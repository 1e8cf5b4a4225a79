#include "outcome.h"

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

std::string LibraryMessage(ResultCode code, std::FILE* stream) {
    // 26 bytes hold every message; the rest is margin.
    char message[64] = {};
    tlGetErrMsg(code, message, nullptr);
    return GbkForDisplay(message, stream);
}

void PrintFailure(const Outcome& outcome, std::FILE* stream) {
    std::string line = "termlink: " + outcome.action;
    if (outcome.code != TL_OK) {
        line += ": " + LibraryMessage(outcome.code, stream) + " (error " + std::to_string(outcome.code) + ")";
    }
    if (!outcome.reason.empty()) {
        line += ": " + outcome.reason;
    }
    std::fprintf(stream, "%s\n", line.c_str());
    if (!outcome.hint.empty()) {
        std::fprintf(stream, "  %s\n", outcome.hint.c_str());
    }
}

}  // namespace termlink::cli
