// How a command ends: success, or a failure with the library's result code and/or the tool's
// own reason. Commands return an Outcome; main prints failures and picks the exit status.
#pragma once

#include <termlink.h>

#include <cstdio>
#include <string>

namespace termlink::cli {

struct Outcome {
    bool ok = true;
    std::string action;       // what was being done, e.g. "get data.dbf"
    ResultCode code = TL_OK;  // the library's code, TL_OK when the tool's own check failed
    std::string reason;       // the tool's own words, may be empty
    std::string hint;         // what the user can do about it, may be empty
    bool usage = false;       // a value on the command line is invalid (exit kExitUsage)
};

inline Outcome Success() { return {}; }
Outcome Failure(std::string action, ResultCode code, std::string reason = {});
Outcome Failure(std::string action, std::string reason);
// A value given on the command line cannot be used: exit status kExitUsage.
Outcome UsageFailure(std::string action, std::string reason);

// "ProtocolError": the name programs use for a code (include/termlink.h); null for a code
// the library does not define.
const char* ResultCodeName(ResultCode code);

// The library's message for a code (tlGetErrMsg), converted for the stream.
std::string LibraryMessage(ResultCode code, std::FILE* stream);

// "termlink: get data.dbf: 通讯超时 (Timeout, -102)" and the hint, on stream.
void PrintFailure(const Outcome& outcome, std::FILE* stream);

// Exit status of the process: 0 on success, 1 when a command failed.
constexpr int kExitFailure = 1;
// Exit status for a command line that could not be understood, or a value that is invalid.
constexpr int kExitUsage = 2;

}  // namespace termlink::cli
