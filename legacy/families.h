// The families of legacy exports, one per older library: where a family's calls are forwarded
// and how its served calls report. Callers written for an older library test its own values,
// so each family keeps them; the library's ResultCode behind a failure is not passed on.
#pragma once

#include <cstdint>

#include "legacy/older_libraries.h"
#include "termlink.h"

namespace termlink::legacy {

// The result of a forwarding export whose older library or entry is missing.
constexpr std::int32_t kLegacyUnavailable = LegacyUnavailable;

struct Family {
    OlderLibrary library;
    std::int32_t done;    // the served call succeeded
    std::int32_t failed;  // a terminal operation failed, whatever its code, or the call threw

    // done for Ok, failed for any other code.
    constexpr std::int32_t Translate(ResultCode result) const {
        return result == Ok ? done : failed;
    }
    // The family with another success value, for an export that reports its own.
    constexpr Family SucceedingWith(std::int32_t success) const {
        return Family{library, success, failed};
    }
    // The family with another failure value, for an export that reports its own.
    constexpr Family FailingWith(std::int32_t failure) const {
        return Family{library, done, failure};
    }
};

// "pendlink.dll": 1 on success, 201 on failure.
constexpr Family kPendlink{OlderLibrary::Pendlink, 1, 201};
// pendlink's exports whose success has a value of its own.
constexpr std::int32_t kPsdWritten = 122;     // down_psd, down_psd_new
constexpr std::int32_t kProgramSent = 116;    // down_prg
constexpr std::int32_t kTableSent = 107;      // down_dbf
constexpr std::int32_t kTableReceived = 106;  // up_dbf
// getverfile, getnumfile and getlist: the terminal answered, the PC file cannot be written.
constexpr std::int32_t kPendlinkFileNotCreated = 203;

// "quorlink.dll": 0 on success, 12 on failure.
constexpr Family kQuorlink{OlderLibrary::Quorlink, 0, 12};
// GetHcNextFileInfo: the match cache holds no further file.
constexpr std::int32_t kNoFurtherMatch = 2;

// "tarnlink.dll": 0 on success, 12 on failure, like quorlink.
constexpr Family kTarnlink{OlderLibrary::Tarnlink, 0, 12};

// "orvlink2.dll": 0 on success; -5 when a receive or the clock fails. FileSend fails with -4.
constexpr Family kOrvlink2{OlderLibrary::Orvlink2, 0, -5};
constexpr std::int32_t kOrvlink2SendFailed = -4;

}  // namespace termlink::legacy
